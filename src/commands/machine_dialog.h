#pragma once
// The machine property dialog in its two variants: prop_BMP for machines on
// controller channels and prop_BMP_Mdb for machines on Modbus registers. It
// shows one equipment record, changes its options in memory as the operator
// clicks, stores the delays and the record in the plan file, and shows the
// machine's live inputs and countdown.
//
// The controls are data here (MachineDialogView); the widget mirrors them and
// hands every operator change to the handler of the same name. A control set
// by the dialog itself raises its handler exactly as an operator's click
// would, and the handlers leave the record alone while the dialog fills
// itself (the loading flag): that is what keeps the fill from rewriting the
// record it reads.
//
// The dialog works on the item it was loaded for, whatever is picked on the
// mimic later: its edits and its save never reach another element.
#include "commands/menu_windows.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <functional>

namespace granary {

struct EquipRecord;
struct PlantContext;

enum class MachineVariant {
    Channels,  // prop_BMP: controller channels (data sources 0 and 1)
    Registers,  // prop_BMP_Mdb: Modbus registers (data sources 2 and 3)
};

inline const QString MachineCaption = QStringLiteral("ВВОД ПАРАМЕТРОВ ОБОРУДОВАНИЯ");
inline const QString MachineRegistersCaption = QStringLiteral("ВВОД ПАРАМЕТРОВ(для Modbus -каналов)");
inline const QString WeigherGateTypeText = QStringLiteral("задвижка надв./подв.ОПЭ");
inline const QString SourceQuestion = QStringLiteral("Вы уверены в изменении типа источника данных?");
inline const QString StopDelayRouteCaption = QStringLiteral("задержка в выключении начала маршрута при авариях,с");
inline const QString StopDelayCaption = QStringLiteral("задержка при плановых выключениях,с");

// Colours of the dialog (0x00BBGGRR).
inline constexpr qint32 MachineInputOn = 0x00FF00;  // RGB(0, 255, 0)
inline constexpr qint32 MachineInputOff = 0xC0C0C0;  // RGB(192, 192, 192)
inline constexpr qint32 MachineReaderBox = 0x00FFFF;  // RGB(255, 255, 0)

// The bits of EquipRecord.Flags the dialog shows.
namespace MachineFlag {
enum : qint16 {
    InitialConveyor = 0x1,
    ManualStart = 0x2,
    BelowWeigher = 0x100,
    AboveWeigher = 0x200,
    BunkerTop = 0x400,
    CropControl = 0x800,
    MassControl = 0x1000,
    CropName = 0x2000,
};
}
// The bits of a channel row's ChanRecord.Flags.
namespace RowFlag {
enum : qint16 {
    Messages = 0x800,
    Bell = 0x1000,
    SwitchOff = 0x2000,
    NormalOne = 0x4000,
};
}

// The type list of a variant: the names of the picture codes 1..68
// (prop_BMP) or 1..67 (prop_BMP_Mdb), in code order.
QStringList MachineTypeTexts(MachineVariant variant);
QStringList TerminalKindTexts();
QStringList DataSourceTexts();

// One control as the widget shows it. Colour -1 is the control's own.
struct MachineControl
{
    bool Visible = true;
    bool Enabled = true;
    QString Text;  // caption of a label or a box's text
    bool Checked = false;
    qint32 BackColor = -1;
    QString ToolTip;
};

inline MachineControl Captioned(const QString& text)
{
    MachineControl c;
    c.Text = text;
    return c;
}
inline MachineControl Hidden(const QString& text = {})
{
    MachineControl c;
    c.Visible = false;
    c.Text = text;
    return c;
}

// A delay box: read-only until the settings password is given.
struct MachineTimeBox : MachineControl
{
    bool ReadOnly = true;
    bool CaretShown = false;
};

struct MachineRow
{
    MachineControl Check2;  // row in use
    MachineControl Text1, Text2, Text3;  // controller, card (register), channel (mask)
    MachineControl Check1, Check3, Check4, Check6;  // norm 1, switch off, bell, messages
    MachineControl labStat;
};

struct MachineDialogView
{
    QString Caption;
    QStringList TypeList, TerminalList, SourceList;
    int TypeIndex = -1;  // Combo1: code - 1; -1 nothing selected
    int TerminalIndex = -1;
    int SourceIndex = -1;

    MachineControl txtIndex, Text4, Text5, Text6, Text7;
    MachineControl Combo1, labTypeEquip = Captioned(QStringLiteral("выбор типа оборудования"));
    std::array<MachineRow, 4> rows;
    MachineControl labUpr = Captioned(QStringLiteral("управление "));
    MachineControl labContr = Captioned(QStringLiteral("контроль"));
    MachineControl labRevUpr = Captioned(QStringLiteral("реверс упр "));
    MachineControl labRevContr = Captioned(QStringLiteral("рев. контр"));
    MachineControl chkBell = Hidden(), txtNumBell = Hidden();
    MachineControl chkGeneral, txtNumRoute = Hidden(), Label9 = Hidden(QStringLiteral("номер маршрута"));
    MachineControl labTimeStop, labTimeStart = Captioned(QStringLiteral("время на включение(разгон),с"));
    MachineTimeBox txtTimeOut, txtTimeStart;
    MachineControl optElev, optMill, chkRepair, chkDebl, chkNoSwOff, chkReverce, chkBegTransp;
    MachineControl chkArmGate = Hidden();
    MachineControl chkWgt, Frame2 = Hidden(), optL, optH, Label16 = Hidden();
    MachineControl txtNumWg = Hidden(QStringLiteral("1"));
    MachineControl UpDown1 = Hidden();
    int UpDownValue = 0;
    int UpDownMax = 9;
    MachineControl labStroke = Hidden(QStringLiteral("контр.штрих-код")), txtNumStrokeContr = Hidden();
    MachineControl chkBunk = Hidden(), chkCult = Hidden(), chkMassControl = Hidden(), chkNameCult = Hidden();
    MachineControl optNoTerm, optBegTerm, optEndTerm, optIntermed, cmbTerminal, cmbSource;
    MachineControl txtLowLevNet, labTAG = Hidden(QStringLiteral("ТЭГ")), txtTAG = Hidden(), lblFile;
    MachineControl cmdSave, cmdCancel, cmdSensor, cmdMnemo;
    MachineControl comSt = Hidden(QStringLiteral("st"));  // and disabled
    MachineControl labTime;
    bool TimerEnabled = true;  // timStat
};

// The check boxes of the options.
enum class MachineCheck {
    Bell, General, Repair, Debl, NoSwOff, Reverce, BegTransp, ArmGate, Wgt, Bunk, Cult, MassControl, NameCult
};
// The option buttons, in their three groups.
enum class MachineOption { Elev, Mill, NoTerm, BegTerm, EndTerm, Intermed, L, H };
// The boxes of a channel row.
enum class RowCheck { Use, NormalOne, SwitchOff, Bell, Messages };
// The text boxes the operator types into.
enum class MachineBox { Name, TechNum, TimeOut, TimeStart, NumWg, NumBell, NumRoute, LowLevNet, TAG };
enum class AddressPart { Controller, Card, Channel };

class MachineDialogLogic
{
public:
    MachineDialogLogic(PlantContext& plant, MachineVariant variant, int equip);

    // Asks the settings password (modal); true when it was given. The
    // widget installs it; without it the delay boxes stay locked.
    std::function<bool()> askSettingsPassword;

    void Form_Load();
    // The window became the active one. True when prop_BMP must hand the
    // item to prop_BMP_Mdb and unload (a register item).
    bool Form_Activate();

    // The operator's click on a box, an option or a row box.
    void SetChecked(MachineCheck box, bool checked);
    void ChooseOption(MachineOption option);
    void SetRowChecked(RowCheck box, int row, bool checked);
    // Typing in a box; the address boxes of the rows.
    void SetText(MachineBox box, const QString& text);
    void SetAddressText(int row, AddressPart part, const QString& text);
    void Combo1_Click(int position);
    void cmbSource_Click(int position);
    void UpDown1_Change(int value);
    // A click in a delay box: the settings password unlocks it.
    void txtTimeOut_Click();
    void txtTimeStart_Click();

    void SetWgtHate();
    void SetTape(int mode);
    // Stores the delays and the record in memory and in the plan file. False
    // (with a message shown) when a delay is out of range or the plan could
    // not be written; the record is then left as it was.
    bool SaveRec();
    // "ЗАПИСАТЬ": true when the window may unload.
    bool cmdSave_Click() { return SaveRec(); }
    // "датчики": the sensor window to show, None for none.
    MenuWindow cmdSensor_Window() const;

    void timStat_Timer();
    void comSt_Click();
    void labUpr_Click() { ShowBitNumber(0); }
    void labContr_Click() { ShowBitNumber(1); }

    const MachineDialogView& View() const { return view_; }
    MachineVariant Variant() const { return variant_; }
    int Equip() const { return equip_; }
    bool Loading() const { return loading_; }
    bool BellOn() const { return bellOn_; }
    qint32 WorkMask() const { return workMask_; }

private:
    EquipRecord& Eq() const;
    void FillEquipTypeList();
    void FillMachineControls();
    void LockMachineDialog();
    void ShowStopDelayCaption(int pictureType);
    void ReaderLayout(bool reader);
    void SetRowEnabled(int row, bool enabled);
    void SetFlag(qint16 bit, bool on);
    void SetRowFlag(int row, qint16 bit, bool on);
    void TimeBoxClick(MachineTimeBox& box);
    void ShowBitNumber(int row);
    bool WeigherNumber(qint16& number) const;

    // The dialog's own setting of a control, raising the control's handler
    // when its value changes, as an operator's click does.
    void PutCheck(MachineCheck box, bool checked);
    void PutOption(MachineOption option);
    void PutRowCheck(RowCheck box, int row, bool checked);
    void PutSource(int position);
    MachineControl& Check(MachineCheck box);
    MachineControl& Option(MachineOption option);
    MachineControl& RowBox(RowCheck box, int row);
    void Clicked(MachineCheck box);
    void Chosen(MachineOption option);
    void RowClicked(RowCheck box, int row);

    PlantContext& plant_;
    MachineVariant variant_;
    int equip_;
    MachineDialogView view_;
    bool loading_ = false;
    bool bellOn_ = false;
    qint32 workMask_ = 0;
    bool sourceRevert_ = false;
    bool countdownShown_ = false;
};

}  // namespace granary
