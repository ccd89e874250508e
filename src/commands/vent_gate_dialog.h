#pragma once
// The property dialog of flaps, gates, fans and rotating-pipe positions in its
// two variants: prop_VentGate (rows of controller, card, channel) and
// prop_VentGateModb (controller, register, mask of an element whose data
// source is Modbus). It lays itself out by the element's kind, writes the
// kind's defaults into the element at once, lets the check boxes change flag
// bits, shows the live input state and saves the element into memory and its
// plan record.
//
// The controls are data here (VentGateForm); the widget mirrors them and hands
// every operator change to the control's handler. A control set by the dialog
// itself raises its handler as an operator's change would; IsLoading decides
// which handlers keep quiet during the load, so the load and the handlers live
// together in this one class.
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>
#include <initializer_list>

namespace granary {

struct PlantContext;

enum class VentGateVariant {
    Channels,  // prop_VentGate
    Modbus,  // prop_VentGateModb
};

inline const QString VentGateCaption = QStringLiteral("ВВОД ПАРАМЕТРОВ ОБОРУДОВАНИЯ");
inline const QString BadAddressText = QStringLiteral("НЕВЕРНО НАБРАН АДРЕС");
inline const QString SourceQuestionText = QStringLiteral("Вы уверены в изменении типа источника данных?");
// Chr(10) & Chr(13) between the two lines, in that order.
inline const QString PipeNumberText = QStringLiteral("Опишите позицию трубы в поле \"техн.номер\"") + QChar(10)
    + QChar(13) + QStringLiteral("в форме: \"номер трубы.номер позиции\"");
inline const QString NumberRangeText = QStringLiteral("ЧИСЛО ВНЕ ДИАПАЗОНА -32768..32767: ");
inline const QString PositionDigitsText = QStringLiteral("РАЗРЯДОВ КОДА ПОЗИЦИИ БОЛЬШЕ 5: ЗАПИСЬ НЕВОЗМОЖНА");
inline const QString GateSystemText = QStringLiteral("НОМЕР СИСТЕМЫ ЗАДВИЖЕК НЕ ЧИСЛО");
inline const QString TimeOutText = QStringLiteral("ТАЙМ-АУТ НЕ ЧИСЛО");

// Colours (0x00BBGGRR).
inline constexpr qint32 AddressFilledColor = 0xFFFF50;  // RGB(80, 255, 255)
inline constexpr qint32 AddressEmptyColor = 0xFFFFFF;
inline constexpr qint32 StateOnColor = 0x00FF00;  // RGB(0, 255, 0)
inline constexpr qint32 StateOffColor = 0xC0C0C0;  // RGB(192, 192, 192)

inline constexpr int VentGateRows = 7;

// The dialog's controls. The row arrays txtName, txtContr, txtCard, txtCan and
// chkNorm hold seven each (Vg::Row(Vg::txtContr0, i)); labStat four.
namespace Vg {
enum Control : int {
    labIndx,
    Label5,
    txtNameEquip,
    Label12,
    txtTechName,
    Label13,
    txtTimeOut,
    Label3,
    Label2,
    Label1,
    Label4,
    txtLogCan,
    txtLogContr,
    txtLogCard,
    txtLogChann,
    Shape1,
    optLeft,
    optRight,
    chkHiLev,
    chkNoSwOff,
    chkSHLAGEL,
    chkRepresentative,
    chkElectro,
    chkCP06,
    chkLogic,
    chkRepair,
    chkNoClosed,
    chkArmContr,
    chkRev,
    chkArmGate,
    chkBegGate,
    chkOffRoute,
    chkSys,
    labSys,
    txtSys,
    optBegin,
    optEnd,
    optInter,
    labBinDigit,
    txtBinDigit,
    UpDownNumDigit,
    labNumPos,
    txtNumPos,
    UpDownNumPos,
    labAddrCP06,
    txtAddrCP06,
    labNumPosCP06,
    txtNumPosCP06,
    labViaPos,
    txtViaPos,
    labStat0,
    timStat = labStat0 + 4,
    cmdSave,
    cmdCancel,
    cmdSensor,
    cmdMnemo,
    cmdBell,
    cmbSource,
    Label6,
    txtName0,
    txtContr0 = txtName0 + VentGateRows,
    txtCard0 = txtContr0 + VentGateRows,
    txtCan0 = txtCard0 + VentGateRows,
    chkNorm0 = txtCan0 + VentGateRows,
    Count = chkNorm0 + VentGateRows,
};
constexpr int Row(int first, int i)
{
    return first + i;
}
}  // namespace Vg

// One control as the widget shows it.
struct VentGateControl
{
    QString Caption;  // labels, check boxes, option buttons, buttons
    QString Text;  // text boxes
    int Value = 0;  // check boxes and option buttons 0/1, spinners, the combo's entry
    int Max = 0;  // spinners
    int MaxLength = 0;  // text boxes; 0 = any
    bool Visible = true;
    bool Enabled = true;
    qint32 BackColor = -1;  // -1 = the control's own
};

// The entries of cmbSource, in the order of DataSource.
const std::array<QString, 4>& SourceEntries();

class VentGateDialogLogic
{
public:
    VentGateDialogLogic(PlantContext& plant, VentGateVariant variant);

    VentGateVariant Variant() const { return variant_; }
    // Lays out and fills the dialog for element `index`. False when the
    // window is not to be shown (no element picked).
    bool Form_Load(int index);
    int Index() const { return index_; }
    bool IsLoading() const { return isLoading_; }

    const VentGateControl& operator[](int control) const { return controls_[size_t(control)]; }

    // The operator's changes: typing into a box raises its change handler,
    // clicking a check box, option button, spinner or the combo sets its
    // value and raises its click. The widget hands on only what the operator
    // can reach (shown and enabled); the load's own events come the same way.
    void Type(int control, const QString& text);
    void Click(int control, int value = 1);

    // A key typed in the form or an address box: Esc (27) asks the window to
    // close; true when it does.
    bool KeyPress(int keyAscii);
    // timStat: the live input state of rows 0..3.
    void timStat_Timer();
    // "ЗАПИСЬ": true when the element was stored and the dialog closes.
    bool cmdSave_Click();

    // Windows the buttons open, installed by the widget's owner.
    std::function<void(int index)> showSensor;  // "ДАТЧИКИ"
    std::function<void(int index)> showMnemo;  // "МНЕМОСХЕМА"
    // Called whenever the control set changed, so the widget mirrors it.
    std::function<void()> changed;

private:
    VentGateControl& C(int control) { return controls_[size_t(control)]; }
    // Code setting a control raises its handler, as the operator's change does.
    void SetValue(int control, int value);
    void SetText(int control, const QString& text);
    void Show(int control, bool visible = true) { C(control).Visible = visible; }
    void Raise(int control);
    void Design();

    void LoadRow(int row);
    QString ControllerText(qint16 value) const;
    QString HexText(qint16 value) const;
    void NameDefault(const QString& name);
    void TimeOutDefault();
    void LoadFlap();
    void LoadPipe();
    void LoadGate();
    void LoadFan();
    void CommonEnd();

    void ShowDigitRows(int n);
    void ShowChannelAddresses(int first, int last);
    void ShowCP06Layout();
    void ShowShlagelLayout();
    void DisableControls();
    void HighlightAddressBox(int control);
    void SetRowNames(std::initializer_list<QString> names);
    void ShowRow(int row, bool visible);

    void FlagBit(qint16 bit, bool on);
    void chkNorm_Click(int row);
    void chkBegGate_Click();
    void chkCP06_Click();
    void chkSHLAGEL_Click();
    void chkRev_Click();
    void chkSys_Click();
    void UpDownNumDigit_Change();
    void cmbSource_Click();
    void txtTechName_Change();

    bool Element() const;

    PlantContext& plant_;
    VentGateVariant variant_;
    int index_ = 0;
    bool isLoading_ = false;
    bool skipSourceClick_ = false;
    std::array<VentGateControl, Vg::Count> controls_ {};
    // Rows the load showed in the Modbus twin's hexadecimal form, so the save
    // reads their register and mask back in the same base.
    std::array<bool, VentGateRows> hexRows_ {};
};

}  // namespace granary
