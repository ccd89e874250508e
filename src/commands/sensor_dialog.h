#pragma once
// The sensor dialog prop_Sensor of one equipment item: its twelve sensor
// slots, the working copy of the selected slot and the four guards, the layout
// of each sensor kind, the edits and the saving of the sensor files, the
// parameter read and write of a period-measuring sensor in its controller, the
// live input display and the test forcing of the demonstration mode.
//
// The controls are data here (SensorDialogView); the widget mirrors them and
// hands every operator change to the handler of the same name. A control set
// by the dialog itself raises its handler too, exactly as an operator's change
// would: the guards decide what such a raised handler may store, so the guards
// are kept in one place with the code that sets the controls.
#include "model/sensor_exchange.h"
#include "model/sensor_table.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <functional>
#include <optional>

namespace granary {

struct PlantContext;

inline const QString SensorCaptionSuffix = QStringLiteral(":ДАТЧИКИ    c D");
inline const QString SensorCountPrefix = QStringLiteral("количество датчиков=");
inline const QString SensorReadCaption = QStringLiteral("ПРОЧИТАТЬ ПАРАМЕТРЫ ДАТЧИКА ИЗ КОНТРОЛЛЕРА");
inline const QString SensorWriteCaption = QStringLiteral("УСТАНОВИТЬ ПАРАМЕТРЫ");
inline const QString SensorTripCaption = QStringLiteral("подтвердить сработку");
inline const QString SensorStateCaption = QStringLiteral("подтвердить состояние");
inline const QString SensorOverNormText = QStringLiteral(">нормы");

// Colours of the dialog (0x00BBGGRR).
inline constexpr qint32 SensorSlotConfigured = 0x00C000;  // RGB(0, 192, 0)
inline constexpr qint32 SensorInputNorm = 0x80FF80;  // RGB(128, 255, 128)
inline constexpr qint32 SensorInputTrip = 0x8080FF;  // RGB(255, 128, 128)
inline constexpr qint32 SensorCombinedInput = 0xD0D0D0;  // RGB(208, 208, 208)
inline constexpr qint32 SensorAwaitingController = 0xFFFFE0;  // RGB(224, 255, 255)

// The picture type of a rotary airlock: only it has a start trip delay.
inline constexpr quint8 RotaryAirlockPicture = 19;

// The kinds of the kind list, in list order.
QStringList SensorKindTexts();
// The data sources of the source list, in list order.
QStringList SensorSourceTexts();

// One control as the widget shows it. Colour -1 is the control's own.
struct SensorControl
{
    bool Visible = true;
    bool Enabled = true;
    QString Text {};
    bool Checked = false;
    qint32 BackColor = -1;
};

struct SensorDialogView
{
    QString Caption;
    std::array<qint32, SensorSlots> SlotColor { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };
    int SlotSelected = 0;  // Option1
    int KindIndex = -1;  // cmbType
    int SourceIndex = -1;  // combDataSource; -1 nothing selected
    SensorControl txtName, labIndex, lblNumSens;
    SensorControl lblContr { true, true, QStringLiteral("контроллер") };
    SensorControl lblCard { true, true, QStringLiteral("плата") };
    SensorControl lblCan { true, true, QStringLiteral("канал") };
    std::array<SensorControl, 3> lbNum, txtContr, txtCard, txtCan, Label4, labStat;
    SensorControl Label3, txtSend, Label5, txtDelay, labBegDelay, txtBegDelay;
    SensorControl txtNumStat, labCapStat, labTimer;
    int StateValue = 0;  // UpDown1
    int StateMax = 0;
    SensorControl labFlPer, txtFlPeriod, labChatter, labNooper;
    SensorControl labBigPeriod { false, true, QStringLiteral(" > нормы") };
    // Shown or not; their text, enabled state and colour are the exchange's
    // boxes, which the controller answers fill.
    SensorControl txtChatter, txtNooperation;
    SensorControl chkOff, chkBell, chkSend, chkNorma, chkLatency, chkBeginStop, chkRepair;
    SensorControl cmdSave, cmdDebug_Put, cmdDebug1;
    SensorControl labSend { false, true, QString() };
};

// The boxes of the view the operator types into.
enum class SensorBox { Name, Contr, Card, Can, Send, Delay, BegDelay };
// The check boxes of the flag bits and the repair mark.
enum class SensorCheck { Off, Bell, Send, Norma, Latency, BeginStop, Repair };

// The whole number a time box (debounce, maximum period) holds: a number in
// the system's format, rounded with halves to even; nothing for other text.
std::optional<qint32> SensorTimeBoxValue(const QString& text);

// The exchange of the station's controller link; nullptr without a link.
SensorDialogExchange* LinkSensorExchange(PlantContext& plant);

class SensorDialogLogic
{
public:
    // Works on item `equip` (the element picked last) and meets the
    // controller answers in `exchange`.
    SensorDialogLogic(PlantContext& plant, SensorDialogExchange& exchange, int equip);

    // Puts the repair marker on an item (the scan's marker routine); the
    // widget installs it. Without it no marker is placed.
    std::function<bool(int equip)> ShowRepairMarker;

    // Loading, then the display of slot 0 that the first showing makes.
    void Open();
    void Form_Load();
    void Option1_Click(int slot);
    void cmbType_Click(int kind);
    void UpDown1_Change(int state);
    void Form_Deactivate();
    void Form_Unload();

    // The operator's (or the dialog's own) change of a box or check box.
    void SetText(SensorBox box, int row, const QString& text);
    void SetText(SensorBox box, const QString& text) { SetText(box, 0, text); }
    void SetChecked(SensorCheck box, bool checked);
    // What the operator types into the two time boxes (they have no handler).
    void SetChatterText(const QString& text) { exchange_.txtChatter.Text = text; }
    void SetNoOperationText(const QString& text) { exchange_.txtNooperation.Text = text; }

    void cmdSave_Click();
    void labSend_Click();
    // Key down with the dialog focused; Ctrl+D opens the parameter read.
    void Form_KeyDown(int key, bool ctrl);

    void timSensStat_Timer();
    void timStart_Timer();
    void cmdDebug_Put_Click();
    void cmdDebug1_Click();

    const SensorDialogView& View() const { return view_; }
    const SensorDialogExchange& Exchange() const { return exchange_; }
    const SensorRecord& WorkingCopy() const { return copy_; }
    const SensorTimeRecord& WorkingTimes() const { return times_; }
    int Equip() const { return equip_; }
    int Slot() const { return slot_; }
    int Kind() const { return kind_; }
    int ConfiguredCount() const { return count_; }
    bool Loading() const { return loadingGuard_; }

private:
    void ApplyLayout(int kind);
    void FillByKind();
    void ShowAddressRow(int row);
    void ShowStartDelay();
    int StateIndex() const;
    void StoreCopy();
    void StoreTimes();
    void SaveSensorRecords();
    void SetFlag(int element, qint16 bit, bool on);
    void MarkRepair(bool checked);
    int RepairWords() const;
    void ParameterWrite();
    void ShowInput(int row, int value, bool colour);
    std::optional<int> InputValue(int row) const;
    void Force(int row, int value);
    bool HexAddress() const;

    // The dialog's own setting of a control, raising the control's handler
    // when the value changes.
    void PutText(SensorBox box, int row, const QString& text);
    void PutCheck(SensorCheck box, bool checked);
    SensorControl& Box(SensorBox box, int row);
    SensorControl& Check(SensorCheck box);

    PlantContext& plant_;
    SensorDialogExchange& exchange_;
    int equip_;
    SensorDialogView view_;
    SensorRecord copy_;
    SensorTimeRecord times_;
    int slot_ = 0;
    int count_ = 0;
    int kind_ = 0;
    bool loadingGuard_ = false;
    bool layoutGuard_ = false;
    bool repairGuard_ = false;
    bool textGuard_ = false;
};

}  // namespace granary
