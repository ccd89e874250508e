#pragma once
// The logic of the regulator windows: the regulator's properties (prop_Regul),
// the frequency-current regulator's settings (prop_RegulCurrent), the
// frequency converter regulator's settings (prop_PID_Param1), and the
// inverter's operation and test windows (frmInvertorOper, frmInvertorDebug).
// Each works on one element's plan record; the widgets
// (ui/operator/regulator_windows_ui.h) show what the logic keeps and forward
// the operator's actions.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <functional>

namespace granary {

struct EquipRecord;
struct PlantContext;

// Writes the element's record into the plan file. A failed write is shown to
// the operator (the record stays changed in memory) and answers false; a
// plant without a project writes nothing and answers true.
bool SaveRegulatorRecord(PlantContext& plant, int index);

// --- prop_Regul -------------------------------------------------------------

// What prop_Regul shows. Row 0 of the address boxes is the regulator's (or
// inverter's) address, row 1 the measuring device's.
struct RegulView
{
    int TypeIndex = -1;  // entry of cmbType; -1 none
    bool TypeEnabled = true;
    bool TypeVisible = true;
    QString Name;
    QString TechName;
    QString AddressCaption;  // Label5(0)
    std::array<QString, 2> Con, Card, Chann;
    std::array<bool, 2> ConVisible { true, true };
    std::array<bool, 2> CardVisible { true, true };
    std::array<bool, 2> ChannVisible { true, true };
    bool labPeriodVisible = true;
    bool labMeasVisible = true;
    bool labChannVisible = true;
    bool txtPeriodVisible = true;
    QString MinVal, MaxVal, Nom, DVal;
    bool HandVisible = false;  // chkHand "АВТОМАТ"
    bool Hand = false;
};

class RegulLogic
{
public:
    RegulLogic(PlantContext& plant, int index);

    // The entries of cmbType in list order.
    static QStringList TypeEntries();

    int Index() const { return index_; }
    void Form_Load();
    // Stores the entry's kind in memory (not saved) and shows the address
    // rows that kind has.
    void cmbType_Click(int entry);
    // Bit 0 of the regulator address's flags, in memory.
    void chkCurr_Click(bool ticked);
    // The regulator's automatic mode, saved at once with the whole record;
    // false when the save failed.
    bool chkHand_Click(bool ticked);
    bool Loading() const { return loading_; }

    const RegulView& View() const { return view_; }

private:
    bool Valid() const;
    EquipRecord& Element() const;

    PlantContext& plant_;
    int index_;
    RegulView view_;
    bool loading_ = false;
};

// --- prop_RegulCurrent ------------------------------------------------------

// The count of wrong settings passwords, kept for the station's run: from the
// fourth on, every wrong entry closes the window at once.
struct RegulCurrentAccess
{
    qint16 WrongCodeCount = 0;
};

// One spinner of prop_RegulCurrent.
struct RegulCurrentRow
{
    int Min = 0;
    int Max = 0;
    int Default = 0;
    int Value = 0;
};

class RegulCurrentLogic
{
public:
    // Rows from top to bottom.
    enum Row { MaxFreq, MinFreq, Period, DeadZone, RowCount };
    enum class Code { Accepted, Wrong, Close };

    // `accepts` checks a typed password against the station's settings
    // password; it reads the password anew at each check.
    RegulCurrentLogic(PlantContext& plant, int index, RegulCurrentAccess& access,
        std::function<bool(const QString& typed)> accepts);

    int Index() const { return index_; }
    // Takes the stored values; a field not above 0 gets its default, and the
    // record is saved when any did.
    void Form_Load();
    const RegulCurrentRow& Spinner(Row row) const { return rows_[size_t(row)]; }
    // A spinner moved (only while unlocked); kept within its range.
    void SetSpinner(Row row, int value);
    // txtNoSens: the dead zone in amperes, in the station's number format.
    QString DeadZoneText() const;
    Code comPassw_Click(const QString& typed);
    bool Unlocked() const { return unlocked_; }
    bool WrongShown() const { return wrongShown_; }
    // Stores the four values and saves; true when the window may close.
    bool comSave_Click();

private:
    qint16& Field(Row row) const;
    bool Valid() const;

    PlantContext& plant_;
    int index_;
    RegulCurrentAccess& access_;
    std::function<bool(const QString&)> accepts_;
    std::array<RegulCurrentRow, RowCount> rows_;
    bool unlocked_ = false;
    bool wrongShown_ = false;
};

// --- prop_PID_Param1 --------------------------------------------------------

class PidParam1Logic
{
public:
    static constexpr int Count = 5;
    PidParam1Logic(PlantContext& plant, int index);

    int Index() const { return index_; }
    // The five settings as the boxes show them, top to bottom.
    std::array<QString, Count> Form_Load() const;
    // The captions beside the boxes.
    static std::array<QString, Count> Captions();
    // Checks every text (a whole number in the station's number format that
    // fits 16 bits, rounded halves to even), then stores and saves. A refused
    // text is named in a message and nothing is stored: `badBox` is its row.
    // True when the window may close.
    bool cmdSet_Click(const std::array<QString, Count>& texts, int* badBox = nullptr);

private:
    PlantContext& plant_;
    int index_;
};

// --- frmInvertorOper --------------------------------------------------------

struct InvertorOperView
{
    int Setpoint = 20;  // UpDnCurr, half amperes
    QString Current = QStringLiteral("10");  // txtCurr, amperes
    QString LinkCaption;  // labLinkElem
    bool Auto = false;  // optAuto, else optHand (when HasLink)
    bool HasLink = false;
    bool ControlsVisible = true;  // labLinkElem, labCur, txtCurr, UpDnCurr, cmdSetR
};

class InvertorOperLogic
{
public:
    static constexpr int SetpointMax = 50;
    static constexpr int SetpointDefault = 20;

    InvertorOperLogic(PlantContext& plant, int index);

    int Index() const { return index_; }
    void Form_Load();
    // False: the element has no linked element and the window closes.
    bool Form_Activate() const;
    void optAuto_Click();
    void optHand_Click();
    // In memory only; "УСТАНОВИТЬ " saves.
    void UpDnCurr_Change(int value);
    // Saves; true when the window may close.
    bool cmdSetR_Click();

    const InvertorOperView& View() const { return view_; }

private:
    bool Valid() const;
    int LinkedElement() const;  // 0 when none or outside the table
    EquipRecord& Element() const;
    void SetMode(bool automatic);

    PlantContext& plant_;
    int index_;
    InvertorOperView view_;
};

// The automatic/manual mark on the element's frame: green while the current
// is regulated automatically, red by hand.
void ShowAutoHandMark(PlantContext& plant, int index, bool automatic);

// --- frmInvertorDebug -------------------------------------------------------

class InvertorDebugLogic
{
public:
    static constexpr int FrequencyRegister = 102;  // 0.1 Hz, the element's own inverter
    static constexpr int CurrentRegister = 103;  // 0.1 A, the linked element's device

    InvertorDebugLogic(PlantContext& plant, int index);

    int Index() const { return index_; }
    // txtF and txtI; empty where the device is not one of the register image.
    QString txtF() const { return txtF_; }
    QString txtI() const { return txtI_; }
    void Form_Load();
    // Writes both values (tenths, rounded down) into the register image;
    // "ОШИБКА ВВОДА!" for an unusable device, a text that is no number or a
    // value beyond 16 bits. False after such a message.
    bool comSave_Click(const QString& frequency, const QString& current);

private:
    int Device(int element) const;  // row of ModbusRegB, -1 when unusable
    int OwnDevice() const;
    int LinkedDevice() const;

    PlantContext& plant_;
    int index_;
    QString txtF_;
    QString txtI_;
};

}  // namespace granary
