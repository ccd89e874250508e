/*
 * Keeps the property window of one plant element as a table of control states, and turns edits of
 * those states into changes of the element's record. Form_Load resets the table through Design,
 * then lets the record's Mode pick a loader that shows, fills and names the controls. User input
 * enters through Type and Click and passes through SetText or SetValue; a changed value reaches
 * Raise, whose handlers write straight into plant_.tables.Equip. Loaders use the same setters, so
 * isLoading_ holds back the handlers that must not run during a load, while the unguarded ones do
 * run then. Each path out of a load has to clear that flag, or later clicks would be ignored.
 */
#include "commands/vent_gate_dialog.h"

#include "commands/property_dialog_fields.h"
#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/gate_view.h"
#include "plant/plant_context.h"
#include "util/dialog_service.h"
#include "util/text_trim.h"

#include <algorithm>
#include <cmath>

namespace granary {

namespace {

namespace Bit {
// The first three bits share one Flags word, but their meaning depends on the element's Mode. A
// handler for one kind therefore must not be raised for another: optBegin on a gate would set the
// bit that a gate reads as "open by hand".
inline constexpr qint16 Initial = 0x0001;  // gate: initial gate; fan: route off; pipe: reversible
inline constexpr qint16 ByHand = 0x0002;  // gate: open by hand; pipe: initial position
inline constexpr qint16 Logic = 0x0004;  // gate: opening by time; pipe: final position
inline constexpr qint16 CP06 = 0x0008;
inline constexpr qint16 Electro = 0x0010;
inline constexpr qint16 Representative = 0x0020;
inline constexpr qint16 Shlagel = 0x0040;
inline constexpr qint16 HiLevel = 0x0080;
inline constexpr qint16 FanPhaseOff = 0x2000;  // a fan's channel flags
}  // namespace Bit

// The first three are written into the record's PictureType by the loaders and layouts. The last
// two are only compared, to choose a branch in LoadPipe.
inline constexpr quint8 FlapPicture = 21;
inline constexpr quint8 GatePicture = 22;
inline constexpr quint8 PipePicture = 10;
inline constexpr quint8 CodedPipePicture = 7;
inline constexpr quint8 PipeCheckPicture = 69;

const QString CP06Header = QStringLiteral(" контр.   CP06   канал ");
const QString ShlagelName = QStringLiteral("Полож.пов.трубы");
const QString OneWayName = QStringLiteral("Пол.поворотн.трубы");
const QString ReversibleName = QStringLiteral("Полож.рев.пов.трубы");

// Covers both option frames; SetValue works out which of the two a button belongs to.
bool IsOption(int c)
{
    return c == Vg::optLeft || c == Vg::optRight || c == Vg::optBegin || c == Vg::optEnd || c == Vg::optInter;
}

bool IsAddressBox(int c)
{
    // Relies on the order of the Vg values: the controller, card and channel boxes must lie in one
    // run that ends just before chkNorm0. A control inserted into that run would be coloured as an
    // address box.
    return c >= Vg::txtContr0 && c < Vg::chkNorm0;
}

// The decimal text of a whole number, a blank in front of a non-negative one.
QString SignedText(qint16 value)
{
    // 5 gives " 5", 0 gives " 0" and -3 gives "-3". HighlightAddressBox and ShowCP06Layout compare
    // with exactly " 0", so the blank matters.
    return value < 0 ? QString::number(value) : QStringLiteral(" ") + QString::number(value);
}

}  // namespace

const std::array<QString, 4>& SourceEntries()
{
    // The position in this array is the number stored in DataSource and used as the value of
    // cmbSource. Reordering the entries would change what existing records mean; a new source
    // belongs at the end.
    static const std::array<QString, 4> entries {
        QStringLiteral("каналы BLM64"),
        QStringLiteral("каналы ТК"),
        QStringLiteral("регистры МodbusRTU-TK/КВВДС"),
        QStringLiteral("регистры МodbusRTU-стандарт"),
    };
    return entries;
}

VentGateDialogLogic::VentGateDialogLogic(PlantContext& plant, VentGateVariant variant)
    : plant_(plant)
    , variant_(variant)
{
    Design();
}

bool VentGateDialogLogic::Element() const
{
    // Index 0 stands for "no element loaded", which is the state Form_Load leaves after a bad
    // index.
    return index_ != 0 && IsEquipIndex(plant_.tables, index_);
}

// The controls as the window is designed, before any load.
void VentGateDialogLogic::Design()
{
    // Everything below is assigned through C or Show and not through SetValue or SetText. That
    // matters because Form_Load calls Design while index_ still names the previous element: a
    // raised handler would write the reset values into that element's record.
    controls_ = {};
    const bool modbus = variant_ == VentGateVariant::Modbus;
    auto label = [this](int c, const QString& caption, bool shown = true) {
        C(c).Caption = caption;
        C(c).Visible = shown;
    };
    label(Vg::Label5, QStringLiteral("индекс"));
    C(Vg::txtNameEquip).Text = QStringLiteral(" ");
    C(Vg::txtNameEquip).MaxLength = 30;
    label(Vg::Label12, QStringLiteral("наименование"));
    C(Vg::txtTechName).MaxLength = 12;
    label(Vg::Label13, QStringLiteral("техн.номер"));
    label(Vg::Label3, QStringLiteral("тайм-аут"));
    label(Vg::Label2, QStringLiteral("сек"));
    label(Vg::Label1, modbus ? QStringLiteral("контр.   регистр   маска") : QStringLiteral("контр.     плата   канал"));
    label(Vg::Label4, QStringLiteral("норма=1 ?"));
    for (int i = 0; i < VentGateRows; ++i) {
        // Only the first four rows start visible; the loaders and layouts show or hide further
        // ones through ShowRow.
        for (int first : { Vg::txtName0, Vg::txtContr0, Vg::txtCard0, Vg::txtCan0 })
            Show(Vg::Row(first, i), i < 4);
        C(Vg::Row(Vg::txtContr0, i)).MaxLength = 3;
        // Modbus rows 0 to 4 take four characters because HexText writes a 16-bit number there, up
        // to "FFFF". The other rows hold decimal card and channel numbers of two digits.
        const int wide = modbus && i < 5 ? 4 : 2;
        C(Vg::Row(Vg::txtCard0, i)).MaxLength = wide;
        C(Vg::Row(Vg::txtCan0, i)).MaxLength = wide;
        for (int first : { Vg::txtContr0, Vg::txtCard0, Vg::txtCan0 })
            C(Vg::Row(first, i)).BackColor = AddressEmptyColor;
        Show(Vg::Row(Vg::chkNorm0, i), false);
    }
    for (int c : { Vg::txtLogCan, Vg::txtLogContr, Vg::txtLogCard, Vg::txtLogChann, Vg::Shape1 })
        Show(c, false);
    label(Vg::optLeft, QStringLiteral("переключ.влево/вв"));
    label(Vg::optRight, QStringLiteral("переключать вправо/"));
    label(Vg::chkHiLev, QStringLiteral("управление с верх.уровня"));
    label(Vg::chkNoSwOff, QStringLiteral("не закрывать при авариях в маршр.?"), false);
    label(Vg::chkSHLAGEL, QStringLiteral("поворотная труба фирмы SHLAGEL"));
    label(Vg::chkRepresentative, QStringLiteral("отображение семейства подсилосных задвижек"), false);
    label(Vg::chkElectro, QStringLiteral("электро."), false);
    label(Vg::chkCP06, QStringLiteral("CP06"), false);
    label(Vg::chkLogic, QStringLiteral("логика с открытием по времени?"), false);
    label(Vg::chkRepair, QStringLiteral("РЕМОНТ"));
    label(Vg::chkNoClosed, QStringLiteral("не закрывать задв.при остановках?"), false);
    label(Vg::chkArmContr, QStringLiteral("местное управление"), false);
    label(Vg::chkRev, QStringLiteral("реверсивная труба"), false);
    label(Vg::chkArmGate, QStringLiteral("открывать вручную"), false);
    label(Vg::chkBegGate, QStringLiteral("начальн.задвижка"), false);
    label(Vg::chkOffRoute, QStringLiteral("выключать маршрут при аварии?"), false);
    label(Vg::chkSys, QStringLiteral("принадлежность к системе задвижек"), false);
    label(Vg::labSys, QStringLiteral("№системы"), false);
    Show(Vg::txtSys, false);
    C(Vg::txtSys).MaxLength = modbus ? 1 : 2;
    label(Vg::optBegin, QStringLiteral("начальное"), false);
    label(Vg::optEnd, QStringLiteral("конечное"), false);
    label(Vg::optInter, QStringLiteral("промежуточн."), false);
    label(Vg::labBinDigit, QStringLiteral("разрядов"), false);
    for (int c : { Vg::txtBinDigit, Vg::UpDownNumDigit, Vg::txtNumPos, Vg::UpDownNumPos })
        Show(c, false);
    C(Vg::txtBinDigit).Enabled = false;
    C(Vg::UpDownNumDigit).Max = 5;
    label(Vg::labNumPos, QStringLiteral("номер позиции"), false);
    C(Vg::txtNumPos).Enabled = false;
    // 31 is the highest position that the maximum of five digits can express (2^5 - 1).
    // UpDownNumDigit_Change narrows it when fewer digits are chosen.
    C(Vg::UpDownNumPos).Max = 31;
    label(Vg::labAddrCP06, QStringLiteral("сетевой адрес CP06"), false);
    C(Vg::txtAddrCP06).Text = QStringLiteral("0");
    Show(Vg::txtAddrCP06, false);
    label(Vg::labNumPosCP06, QStringLiteral("номер позиции"), false);
    C(Vg::txtNumPosCP06).Text = QStringLiteral("0");
    Show(Vg::txtNumPosCP06, false);
    label(Vg::labViaPos, QStringLiteral("достигать с позиции"), false);
    Show(Vg::txtViaPos, false);
    for (int k = 0; k < 4; ++k)
        Show(Vg::labStat0 + k, !modbus);
    // The live state exists in the plain twin only; there it runs from the start.
    Show(Vg::timStat, false);
    C(Vg::timStat).Enabled = !modbus;
    label(Vg::cmdSave, QStringLiteral("ЗАПИСЬ"));
    label(Vg::cmdCancel, QStringLiteral("ОТМЕНА"));
    label(Vg::cmdSensor, QStringLiteral("ДАТЧИКИ"), false);
    label(Vg::cmdMnemo, QStringLiteral("МНЕМОСХЕМА"));
    label(Vg::cmdBell, QStringLiteral("ЗВОНОК"));
    Show(Vg::cmbSource, modbus);
    // -1 means no source is selected, since 0 is already the first entry.
    C(Vg::cmbSource).Value = -1;
    label(Vg::Label6, QStringLiteral("источн.данных"), modbus);
}

// --- setting controls -------------------------------------------------------

void VentGateDialogLogic::SetValue(int c, int value)
{
    // The single way to change a value with its consequences: clamp, store, clear the rival
    // options, refresh the mirrored text, then raise the handler. The handler comes last so that
    // it reads a consistent set of controls.
    VentGateControl& control = C(c);
    // Clamping comes before the comparison, so asking for 9 digits when 5 is already set counts as
    // no change and raises nothing.
    if (c == Vg::UpDownNumDigit || c == Vg::UpDownNumPos)
        value = std::clamp(value, 0, control.Max);
    // An unchanged value raises no handler. This ends recursion when a handler sets its own
    // control, as ShowCP06Layout does with chkCP06, and it is also why loaders write some mirrored
    // texts themselves.
    if (control.Value == value)
        return;
    control.Value = value;
    // Option buttons of one frame exclude each other.
    if (IsOption(c) && value == 1) {
        // The flap's two direction options and the pipe's three position options are separate
        // frames. The losing buttons are cleared directly, without Raise, so only the handler of
        // the chosen button touches the record.
        static constexpr std::array<int, 2> flapFrame { Vg::optLeft, Vg::optRight };
        static constexpr std::array<int, 3> pipeFrame { Vg::optBegin, Vg::optEnd, Vg::optInter };
        for (int other : flapFrame)
            if (other != c && (c == Vg::optLeft || c == Vg::optRight))
                C(other).Value = 0;
        for (int other : pipeFrame)
            if (other != c && c != Vg::optLeft && c != Vg::optRight)
                C(other).Value = 0;
    }
    if (c == Vg::UpDownNumDigit)
        C(Vg::txtBinDigit).Text = QString::number(value);
    if (c == Vg::UpDownNumPos)
        C(Vg::txtNumPos).Text = QString::number(value);
    Raise(c);
}

void VentGateDialogLogic::SetText(int c, const QString& text)
{
    // Unchanged text skips both the recolouring and the caption update on the mimic.
    if (C(c).Text == text)
        return;
    C(c).Text = text;
    if (IsAddressBox(c))
        HighlightAddressBox(c);
    else if (c == Vg::txtTechName)
        txtTechName_Change();
}

void VentGateDialogLogic::Type(int c, const QString& text)
{
    if (c < 0 || c >= Vg::Count)
        return;
    // Typing updates the control, its colour and, for a fan, the mimic caption. Apart from that
    // caption nothing is stored here; the text stays in the control.
    SetText(c, text);
    if (changed)
        changed();
}

void VentGateDialogLogic::Click(int c, int value)
{
    // The range check protects the control table from a bad number. The changed callback fires
    // once, after all handlers have finished, so the window redraws from the final state and not
    // from a half-updated one.
    if (c < 0 || c >= Vg::Count)
        return;
    if (IsOption(c) && C(c).Value == 1) {
        // A click on the option already chosen raises its click all the same.
        Raise(c);
    } else {
        SetValue(c, value);
    }
    if (changed)
        changed();
}

bool VentGateDialogLogic::KeyPress(int keyAscii)
{
    // 27 is the ASCII code of Escape; the result tells the caller whether that key was pressed.
    return keyAscii == 27;
}

// --- handlers ----------------------------------------------------------------

void VentGateDialogLogic::FlagBit(qint16 bit, bool on)
{
    if (!Element())
        return;
    // The bit argument may combine several bits, as chkBegGate_Click does. The arithmetic is done
    // in int, hence the casts back to qint16.
    qint16& flags = plant_.tables.Equip[size_t(index_)].Flags;
    flags = on ? qint16(flags | bit) : qint16(flags & ~bit);
}

void VentGateDialogLogic::Raise(int c)
{
    // The handlers called below index Equip without checking again, so this test guards them all.
    if (!Element())
        return;
    EquipRecord& e = plant_.tables.Equip[size_t(index_)];
    const bool ticked = C(c).Value == 1;
    // The chkNorm boxes are the last block of Vg, which makes the distance from chkNorm0 the row
    // number. A control added after them would be taken for a norm box.
    if (c >= Vg::chkNorm0 && c < Vg::Count) {
        if (!isLoading_)
            chkNorm_Click(c - Vg::chkNorm0);
        return;
    }
    // Cases without an isLoading_ test also run when a loader sets the control. They mostly write
    // back what the record already held, but some normalise it: a LocalControl of 2 ticks
    // chkArmContr, whose handler then stores 1.
    switch (c) {
    case Vg::chkHiLev:
        if (!isLoading_)
            FlagBit(Bit::HiLevel, ticked);
        break;
    case Vg::chkElectro:
        if (!isLoading_)
            FlagBit(Bit::Electro, ticked);
        break;
    case Vg::chkRepresentative:
        if (isLoading_)
            break;
        FlagBit(Bit::Representative, ticked);
        // The family of under-silo gates shows rows 0 and 1; clearing keeps the mask.
        if (ticked)
            e.ChanMask |= 3;
        break;
    case Vg::chkNoSwOff:
        if (!isLoading_)
            GateView(e).KeptOpenOnRouteFailure() = ticked ? 1 : 0;
        break;
    case Vg::chkOffRoute:
        FlagBit(Bit::Initial, ticked);
        break;
    case Vg::chkLogic:
        FlagBit(Bit::Logic, ticked);
        break;
    case Vg::chkArmGate:
        FlagBit(Bit::ByHand, ticked);
        break;
    case Vg::chkArmContr:
        e.LocalControl = ticked ? 1 : 0;
        break;
    case Vg::chkNoClosed:
        // Channel of row 7 is used as a yes/no value here and not as an address; the window has no
        // boxes for that row. LoadGate reads 1 or more as ticked.
        e.Chan[7].Channel = ticked ? 1 : 0;
        break;
    case Vg::chkBegGate:
        chkBegGate_Click();
        break;
    case Vg::chkCP06:
        if (!isLoading_ && variant_ == VentGateVariant::Channels)
            chkCP06_Click();
        break;
    case Vg::chkSHLAGEL:
        if (!isLoading_)
            chkSHLAGEL_Click();
        break;
    case Vg::chkRev:
        chkRev_Click();
        break;
    case Vg::chkSys:
        chkSys_Click();
        break;
    case Vg::optBegin:
        // 0x0006 is ByHand and Logic together. Both are cleared before one is set, so at most one
        // of them remains: 0x0005 becomes 0x0003 here, 0x0005 with optEnd, and 0x0001 with
        // optInter.
        e.Flags = qint16((e.Flags & ~0x0006) | Bit::ByHand);
        break;
    case Vg::optEnd:
        e.Flags = qint16((e.Flags & ~0x0006) | Bit::Logic);
        break;
    case Vg::optInter:
        e.Flags = qint16(e.Flags & ~0x0006);
        break;
    case Vg::optLeft:
        if (!isLoading_)
            e.Chan[4].Flags = qint16(e.Chan[4].Flags & ~0x0001);
        break;
    case Vg::optRight:
        if (!isLoading_)
            e.Chan[4].Flags = qint16(e.Chan[4].Flags | 0x0001);
        break;
    case Vg::UpDownNumDigit:
        // During a load LoadPipe lays out the digit rows itself, so the handler stays out of the
        // way.
        if (!isLoading_)
            UpDownNumDigit_Change();
        break;
    case Vg::cmbSource:
        cmbSource_Click();
        break;
    default:
        break;
    }
}

void VentGateDialogLogic::chkNorm_Click(int row)
{
    // The tick has opposite senses. For flaps, gates and pipes a tick means "normal is 1" and is
    // stored as 0, replacing the whole Flags word of the row. For a fan a tick sets one bit and
    // keeps the others: 0x0001 becomes 0x2001, and unticking restores 0x0001.
    EquipRecord& e = plant_.tables.Equip[size_t(index_)];
    qint16& flags = e.Chan[size_t(row)].Flags;
    const bool ticked = C(Vg::Row(Vg::chkNorm0, row)).Value == 1;
    switch (e.Mode) {
    case ElementMode::Flap1:
    case ElementMode::Flap:
    case ElementMode::Gate:
    case ElementMode::Tube:
        flags = ticked ? 0 : 1;
        break;
    case ElementMode::Fan:
        flags = ticked ? qint16(flags | Bit::FanPhaseOff) : qint16(flags & ~Bit::FanPhaseOff);
        break;
    default:
        break;
    }
}

void VentGateDialogLogic::chkBegGate_Click()
{
    // Opening by hand is an option of an initial gate only, so chkArmGate is visible just while
    // chkBegGate is ticked. LoadGate also runs this handler when it ticks the box.
    const EquipRecord& e = plant_.tables.Equip[size_t(index_)];
    if (C(Vg::chkBegGate).Value == 1) {
        FlagBit(Bit::Initial, true);
        SetValue(Vg::chkArmGate, (e.Flags & Bit::ByHand) ? 1 : 0);
        Show(Vg::chkArmGate);
    } else {
        // Both bits go together, so no gate keeps "open by hand" after it stops being an initial
        // gate. Setting chkArmGate to 0 afterwards may raise its own handler, which clears the
        // same bit again and changes nothing.
        FlagBit(Bit::Initial | Bit::ByHand, false);
        Show(Vg::chkArmGate, false);
        SetValue(Vg::chkArmGate, 0);
    }
}

void VentGateDialogLogic::chkCP06_Click()
{
    // Reached only in the Channels variant and outside a load. A pipe gets a whole new layout,
    // while a gate keeps its rows and merely gains the chkElectro option.
    EquipRecord& e = plant_.tables.Equip[size_t(index_)];
    if (C(Vg::chkCP06).Value == 1) {
        FlagBit(Bit::CP06, true);
        C(Vg::Label1).Caption = CP06Header;
        if (e.Mode == ElementMode::Tube) {
            ShowCP06Layout();
        } else if (e.Mode == ElementMode::Gate) {
            Show(Vg::chkElectro);
            C(Vg::chkElectro).Enabled = true;
        }
        return;
    }
    FlagBit(Bit::CP06, false);
    C(Vg::Label1).Caption = QStringLiteral(" контр.   плата   канал ");
    Show(Vg::chkElectro, false);
    C(Vg::chkElectro).Enabled = false;
    // Electro has a meaning only under CP06, so its bit is dropped with it and cannot linger
    // behind a hidden box. The via position kept in Flags of row 3 is reset for the same reason.
    FlagBit(Bit::Electro, false);
    SetText(Vg::txtViaPos, QString());
    e.Chan[3].Flags = 0;
    Show(Vg::txtViaPos, false);
    Show(Vg::labViaPos, false);
}

void VentGateDialogLogic::chkSHLAGEL_Click()
{
    // Clearing the box keeps the bit and the layout, as clearing it always did.
    if (C(Vg::chkSHLAGEL).Value != 1)
        return;
    // The bit is set before the layout is drawn, so the next load finds it in the record and
    // LoadPipe takes the Shlagel branch by itself.
    FlagBit(Bit::Shlagel, true);
    C(Vg::Label1).Caption = QStringLiteral("№контрCP06. позиция");
    ShowShlagelLayout();
}

void VentGateDialogLogic::ShowRow(int row, bool visible)
{
    for (int first : { Vg::txtName0, Vg::txtContr0, Vg::txtCard0, Vg::txtCan0 })
        Show(Vg::Row(first, row), visible);
}

void VentGateDialogLogic::SetRowNames(std::initializer_list<QString> names)
{
    int row = 0;
    for (const QString& name : names)
        SetText(Vg::Row(Vg::txtName0, row++), name);
}

void VentGateDialogLogic::chkRev_Click()
{
    // Runs during a load as well: LoadPipe ticks chkRev for a record whose Initial bit is set, and
    // the bit, rows and names written here then match what the loader sets.
    EquipRecord& e = plant_.tables.Equip[size_t(index_)];
    if (C(Vg::chkRev).Value == 1) {
        FlagBit(Bit::Initial, true);
        ShowRow(3, true);
        ShowRow(4, true);
        for (int c : { Vg::optInter, Vg::optBegin, Vg::optEnd })
            Show(c);
        // A name already in the record survives ticking, because NameDefault fills only an empty
        // one. Unticking instead replaces the name outright with the one-way name.
        NameDefault(ReversibleName);
        SetRowNames({ QStringLiteral("УПР.ТРУБОЙ 1-->2"), QStringLiteral("КОНТР.ПУСК 1-->2"),
            QStringLiteral("КОНТР.ПОЗИЦИИ"), QStringLiteral("УПР.ТРУБОЙ 1<--2"), QStringLiteral("КОНТР.ПУСК 1<--2") });
        return;
    }
    FlagBit(Bit::Initial, false);
    ShowRow(3, false);
    ShowRow(4, false);
    for (int c : { Vg::optInter, Vg::optBegin, Vg::optEnd })
        Show(c, false);
    e.Name = PlanFieldText(OneWayName, 32);
    SetRowNames({ QStringLiteral("УПР.ТРУБОЙ"), QStringLiteral("КОНТР.ПУСК"), QStringLiteral("КОНТР.ПОЗИЦ") });
}

void VentGateDialogLogic::chkSys_Click()
{
    // Unticking resets GateSystem to 0, which LoadGate reads as "belongs to no system". The text
    // in txtSys is left as it was, merely hidden.
    const bool ticked = C(Vg::chkSys).Value == 1;
    Show(Vg::labSys, ticked);
    Show(Vg::txtSys, ticked);
    if (!ticked)
        plant_.tables.Equip[size_t(index_)].GateSystem = 0;
}

void VentGateDialogLogic::UpDownNumDigit_Change()
{
    // Writes the digit count to the record and keeps the position within reach of it. With 3
    // digits m is 7, so a position of 12 is pulled down to 7.
    const int n = C(Vg::UpDownNumDigit).Value;
    plant_.tables.Equip[size_t(index_)].PosCode = qint16(n);
    ShowDigitRows(n);
    // lround turns the floating result of pow into an exact integer before it is used as a limit.
    const int m = int(std::lround(std::pow(2.0, n) - 1));
    if (C(Vg::UpDownNumPos).Value > m)
        SetValue(Vg::UpDownNumPos, m);
    // The limit changes after the value: the value has been brought down to m by then, so the
    // control never holds more than its Max.
    C(Vg::UpDownNumPos).Max = m;
}

void VentGateDialogLogic::HighlightAddressBox(int c)
{
    const QString& text = C(c).Text;
    // An empty box and the " 0" that SignedText makes count as no address. Any other text, a bare
    // "0" included, gets the filled colour.
    C(c).BackColor = !text.isEmpty() && text != QStringLiteral(" 0") ? AddressFilledColor : AddressEmptyColor;
}

void VentGateDialogLogic::txtTechName_Change()
{
    // Only fans carry their technical number as a caption on the mimic, and there may be no layout
    // loaded. Loading a fan with such a number passes here too, so it also refreshes the caption.
    if (plant_.tables.Equip[size_t(index_)].Mode != ElementMode::Fan || plant_.mimic.Layout == nullptr)
        return;
    if (MimicElementRecord* frame = plant_.mimic.Layout->Element(index_)) {
        frame->Caption = C(Vg::txtTechName).Text;
        plant_.mimic.MarkChanged(index_);
    }
}

void VentGateDialogLogic::cmbSource_Click()
{
    // Set while putBack restores the old selection; without it the restore would raise this
    // handler again and ask the user the same question twice.
    if (skipSourceClick_) {
        skipSourceClick_ = false;
        return;
    }
    // Form_Load selects the stored source while loading, and that must not prompt the user or wipe
    // the addresses.
    if (isLoading_)
        return;
    EquipRecord& e = plant_.tables.Equip[size_t(index_)];
    const int chosen = C(Vg::cmbSource).Value;
    const auto putBack = [&] {
        skipSourceClick_ = true;
        // A stored source beyond the list is shown as no selection, the same rule Form_Load uses.
        SetValue(Vg::cmbSource, e.DataSource < SourceEntries().size() ? e.DataSource : -1);
        // SetValue raises nothing when the value is already right, so the flag is cleared here
        // too. Left set, it would swallow the user's next real choice.
        skipSourceClick_ = false;
    };
    if (plant_.dialogs.MsgBox(SourceQuestionText, DialogButtons::YesNo) != DialogResult::Yes) {
        putBack();
        return;
    }
    // The rows of one source mean nothing to another: they go, and the new
    // source is kept with them, so the next opening shows what was chosen.
    EquipRecord changedRecord = e;
    // Only the address rows 0 to 3 are emptied; Flags and the later rows stay. The work is done on
    // a copy, so this function does not itself alter the record if storing fails.
    for (size_t i = 0; i < 4; ++i) {
        changedRecord.Chan[i].Controller = 0;
        changedRecord.Chan[i].Card = 0;
        changedRecord.Chan[i].Channel = 0;
    }
    // A selection of -1 becomes source 0, because DataSource is unsigned and would turn it into
    // 255.
    changedRecord.DataSource = quint8(std::max(chosen, 0));
    QString failure;
    if (!StoreElementRecord(plant_, index_, changedRecord, &failure)) {
        plant_.dialogs.MsgBox(failure, DialogButtons::Ok, DialogIcon::Warning);
        putBack();
        return;
    }
    // The boxes follow only after a successful store; until then they keep showing the old
    // addresses.
    for (int i = 0; i < 4; ++i)
        for (int first : { Vg::txtContr0, Vg::txtCard0, Vg::txtCan0 })
            SetText(Vg::Row(first, i), QStringLiteral("0"));
}

// --- layout routines ---------------------------------------------------------

void VentGateDialogLogic::ShowDigitRows(int n)
{
    // Row 0 is the pipe control and row 1 the start check, so digit k sits in row k + 1. With n =
    // 3, rows 2 to 4 are shown as digits 1 to 3, and rows 5 and 6 stay hidden.
    n = std::clamp(n, 0, 5);
    for (int row = 2; row <= 6; ++row) {
        C(Vg::Row(Vg::txtName0, row)).Enabled = false;
        ShowRow(row, false);
    }
    for (int k = 1; k <= n; ++k) {
        SetText(Vg::Row(Vg::txtName0, k + 1), QString::number(k) + QStringLiteral("-й разряд"));
        ShowRow(k + 1, true);
    }
}

void VentGateDialogLogic::ShowChannelAddresses(int first, int last)
{
    const EquipRecord& e = plant_.tables.Equip[size_t(index_)];
    // The bounds are clamped to existing rows. The numbers are written in decimal, including
    // zeros, so hexRows_ is cleared to match the text in the boxes.
    for (int i = std::max(first, 0); i <= std::min(last, VentGateRows - 1); ++i) {
        const ChanRecord& row = e.Chan[size_t(i)];
        hexRows_[size_t(i)] = false;
        SetText(Vg::Row(Vg::txtContr0, i), QString::number(row.Controller));
        SetText(Vg::Row(Vg::txtCard0, i), QString::number(row.Card));
        SetText(Vg::Row(Vg::txtCan0, i), QString::number(row.Channel));
    }
}

void VentGateDialogLogic::ShowCP06Layout()
{
    // Used both by LoadPipe for a record with the CP06 bit and by chkCP06_Click when the user
    // ticks the box. Besides drawing, it writes PictureType and may fill in a default name and
    // time-out.
    EquipRecord& e = plant_.tables.Equip[size_t(index_)];
    Show(Vg::chkCP06);
    Show(Vg::chkRev, false);
    Show(Vg::txtViaPos);
    Show(Vg::labViaPos);
    // This layout has no fourth address row, so Flags of row 3 is free to hold the position
    // through which the target is reached.
    SetText(Vg::txtViaPos, QString::number(e.Chan[3].Flags));
    NameDefault(ShlagelName);
    SetRowNames(
        { QStringLiteral("УПР.ТРУБОЙ 1-->2"), QStringLiteral("УПР.ТРУБОЙ 1<--2"), QStringLiteral("КОНТР.ПОЗИЦИИ") });
    // ByHand is tested first and wins if both bits are set. Choosing the option raises its handler
    // even during a load, which then drops the other bit: 0x000E becomes 0x000A.
    if (e.Flags & Bit::ByHand)
        SetValue(Vg::optBegin, 1);
    else if (e.Flags & Bit::Logic)
        SetValue(Vg::optEnd, 1);
    else
        SetValue(Vg::optInter, 1);
    for (int i = 0; i < 3; ++i) {
        const ChanRecord& row = e.Chan[size_t(i)];
        hexRows_[size_t(i)] = false;
        const std::array<std::pair<int, qint16>, 3> boxes { { { Vg::Row(Vg::txtContr0, i), row.Controller },
            { Vg::Row(Vg::txtCard0, i), row.Card }, { Vg::Row(Vg::txtCan0, i), row.Channel } } };
        for (const auto& [box, value] : boxes)
            SetText(box, SignedText(value));
        // Zeros end up as empty boxes, so they lose the filled colour; 5 stays " 5".
        for (const auto& box : boxes)
            if (C(box.first).Text == QStringLiteral(" 0"))
                SetText(box.first, QString());
    }
    for (int first : { Vg::txtContr0, Vg::txtCard0, Vg::txtCan0 }) {
        Show(Vg::Row(first, 3), false);
        C(Vg::Row(first, 3)).Enabled = false;
    }
    Show(Vg::Row(Vg::txtName0, 3), false);
    Show(Vg::chkElectro, false);
    C(Vg::chkElectro).Enabled = false;
    e.PictureType = PipePicture;
    TimeOutDefault();
    C(Vg::Label1).Caption = CP06Header;
    // During a load the raised handler is held back by isLoading_. When the user's tick led here
    // the box is already 1, so there is no second round.
    if (C(Vg::chkCP06).Value != 1)
        SetValue(Vg::chkCP06, 1);
}

void VentGateDialogLogic::ShowShlagelLayout()
{
    EquipRecord& e = plant_.tables.Equip[size_t(index_)];
    Show(Vg::chkSHLAGEL);
    Show(Vg::chkRev, false);
    NameDefault(ShlagelName);
    // This kind has no channel rows: its whole address is one network address and one position,
    // taken from Controller and Card of row 0.
    for (int row = 0; row < 4; ++row) {
        ShowRow(row, false);
        Show(Vg::Row(Vg::chkNorm0, row), false);
    }
    Show(Vg::chkElectro, false);
    C(Vg::chkElectro).Enabled = false;
    e.PictureType = PipePicture;
    // Milliseconds here, and no default.
    SetText(Vg::txtTimeOut, QString::number(e.TimeParam));
    C(Vg::Label2).Caption = QStringLiteral("мсек");
    for (int c : { Vg::Label1, Vg::Label4, Vg::chkRepair, Vg::chkCP06 })
        Show(c, false);
    Show(Vg::labAddrCP06);
    Show(Vg::txtAddrCP06);
    SetText(Vg::txtAddrCP06, QString::number(e.Chan[0].Controller));
    SetText(Vg::txtNumPosCP06, QString::number(e.Chan[0].Card));
    Show(Vg::labNumPosCP06);
    Show(Vg::txtNumPosCP06);
    // On a user's click the box is already ticked; only a load has to set it, and isLoading_ keeps
    // that from calling chkSHLAGEL_Click.
    if (isLoading_)
        SetValue(Vg::chkSHLAGEL, 1);
}

void VentGateDialogLogic::DisableControls()
{
    // Also switches off timStat, which is an entry of the same table. Callers that want the live
    // state must therefore enable the timer after this call, as CommonEnd does.
    for (int c = 0; c < Vg::Count; ++c)
        if (c != Vg::Shape1)  // a shape has no enabled state
            C(c).Enabled = false;
    for (int c : { Vg::txtTimeOut, Vg::cmdSave, Vg::cmdSensor, Vg::cmdMnemo, Vg::cmdCancel, Vg::chkRepair })
        C(c).Enabled = true;
    Show(Vg::chkRepair, false);
    Show(Vg::chkSHLAGEL);
}

// --- the load ----------------------------------------------------------------

QString VentGateDialogLogic::ControllerText(qint16 value) const
{
    // An unset controller gives an empty box. Otherwise 5 is shown as " 5" in the Modbus variant
    // and "5" in the Channels variant.
    if (value == 0)
        return {};
    return variant_ == VentGateVariant::Modbus ? SignedText(value) : QString::number(value);
}

QString VentGateDialogLogic::HexText(qint16 value) const
{
    // Register 0 is a real register, so a Modbus row shows its register and
    // mask even when 0; in a channel row a card or channel of 0 is no address.
    if (variant_ == VentGateVariant::Modbus)
        return QString::number(quint16(value), 16).toUpper();
    return value == 0 ? QString() : QString::number(value);
}

void VentGateDialogLogic::LoadRow(int row)
{
    const EquipRecord& e = plant_.tables.Equip[size_t(index_)];
    const ChanRecord& r = e.Chan[size_t(row)];
    const bool fan = e.Mode == ElementMode::Fan;
    // Records the number base of the row's text, so it must be set wherever the row is filled:
    // LoadRow writes hex for Modbus, while ShowChannelAddresses and ShowCP06Layout write decimal.
    hexRows_[size_t(row)] = variant_ == VentGateVariant::Modbus;
    // A fan's controller number is written without the leading blank in both variants.
    SetText(Vg::Row(Vg::txtContr0, row),
        fan && r.Controller != 0 ? QString::number(r.Controller) : ControllerText(r.Controller));
    SetText(Vg::Row(Vg::txtCard0, row), HexText(r.Card));
    SetText(Vg::Row(Vg::txtCan0, row), HexText(r.Channel));
}

void VentGateDialogLogic::NameDefault(const QString& name)
{
    EquipRecord& e = plant_.tables.Equip[size_t(index_)];
    // The default goes into the record and not into the box, so it has to be called before
    // txtNameEquip is filled. A name of blanks counts as empty.
    if (TrimPlanText(e.Name).isEmpty())
        e.Name = PlanFieldText(name, 32);
}

void VentGateDialogLogic::TimeOutDefault()
{
    EquipRecord& e = plant_.tables.Equip[size_t(index_)];
    // Zero and negative time-outs are replaced by 30 in the record itself, so merely opening the
    // window can change it.
    if (e.TimeParam < 1)
        e.TimeParam = 30;
    SetText(Vg::txtTimeOut, QString::number(e.TimeParam));
}

bool VentGateDialogLogic::Form_Load(int index)
{
    // The order matters: the reset must come before index_ moves to the new element, and
    // isLoading_ must be set before the first SetValue, which would otherwise act as a user's
    // choice.
    Design();
    index_ = index;
    skipSourceClick_ = false;
    hexRows_ = {};
    C(Vg::labIndx).Caption = QString::number(index);
    isLoading_ = true;
    if (!Element()) {
        // After a bad index the window stays in its designed state with no element, so Raise
        // ignores clicks. The changed callback is not called; the caller learns of it from the
        // result.
        index_ = 0;
        isLoading_ = false;
        return false;
    }
    const EquipRecord& e = plant_.tables.Equip[size_t(index_)];
    if (variant_ == VentGateVariant::Modbus)
        SetValue(Vg::cmbSource, e.DataSource < SourceEntries().size() ? e.DataSource : -1);
    switch (e.Mode) {
    case ElementMode::Flap1:
    case ElementMode::Flap:
        LoadFlap();
        break;
    case ElementMode::Tube:
        LoadPipe();
        break;
    case ElementMode::Gate:
        LoadGate();
        break;
    case ElementMode::Fan:
        LoadFan();
        break;
    default:
        // Other kinds get only their name and technical number, with the controls locked.
        CommonEnd();
        break;
    }
    if (changed)
        changed();
    return true;
}

void VentGateDialogLogic::LoadFlap()
{
    EquipRecord& e = plant_.tables.Equip[size_t(index_)];
    for (int c : { Vg::chkHiLev, Vg::txtLogCan, Vg::txtLogContr, Vg::txtLogCard, Vg::txtLogChann, Vg::optLeft,
             Vg::optRight, Vg::Shape1, Vg::chkArmContr })
        Show(c);
    if (variant_ == VentGateVariant::Channels)
        Show(Vg::cmdSensor);
    SetText(Vg::txtLogCan, QStringLiteral("влияющ.кан."));
    // Row 4 is not shown among the address rows of a flap; its address goes to the separate txtLog
    // boxes and its direction to the two options.
    const ChanRecord& influencing = e.Chan[4];
    SetText(Vg::txtLogContr, ControllerText(influencing.Controller));
    SetText(Vg::txtLogCard, HexText(influencing.Card));
    SetText(Vg::txtLogChann, HexText(influencing.Channel));
    SetValue((influencing.Flags & 0x0001) ? Vg::optRight : Vg::optLeft, 1);
    SetValue(Vg::chkHiLev, (e.Flags & Bit::HiLevel) ? 1 : 0);
    SetValue(Vg::chkArmContr, e.LocalControl != 0 ? 1 : 0);
    NameDefault(QStringLiteral("Перекидной клапан"));
    SetRowNames({ QStringLiteral("УПР.лево/верх"), QStringLiteral("УПР.право/низ"), QStringLiteral("КОНТР.лево/верх"),
        QStringLiteral("КОНТР.право/низ") });
    for (int i = 0; i < 4; ++i) {
        Show(Vg::Row(Vg::chkNorm0, i));
        // Flags of 0 means a tick, the inverse that chkNorm_Click applies when it stores the box.
        SetValue(Vg::Row(Vg::chkNorm0, i), e.Chan[size_t(i)].Flags == 0 ? 1 : 0);
        LoadRow(i);
    }
    e.PictureType = FlapPicture;
    TimeOutDefault();
    CommonEnd();
}

void VentGateDialogLogic::LoadPipe()
{
    EquipRecord& e = plant_.tables.Equip[size_t(index_)];
    Show(Vg::optLeft, false);
    Show(Vg::optRight, false);
    // The flags are tested before the picture type, so a record with the CP06 bit gets that layout
    // whatever its PictureType says. CP06 also wins over Shlagel when both are set.
    if (e.Flags & Bit::CP06) {
        ShowCP06Layout();
        CommonEnd();
        return;
    }
    if (e.Flags & Bit::Shlagel) {
        ShowShlagelLayout();
        CommonEnd();
        return;
    }
    if (e.PictureType == CodedPipePicture) {
        NameDefault(QStringLiteral("Пол.пов.тр"));
        SetText(Vg::txtNameEquip, TrimPlanText(e.Name));
        SetText(Vg::txtTechName, TrimPlanText(e.TechNum));
        TimeOutDefault();
        for (int c : { Vg::labBinDigit, Vg::txtBinDigit, Vg::UpDownNumDigit })
            Show(c);
        // A count of 0 is taken as not set yet and becomes 2 in the record, which gives four rows
        // in all.
        if (e.PosCode == 0)
            e.PosCode = 2;
        if (e.PosCode < 0 || e.PosCode > 5) {
            // More digits than rows: shown as it stands, and not saved (the
            // save says why), rather than left half-loaded for good.
            C(Vg::txtBinDigit).Text = QString::number(e.PosCode);
            isLoading_ = false;
            DisableControls();
            C(Vg::timStat).Enabled = variant_ == VentGateVariant::Channels;
            return;
        }
        SetValue(Vg::UpDownNumDigit, e.PosCode);
        // The text is set again here because SetValue returns before writing it when the value did
        // not change.
        C(Vg::txtBinDigit).Text = QString::number(e.PosCode);
        SetText(Vg::Row(Vg::txtName0, 0), QStringLiteral("УПР.ТРУБОЙ"));
        SetText(Vg::Row(Vg::txtName0, 1), QStringLiteral("КОНТР.ПУСК"));
        C(Vg::Row(Vg::txtName0, 0)).Enabled = false;
        C(Vg::Row(Vg::txtName0, 1)).Enabled = false;
        for (int c : { Vg::labNumPos, Vg::UpDownNumPos, Vg::txtNumPos })
            Show(c);
        C(Vg::UpDownNumPos).Enabled = true;
        SetValue(Vg::UpDownNumPos, e.PosInputCode);
        // Taken from the control and not from the record, so the text shows the position after
        // clamping to 0 to 31.
        C(Vg::txtNumPos).Text = QString::number(C(Vg::UpDownNumPos).Value);
        ShowDigitRows(e.PosCode);
        // The last row is the count plus one: 2 digits fill rows 0 to 3, and 5 digits fill rows 0
        // to 6.
        ShowChannelAddresses(0, e.PosCode + 1);
        // Every control stays operable: this is the one kind edited here.
        isLoading_ = false;
        return;
    }
    // Only the Channels variant has this reduced layout, with rows 0 and 2 in use. In the Modbus
    // variant such a record continues below as an ordinary pipe, which is why keepPicture is
    // needed there.
    if (e.PictureType == PipeCheckPicture && variant_ == VentGateVariant::Channels) {
        SetText(Vg::Row(Vg::txtName0, 0), QStringLiteral("УПР.ТРУБОЙ"));
        SetText(Vg::Row(Vg::txtName0, 2), QStringLiteral("КОНТР.ПОЗИЦ"));
        Show(Vg::Row(Vg::chkNorm0, 2));
        SetValue(Vg::Row(Vg::chkNorm0, 2), e.Chan[2].Flags == 0 ? 1 : 0);
        ShowRow(1, false);
        ShowRow(3, false);
        LoadRow(0);
        LoadRow(2);
        TimeOutDefault();
        SetText(Vg::txtNameEquip, TrimPlanText(e.Name));
        SetText(Vg::txtTechName, TrimPlanText(e.TechNum));
        isLoading_ = false;
        // The live state stays off for this kind.
        DisableControls();
        return;
    }
    Show(Vg::chkRev);
    // A position check of 69 keeps its picture type in both twins.
    const bool keepPicture = e.PictureType == PipeCheckPicture;
    // A clear Initial bit means a one-way pipe with three rows. A set bit means a reversible one
    // with five rows, where the target position is also chosen by the ByHand and Logic bits.
    if (!(e.Flags & Bit::Initial)) {
        Show(Vg::chkCP06);
        NameDefault(OneWayName);
        SetRowNames({ QStringLiteral("УПР.ТРУБОЙ"), QStringLiteral("КОНТР.ПУСК"), QStringLiteral("КОНТР.ПОЗИЦ") });
        ShowRow(3, false);
        Show(Vg::Row(Vg::chkNorm0, 2));
        SetValue(Vg::Row(Vg::chkNorm0, 2), e.Chan[2].Flags == 0 ? 1 : 0);
        for (int i = 0; i < 3; ++i)
            LoadRow(i);
    } else {
        // Raises chkRev_Click although a load is running; it repeats the same rows, options and
        // names and so does no harm to the record.
        SetValue(Vg::chkRev, 1);
        NameDefault(ReversibleName);
        SetRowNames({ QStringLiteral("УПР.ТРУБОЙ 1-->2"), QStringLiteral("КОНТР.ПУСК 1-->2"),
            QStringLiteral("КОНТР.ПОЗИЦИИ"), QStringLiteral("УПР.ТРУБОЙ 1<--2"), QStringLiteral("КОНТР.ПУСК 1<--2") });
        ShowRow(3, true);
        ShowRow(4, true);
        for (int c : { Vg::optInter, Vg::optBegin, Vg::optEnd })
            Show(c);
        if (e.Flags & Bit::ByHand)
            SetValue(Vg::optBegin, 1);
        else if (e.Flags & Bit::Logic)
            SetValue(Vg::optEnd, 1);
        else
            SetValue(Vg::optInter, 1);
        for (int i = 0; i < 5; ++i)
            LoadRow(i);
    }
    if (!keepPicture)
        e.PictureType = PipePicture;
    TimeOutDefault();
    CommonEnd();
}

void VentGateDialogLogic::LoadGate()
{
    EquipRecord& e = plant_.tables.Equip[size_t(index_)];
    for (int c : { Vg::chkHiLev, Vg::chkCP06, Vg::chkLogic, Vg::chkArmContr, Vg::chkRepresentative, Vg::chkNoSwOff,
             Vg::chkNoClosed, Vg::cmdSensor })
        Show(c);
    Show(Vg::optLeft, false);
    Show(Vg::optRight, false);
    // The setting is read through GateView, the same accessor that the chkNoSwOff handler writes
    // through.
    SetValue(Vg::chkNoSwOff, GateView(e).KeptOpenOnRouteFailure() != 0 ? 1 : 0);
    SetValue(Vg::chkHiLev, (e.Flags & Bit::HiLevel) ? 1 : 0);
    SetValue(Vg::chkRepresentative, (e.Flags & Bit::Representative) ? 1 : 0);
    SetValue(Vg::chkArmContr, e.LocalControl != 0 ? 1 : 0);
    SetValue(Vg::chkNoClosed, e.Chan[7].Channel >= 1 ? 1 : 0);
    if (e.Flags & Bit::Initial) {
        // Ticking raises chkBegGate_Click, which already shows and sets chkArmGate from the same
        // bit; the next two lines confirm that state.
        SetValue(Vg::chkBegGate, 1);
        Show(Vg::chkArmGate);
        SetValue(Vg::chkArmGate, (e.Flags & Bit::ByHand) ? 1 : 0);
    } else {
        SetValue(Vg::chkBegGate, 0);
        SetValue(Vg::chkArmGate, 0);
    }
    Show(Vg::chkBegGate);
    SetValue(Vg::chkLogic, (e.Flags & Bit::Logic) ? 1 : 0);
    if (e.Flags & Bit::CP06) {
        SetValue(Vg::chkCP06, 1);
        C(Vg::Label1).Caption = CP06Header;
        C(Vg::chkElectro).Enabled = true;
        Show(Vg::chkElectro);
        SetValue(Vg::chkElectro, (e.Flags & Bit::Electro) ? 1 : 0);
    } else {
        SetValue(Vg::chkCP06, 0);
        C(Vg::chkElectro).Enabled = false;
        Show(Vg::chkElectro, false);
    }
    NameDefault(QStringLiteral("Задвижка"));
    SetRowNames({ QStringLiteral("УПР.ЗАКР"), QStringLiteral("УПР.ОТКР"), QStringLiteral("КОНТР.ЗАКР"),
        QStringLiteral("КОНТР.ОТКР") });
    for (int i = 0; i < 4; ++i) {
        Show(Vg::Row(Vg::chkNorm0, i));
        LoadRow(i);
        SetValue(Vg::Row(Vg::chkNorm0, i), e.Chan[size_t(i)].Flags == 0 ? 1 : 0);
    }
    e.PictureType = GatePicture;
    TimeOutDefault();
    // The number goes into its box before the tick, whose handler then reveals the label and the
    // box. A gate of no system leaves chkSys untouched.
    if (e.GateSystem > 0) {
        SetText(Vg::txtSys, QString::number(e.GateSystem));
        Show(Vg::labSys);
        Show(Vg::txtSys);
        SetValue(Vg::chkSys, 1);
    }
    Show(Vg::chkSys);
    CommonEnd();
}

void VentGateDialogLogic::LoadFan()
{
    EquipRecord& e = plant_.tables.Equip[size_t(index_)];
    Show(Vg::Row(Vg::chkNorm0, 0));
    C(Vg::Label4).Caption = QStringLiteral("снять фазу при авар?");
    // For a fan the first norm box is reused with another caption and the direct sense: ticked
    // when the bit is set.
    SetValue(Vg::Row(Vg::chkNorm0, 0), (e.Chan[0].Flags & Bit::FanPhaseOff) ? 1 : 0);
    Show(Vg::cmdSensor);
    Show(Vg::chkArmContr);
    C(Vg::chkArmContr).Caption = QStringLiteral("не выкл.при авт.стопе?");
    SetValue(Vg::chkArmContr, e.LocalControl != 0 ? 1 : 0);
    NameDefault(QStringLiteral("Вентилятор АС"));
    SetRowNames({ QStringLiteral("УПРАВЛ."), QStringLiteral("КОНТРОЛЬ") });
    SetValue(Vg::chkOffRoute, (e.Flags & Bit::Initial) ? 1 : 0);
    Show(Vg::chkOffRoute);
    LoadRow(0);
    LoadRow(1);
    // Unlike the other kinds, a fan may have a time-out of 0, so it is shown as stored and no
    // default is applied.
    SetText(Vg::txtTimeOut, QString::number(e.TimeParam));
    for (int row : { 2, 3 })
        for (int first : { Vg::txtContr0, Vg::txtCard0, Vg::txtCan0 })
            C(Vg::Row(first, row)).Enabled = false;
    CommonEnd();
}

void VentGateDialogLogic::CommonEnd()
{
    const EquipRecord& e = plant_.tables.Equip[size_t(index_)];
    for (int row = 0; row < 5; ++row)
        C(Vg::Row(Vg::txtName0, row)).Enabled = false;
    // Runs after the loader's NameDefault, so a default name put into the record appears in the
    // box at once.
    SetText(Vg::txtNameEquip, TrimPlanText(e.Name));
    SetText(Vg::txtTechName, TrimPlanText(e.TechNum));
    isLoading_ = false;
    DisableControls();
    // Must follow DisableControls, which has just turned the timer off along with everything else.
    C(Vg::timStat).Enabled = variant_ == VentGateVariant::Channels;
}

// --- live state --------------------------------------------------------------

void VentGateDialogLogic::timStat_Timer()
{
    if (!Element() || variant_ != VentGateVariant::Channels)
        return;
    // Reads the element's live inputs afresh on each tick and touches only the captions and
    // colours of the four state labels, never the record.
    const EquipStateRecord& st = plant_.tables.EquipState[size_t(index_)];
    for (int k = 0; k < 4; ++k) {
        VentGateControl& label = C(Vg::labStat0 + k);
        // An input counts as on only when it is exactly 1; any other value is shown as off.
        const bool on = st.InBits[size_t(k)] == 1;
        label.Caption = on ? QStringLiteral("ВКЛ") : QStringLiteral("ВЫКЛ");
        label.BackColor = on ? StateOnColor : StateOffColor;
    }
    if (changed)
        changed();
}

}  // namespace granary
