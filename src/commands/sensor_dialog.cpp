/*
 * Edits the sensors of one plan element, one slot at a time. copy_ and times_ hold the selected
 * slot's record and delays; an edit goes through SetText or SetChecked into them and then into the
 * plant's sensor table, and some edits are saved at once. Open has to run first: Form_Load raises
 * loadingGuard_ and Option1_Click lowers it once a slot is on show. Filling the boxes passes
 * through the same setters as typing does, so three more guards, for layout, repair and message
 * text, keep the program's own changes from being taken for the operator's.
 */
#include "commands/sensor_dialog.h"

#include "alarms/daily_log.h"
#include "alarms/route_archive.h"
#include "interlocks/sensor_reactions.h"
#include "interlocks/start_permission.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/text_trim.h"
#include "util/vb.h"
#include "util/vb_color.h"

#include <QRegularExpression>
#include <algorithm>

namespace granary {

namespace {

constexpr int NameLength = 16;
constexpr int TextLength = 8;

// The number rule of the boxes: a number in the system's format, rounded to a
// whole number with halves to even; nothing for any other text.
std::optional<qint16> WholeInt16(const QString& text)
{
    const std::optional<double> n = ParseNumber(text);
    return n ? CInt(*n) : std::nullopt;
}

// A register or mask: up to four hexadecimal digits, stored as the 16-bit pattern.
std::optional<qint16> Hex16(const QString& text)
{
    // The pattern is stricter than toUShort, which would also take a prefix such as 0x. FFFF is
    // stored as -1.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{1,4}$"));
    if (!hex.match(text).hasMatch())
        return std::nullopt;
    return static_cast<qint16>(text.toUShort(nullptr, 16));
}

QString HexText(qint16 v)
{
    return QString::number(static_cast<quint16>(v), 16).toUpper();
}

QString DecimalOrEmpty(qint16 v)
{
    return v == 0 ? QString() : QString::number(v);
}

void Show(SensorControl& c, bool visible)
{
    c.Visible = visible;
}

template <typename... C> void ShowAll(bool visible, C&... controls)
{
    (Show(controls, visible), ...);
}

}  // namespace

// The position in the list is the sensor's kind, 0 to 5, as cmbType_Click takes it; reordering the
// texts would change what stored kinds mean.
QStringList SensorKindTexts()
{
    return { QStringLiteral("НЕ УСТАНОВЛЕН"), QStringLiteral("БИНАРНЫЙ"), QStringLiteral("КОМБ. БИНАРНЫЙ 2"),
        QStringLiteral("КОМБ. БИНАРНЫЙ 3"), QStringLiteral("БИНАРНЫЙ,ИЗМ. ПЕРИОДА"), QStringLiteral("АНАЛОГОВЫЙ") };
}

// The position is the record's Source. ShowAddressRow and HexAddress treat 2 and 3 as registers,
// with hexadecimal addresses for kinds 1 to 4.
QStringList SensorSourceTexts()
{
    return { QStringLiteral("каналы BLM64"), QStringLiteral("каналы ТК"), QStringLiteral("регистры МodbusRTU-TK/КВВДС"),
        QStringLiteral("регистры МodbusRTU-стандарт") };
}

SensorDialogLogic::SensorDialogLogic(PlantContext& plant, SensorDialogExchange& exchange, int equip)
    : plant_(plant)
    , exchange_(exchange)
    , equip_(equip)
{
    if (const SensorRecord* s = plant_.tables.Sensors.At(equip_, 0))
        copy_ = *s;
    if (const SensorTimeRecord* t = plant_.tables.Sensors.TimeAt(equip_, 0))
        times_ = *t;
}

// The order matters: Option1_Click begins by storing the copies into the current slot, and
// Form_Load has just made them slot 0's own, name box included.
void SensorDialogLogic::Open()
{
    Form_Load();
    Option1_Click(0);
}

// Leaves loadingGuard_ raised, so until Option1_Click completes, text changes the boxes but not
// the record, and nothing is saved.
void SensorDialogLogic::Form_Load()
{
    const SensorTable& sensors = plant_.tables.Sensors;
    loadingGuard_ = true;
    Show(view_.cmdSave, false);
    if (IsEquipIndex(plant_.tables, equip_))
        view_.Caption = Trim(plant_.tables.Equip[size_t(equip_)].Name) + SensorCaptionSuffix;
    count_ = 0;
    for (int i = 0; i < SensorSlots; ++i) {
        const SensorRecord* s = sensors.At(equip_, i);
        if (s && s->Kind != 0) {
            view_.SlotColor[size_t(i)] = SensorSlotConfigured;
            ++count_;
        }
    }
    slot_ = 0;
    view_.SlotSelected = 0;
    view_.lblNumSens.Text = SensorCountPrefix + QString::number(count_);
    if (const SensorRecord* s = sensors.At(equip_, 0))
        copy_ = *s;
    if (const SensorTimeRecord* t = sensors.TimeAt(equip_, 0))
        times_ = *t;
    cmbType_Click(copy_.Kind);
    // Option1_Click takes the name from this box when it stores the slot, so an unfilled box would
    // blank slot 0's name.
    PutText(SensorBox::Name, 0, copy_.Name);
    view_.labIndex.Text = QString::number(equip_);
    if (plant_.settings.WorkMode) {
        for (SensorControl* c : { &view_.cmdDebug_Put, &view_.cmdDebug1 }) {
            c->Visible = false;
            c->Enabled = false;
        }
    } else {
        view_.cmdDebug_Put.Text = kind_ == 2 || kind_ == 3 ? SensorStateCaption : SensorTripCaption;
    }
    view_.SourceIndex = copy_.Kind != 0 ? copy_.Source : -1;
}

// Leaves the current slot and shows another. The old slot's copies are stored while slot_ still
// points to it; moving slot_ first would write them over the new slot. A slot that doesn't exist
// is refused before anything changes.
void SensorDialogLogic::Option1_Click(int slot)
{
    if (slot < 0 || slot >= SensorSlots || !plant_.tables.Sensors.At(equip_, slot))
        return;
    loadingGuard_ = true;
    Show(view_.labSend, false);
    exchange_.txtChatter.Enabled = false;
    exchange_.txtNooperation.Enabled = false;
    copy_.Name = view_.txtName.Text.leftJustified(NameLength, QLatin1Char(' '), true);
    StoreCopy();
    StoreTimes();

    slot_ = slot;
    view_.SlotSelected = slot;
    copy_ = *plant_.tables.Sensors.At(equip_, slot);
    times_ = *plant_.tables.Sensors.TimeAt(equip_, slot);
    kind_ = copy_.Kind;
    // The layout comes before the boxes are filled, since it unticks a binary sensor's boxes and
    // resets a combined sensor to state 0.
    cmbType_Click(kind_);
    if (plant_.settings.WorkMode) {
        view_.cmdDebug_Put.Visible = false;
        view_.cmdDebug_Put.Enabled = false;
    }
    PutText(SensorBox::Name, 0, copy_.Name);
    FillByKind();
    if (kind_ >= 1 && kind_ <= 5) {
        // A combined sensor stands at state 0 by now, so word 0 is the right one. A PutCheck that
        // changes its box also writes the bit back to that word, which already has the same value.
        const qint16 f = copy_.Flags[0];
        PutCheck(SensorCheck::Off, f & SensorAction::SwitchOff);
        PutCheck(SensorCheck::Bell, f & SensorAction::Bell);
        PutCheck(SensorCheck::Send, f & SensorAction::Message);
        PutCheck(SensorCheck::Latency, f & SensorFlag::IgnoreAtStart);
        PutCheck(SensorCheck::BeginStop, f & SensorAction::CloseBeginGate);
        PutText(SensorBox::Send, 0, copy_.Texts[0]);
    }
    loadingGuard_ = false;
}

// Writes the kind to the table in memory without saving it. count_ moves only when a slot goes
// between kind 0 and another kind: with three sensors, 1 to 0 leaves two and 1 to 2 leaves three.
// The comparison needs the old kind, so it comes before the store.
void SensorDialogLogic::cmbType_Click(int kind)
{
    SensorRecord* stored = plant_.tables.Sensors.At(equip_, slot_);
    if (stored == nullptr || kind < 0 || kind > 5)
        return;
    if (stored->Kind == 0 && kind > 0)
        ++count_;
    else if (stored->Kind != 0 && kind == 0 && count_ > 0)
        --count_;
    // Under this guard the layout may untick boxes and load state 0 without changing flags or
    // delays in the record.
    layoutGuard_ = true;
    kind_ = kind;
    view_.KindIndex = kind;
    stored->Kind = static_cast<quint8>(kind);
    copy_ = *stored;
    view_.lblNumSens.Text = SensorCountPrefix + QString::number(count_);
    ApplyLayout(kind);
    layoutGuard_ = false;
}

// Decides which controls a kind shows. Several lines act only for certain kinds and otherwise
// leave a control as the previous kind left it, such as the state captions for kinds 4 and 5.
// FillByKind adjusts some of them afterwards.
void SensorDialogLogic::ApplyLayout(int kind)
{
    SensorDialogView& v = view_;
    const bool demo = !plant_.settings.WorkMode;
    const bool none = kind == 0;
    const bool combined = kind == 2 || kind == 3;
    ShowAll(kind == 4, v.txtFlPeriod, v.labFlPer);
    if (kind != 1)
        ShowAll(kind == 4, v.labChatter, v.labNooper, v.txtChatter, v.txtNooperation);
    if (kind <= 3) {
        ShowAll(!none, v.labCapStat, v.labStat[0]);
        Show(v.labStat[1], combined);
        Show(v.labStat[2], kind == 3);
    }
    ShowAll(combined, v.Label4[0], v.Label4[1], v.lbNum[0], v.lbNum[1], v.txtNumStat);
    ShowAll(kind == 3, v.Label4[2], v.lbNum[2]);
    ShowAll(!none, v.Label3, v.txtSend, v.lblContr, v.lblCard, v.lblCan);
    ShowAll(!none, v.chkOff, v.chkBell, v.chkSend, v.chkBeginStop);
    Show(v.chkNorma, kind == 1);
    if (kind != 5)
        Show(v.chkLatency, !none);
    if (kind <= 3)
        Show(v.txtDelay, !none);
    ShowAll(!none, v.txtContr[0], v.txtCard[0], v.txtCan[0]);
    ShowAll(combined, v.txtContr[1], v.txtCard[1], v.txtCan[1]);
    ShowAll(kind == 3, v.txtContr[2], v.txtCard[2], v.txtCan[2]);
    if (kind == 4) {
        // SetChecked handles the repair box before it looks at layoutGuard_, so this needs a guard
        // of its own; otherwise showing a stored mark would log and archive the repair again.
        repairGuard_ = true;
        Show(v.chkRepair, true);
        PutCheck(SensorCheck::Repair, copy_.Flags[0] & SensorFlag::Repair);
        repairGuard_ = false;
    }
    switch (kind) {
    case 0:
        ShowAll(false, v.cmdDebug_Put, v.cmdDebug1);
        break;
    case 1:
        if (demo) {
            v.cmdDebug_Put = { true, true, SensorTripCaption };
            Show(v.cmdDebug1, true);
        }
        for (SensorCheck c :
            { SensorCheck::Off, SensorCheck::Bell, SensorCheck::Send, SensorCheck::Norma, SensorCheck::Latency })
            PutCheck(c, false);
        break;
    case 2:
    case 3:
        if (demo) {
            v.cmdDebug_Put.Visible = true;
            v.cmdDebug_Put.Text = SensorStateCaption;
            if (kind == 3)
                v.cmdDebug_Put.Enabled = true;
            Show(v.cmdDebug1, false);
        }
        break;
    case 4:
        v.cmdDebug_Put.Visible = true;
        v.cmdDebug_Put.Enabled = false;
        Show(v.cmdDebug1, true);
        break;
    default:
        break;
    }
    if (combined) {
        // Two inputs give states 0 to 3, three give 0 to 7.
        v.StateMax = kind == 2 ? 3 : 7;
        UpDown1_Change(0);
    }
    // The delay box's heading goes with the box.
    Show(v.Label5, v.txtDelay.Visible);
}

// Fills the boxes for the slot just loaded. It runs under loadingGuard_, so text set here reaches
// the boxes only; blanking the address rows of kind 0, for instance, leaves the stored addresses
// alone.
void SensorDialogLogic::FillByKind()
{
    SensorDialogView& v = view_;
    const qint16 f = copy_.Flags[0];
    const auto repairBox = [this](qint16 flags) {
        repairGuard_ = true;
        Show(view_.chkRepair, true);
        PutCheck(SensorCheck::Repair, flags & SensorFlag::Repair);
        repairGuard_ = false;
    };
    // Only a binary sensor has a start trip delay; its box refuses other kinds.
    if (kind_ != 1)
        ShowAll(false, v.labBegDelay, v.txtBegDelay);
    switch (kind_) {
    case 0:
        ShowAll(false, v.txtFlPeriod, v.labFlPer, v.chkRepair, v.Label5, v.Label4[0], v.Label4[1], v.Label4[2],
            v.chkLatency, v.labCapStat, v.labStat[0], v.labStat[1], v.labStat[2], v.labChatter, v.labNooper,
            v.txtChatter, v.txtNooperation);
        PutText(SensorBox::Delay, 0, QStringLiteral("0"));
        PutCheck(SensorCheck::BeginStop, false);
        for (int row = 0; row < 3; ++row)
            for (SensorBox b : { SensorBox::Contr, SensorBox::Card, SensorBox::Can })
                PutText(b, row, QString());
        return;
    case 1:
        ShowAll(false, v.txtFlPeriod, v.labFlPer, v.labChatter, v.labNooper, v.txtChatter, v.txtNooperation,
            v.labStat[1], v.labStat[2], v.Label4[0], v.Label4[1], v.Label4[2]);
        ShowAll(true, v.labCapStat, v.labStat[0], v.Label5, v.txtDelay, v.chkLatency);
        repairBox(f);
        PutText(SensorBox::Delay, 0, QString::number(times_.Delays[0]));
        ShowAddressRow(0);
        PutCheck(SensorCheck::Norma, f & SensorFlag::NormLow);
        ShowStartDelay();
        return;
    case 2:
    case 3:
        ShowAll(false, v.txtFlPeriod, v.labFlPer, v.labChatter, v.labNooper, v.txtChatter, v.txtNooperation);
        ShowAll(true, v.labCapStat, v.labStat[0], v.labStat[1], v.Label4[0], v.Label4[1]);
        ShowAll(kind_ == 3, v.labStat[2], v.Label4[2]);
        Show(v.Label5, true);
        repairBox(f);
        for (int row = 0; row < kind_; ++row)
            ShowAddressRow(row);
        v.txtNumStat.Text = QStringLiteral("0");
        v.StateValue = 0;
        return;
    case 4:
        // In work mode kind 4 brings back the button that Option1_Click has just hidden, now with
        // the write caption and still disabled.
        if (plant_.settings.WorkMode)
            v.cmdDebug_Put.Text = SensorWriteCaption;
        ShowAll(true, v.txtFlPeriod, v.labFlPer, v.cmdDebug_Put, v.cmdDebug1, v.Label5, v.txtDelay);
        repairBox(f);
        PutText(SensorBox::Delay, 0, QString::number(times_.Delays[0]));
        v.cmdSave.Visible = false;
        v.cmdSave.Enabled = false;
        ShowAll(false, v.Label4[0], v.Label4[1], v.Label4[2]);
        ShowAddressRow(0);
        exchange_.txtChatter.BackColor = VbWhite;
        exchange_.txtNooperation.BackColor = VbWhite;
        exchange_.txtChatter.Text = QString::number(copy_.ChatterTime);
        exchange_.txtNooperation.Text = QString::number(copy_.NoOperationTime);
        return;
    case 5:
        ShowAll(false, v.txtFlPeriod, v.labFlPer, v.Label4[0], v.Label4[1], v.Label4[2]);
        Show(v.Label5, v.txtDelay.Visible);
        ShowAddressRow(0);
        return;
    default:
        return;
    }
}

// Shows one address in the form SetText will parse it in: hexadecimal register and mask for
// sources 2 and 3, so register 16 shows as 10, and decimal for source 0. Kind 5 is decimal
// whatever the source, which matches HexAddress. For kinds 1 to 3 the row is emptied first and
// stays empty with source 1, which no branch fills.
void SensorDialogLogic::ShowAddressRow(int row)
{
    const ChanRecord& a = copy_.Addr[size_t(row)];
    const int source = copy_.Source;
    const bool registers = source == 2 || source == 3;
    const auto put = [this, row](const QString& c, const QString& k, const QString& n) {
        PutText(SensorBox::Contr, row, c);
        PutText(SensorBox::Card, row, k);
        PutText(SensorBox::Can, row, n);
    };
    const auto decimal
        = [&] { put(QString::number(a.Controller), QString::number(a.Card), QString::number(a.Channel)); };
    switch (kind_) {
    case 1:
        put({}, {}, {});
        if (source == 0) {
            view_.lblCard.Text = QStringLiteral("плата");
            view_.lblCan.Text = QStringLiteral("канал");
            put(DecimalOrEmpty(a.Controller), DecimalOrEmpty(a.Card), DecimalOrEmpty(a.Channel));
        } else if (registers) {
            view_.lblCard.Text = QStringLiteral("регистр,hex");
            view_.lblCan.Text = QStringLiteral("маска,hex");
            put(a.Controller == 0 ? QString() : HexText(a.Controller), HexText(a.Card), HexText(a.Channel));
        }
        return;
    case 2:
    case 3:
        put({}, {}, {});
        if (source == 0)
            decimal();
        else if (registers)
            put(QString::number(a.Controller), HexText(a.Card), HexText(a.Channel));
        return;
    case 4:
        if (source == 0)
            decimal();
        else if (registers)
            put(QString::number(a.Controller), HexText(a.Card), HexText(a.Channel));
        return;
    case 5:
        decimal();
        return;
    default:
        return;
    }
}

// The start delay is offered only when the sensor is ignored at start and the element has the
// rotary airlock picture. Otherwise the stored delay stays in the record, just hidden.
void SensorDialogLogic::ShowStartDelay()
{
    const bool ignore = copy_.Flags[0] & SensorFlag::IgnoreAtStart;
    PutCheck(SensorCheck::Latency, ignore);
    const bool airlock = ignore && IsEquipIndex(plant_.tables, equip_)
        && plant_.tables.Equip[size_t(equip_)].PictureType == RotaryAirlockPicture;
    ShowAll(airlock, view_.labBegDelay, view_.txtBegDelay);
    if (airlock)
        PutText(SensorBox::BegDelay, 0, QString::number(copy_.StartDelay));
}

// Moves to one state of a combined sensor and shows that state's message, flags and delay; other
// kinds are held at state 0. StateValue is set before the boxes because SetChecked and SetText
// store to the state StateIndex reports, and an old value there would put this state's settings
// into the previous one.
void SensorDialogLogic::UpDown1_Change(int state)
{
    const int s = kind_ == 2 || kind_ == 3 ? std::clamp(state, 0, view_.StateMax) : 0;
    view_.StateValue = s;
    view_.txtNumStat.Text = QString::number(s);
    if (kind_ == 2) {
        view_.Label4[0].Text = QString::number((s >> 1) & 1);
        view_.Label4[1].Text = QString::number(s & 1);
    } else if (kind_ == 3) {
        // The digits are the state in binary, highest bit first: state 5 shows 1, 0, 1.
        view_.Label4[0].Text = QString::number((s >> 2) & 1);
        view_.Label4[1].Text = QString::number((s >> 1) & 1);
        view_.Label4[2].Text = QString::number(s & 1);
    }
    // The state's own message is shown, not stored back into it.
    textGuard_ = true;
    PutText(SensorBox::Send, 0, copy_.Texts[size_t(s)]);
    // Lowered here too: PutText does nothing when the box already has this text, and a guard left
    // up would swallow the operator's next edit.
    textGuard_ = false;
    const qint16 f = copy_.Flags[size_t(s)];
    PutCheck(SensorCheck::Off, f & SensorAction::SwitchOff);
    PutCheck(SensorCheck::Bell, f & SensorAction::Bell);
    PutCheck(SensorCheck::Send, f & SensorAction::Message);
    PutCheck(SensorCheck::Latency, f & SensorFlag::IgnoreAtStart);
    PutCheck(SensorCheck::BeginStop, f & SensorAction::CloseBeginGate);
    PutText(SensorBox::Delay, 0, QString::number(times_.Delays[size_t(s)]));
    repairGuard_ = true;
    PutCheck(SensorCheck::Repair, copy_.Flags[size_t(s)] & SensorFlag::Repair);
    repairGuard_ = false;
}

void SensorDialogLogic::Form_Deactivate()
{
    exchange_.SensorEditReload = false;
}

void SensorDialogLogic::Form_Unload()
{
    exchange_.SensorStatPeriod = 0;
}

int SensorDialogLogic::StateIndex() const
{
    return kind_ == 2 || kind_ == 3 ? view_.StateValue : 0;
}

// Must agree with ShowAddressRow: a register shown as 10 in hexadecimal means 16, and read as
// decimal it would be stored as 10.
bool SensorDialogLogic::HexAddress() const
{
    return (copy_.Source == 2 || copy_.Source == 3) && kind_ >= 1 && kind_ <= 4;
}

void SensorDialogLogic::StoreCopy()
{
    SensorRecord* stored = plant_.tables.Sensors.At(equip_, slot_);
    if (stored == nullptr)
        return;
    // The controller times reach the table only through the controller's
    // answers; a copy taken before an answer must not write the old times back.
    copy_.ChatterTime = stored->ChatterTime;
    copy_.NoOperationTime = stored->NoOperationTime;
    *stored = copy_;
}

void SensorDialogLogic::StoreTimes()
{
    if (SensorTimeRecord* stored = plant_.tables.Sensors.TimeAt(equip_, slot_))
        *stored = times_;
}

// While a slot is loading, saves are held back. The save works from the table, not from the
// copies, so callers run StoreCopy or StoreTimes first.
void SensorDialogLogic::SaveSensorRecords()
{
    if (loadingGuard_)
        return;
    SaveEquipSensors(plant_.tables.Sensors, equip_);
}

SensorControl& SensorDialogLogic::Box(SensorBox box, int row)
{
    const size_t r = size_t(std::clamp(row, 0, 2));
    switch (box) {
    case SensorBox::Name:
        return view_.txtName;
    case SensorBox::Contr:
        return view_.txtContr[r];
    case SensorBox::Card:
        return view_.txtCard[r];
    case SensorBox::Can:
        return view_.txtCan[r];
    case SensorBox::Send:
        return view_.txtSend;
    case SensorBox::Delay:
        return view_.txtDelay;
    case SensorBox::BegDelay:
        return view_.txtBegDelay;
    }
    return view_.txtName;
}

SensorControl& SensorDialogLogic::Check(SensorCheck box)
{
    switch (box) {
    case SensorCheck::Off:
        return view_.chkOff;
    case SensorCheck::Bell:
        return view_.chkBell;
    case SensorCheck::Send:
        return view_.chkSend;
    case SensorCheck::Norma:
        return view_.chkNorma;
    case SensorCheck::Latency:
        return view_.chkLatency;
    case SensorCheck::BeginStop:
        return view_.chkBeginStop;
    case SensorCheck::Repair:
        return view_.chkRepair;
    }
    return view_.chkOff;
}

// Acts as a change event does: SetText runs only when the text differs, so refilling a box with
// its own text stores and saves nothing.
void SensorDialogLogic::PutText(SensorBox box, int row, const QString& text)
{
    if (Box(box, row).Text != text)
        SetText(box, row, text);
}

void SensorDialogLogic::PutCheck(SensorCheck box, bool checked)
{
    if (Check(box).Checked != checked)
        SetChecked(box, checked);
}

// Takes typed text as well as the program's. The box shows what was given even when it can't be
// parsed; the record then keeps its last good number. Names, addresses and messages go to the
// table in memory, while the two delays are also saved at once.
void SensorDialogLogic::SetText(SensorBox box, int row, const QString& text)
{
    if (row < 0 || row > 2)
        return;
    Box(box, row).Text = text;
    if (loadingGuard_)
        return;
    ChanRecord& a = copy_.Addr[size_t(row)];
    switch (box) {
    case SensorBox::Name:
        copy_.Name = text.leftJustified(NameLength, QLatin1Char(' '), true);
        StoreCopy();
        return;
    case SensorBox::Contr:
        if (const std::optional<qint16> v = WholeInt16(text)) {
            a.Controller = *v;
            StoreCopy();
        }
        return;
    case SensorBox::Card:
    case SensorBox::Can:
        if (const std::optional<qint16> v = HexAddress() ? Hex16(text) : WholeInt16(text)) {
            (box == SensorBox::Card ? a.Card : a.Channel) = *v;
            StoreCopy();
        }
        return;
    case SensorBox::Send:
        if (textGuard_) {
            textGuard_ = false;
            return;
        }
        copy_.Texts[size_t(StateIndex())] = text.leftJustified(TextLength, QLatin1Char(' '), true);
        StoreCopy();
        return;
    case SensorBox::Delay:
        if (layoutGuard_)
            return;
        if (const std::optional<qint16> v = WholeInt16(text)) {
            times_.Delays[size_t(StateIndex())] = *v;
            StoreTimes();
            SaveSensorRecords();
        }
        return;
    case SensorBox::BegDelay:
        if (layoutGuard_ || kind_ != 1)
            return;
        if (const std::optional<qint16> v = WholeInt16(text)) {
            copy_.StartDelay = *v;
            StoreCopy();
            SaveSensorRecords();
        }
        return;
    }
}

// Changes copy_ only; the caller has to store it. Here element is the index of a state's flag
// word, not a plan element.
void SensorDialogLogic::SetFlag(int element, qint16 bit, bool on)
{
    qint16& f = copy_.Flags[size_t(element)];
    f = static_cast<qint16>(on ? (f | bit) : (f & ~bit));
}

// Unlike SetText, this doesn't look at loadingGuard_: while a slot loads, ticks still reach the
// table and only the save is held back. Off, Bell and Norma are saved at once; Send, Latency and
// BeginStop wait in the table for a later save.
void SensorDialogLogic::SetChecked(SensorCheck box, bool checked)
{
    Check(box).Checked = checked;
    if (box == SensorCheck::Repair) {
        if (!repairGuard_)
            MarkRepair(checked);
        return;
    }
    if (layoutGuard_)
        return;
    qint16 bit = 0;
    bool save = false;
    switch (box) {
    case SensorCheck::Off:
        bit = SensorAction::SwitchOff;
        save = true;
        break;
    case SensorCheck::Bell:
        bit = SensorAction::Bell;
        save = true;
        break;
    case SensorCheck::Send:
        bit = SensorAction::Message;
        break;
    case SensorCheck::Norma:
        bit = SensorFlag::NormLow;
        save = true;
        break;
    case SensorCheck::Latency:
        bit = SensorFlag::IgnoreAtStart;
        break;
    case SensorCheck::BeginStop:
        bit = SensorAction::CloseBeginGate;
        break;
    case SensorCheck::Repair:
        return;
    }
    // Norma is shown for binary sensors alone, which use flag word 0.
    SetFlag(box == SensorCheck::Norma ? 0 : StateIndex(), bit, checked);
    StoreCopy();
    if (save)
        SaveSensorRecords();
}

int SensorDialogLogic::RepairWords() const
{
    // A combined sensor marks repair per state, so every state word counts.
    int n = 0;
    for (int i = 0; i < SensorSlots; ++i) {
        const SensorRecord* s = plant_.tables.Sensors.At(equip_, i);
        if (s == nullptr)
            continue;
        // Kind 2 has 4 states and kind 3 has 8; a kind 2 sensor with states 1 and 3 marked counts
        // as 2.
        const int words = s->Kind == 2 ? 4 : s->Kind == 3 ? 8 : 1;
        for (int w = 0; w < words; ++w)
            if (s->Flags[size_t(w)] & SensorFlag::Repair)
                ++n;
    }
    return n;
}

// Puts the sensor, or one state of a combined one, into repair or takes it out: log line, archive
// line, flag, marker on the element, then store and save. RepairWords counts what the table holds,
// and copy_ is stored only at the end, so both counts below are of the marks before this change.
// Storing earlier would keep the marker from appearing at the first mark.
void SensorDialogLogic::MarkRepair(bool checked)
{
    if (!IsEquipIndex(plant_.tables, equip_))
        return;
    const QString element = Trim(plant_.tables.Equip[size_t(equip_)].Name);
    const QString sensor = Trim(copy_.Name);
    const QString quoted = QLatin1Char('"') + sensor + QLatin1Char('"');
    const int e = StateIndex();
    if (checked) {
        WriteLogLine(plant_, element + QStringLiteral(" - ПОСТАВЛЕН В РЕМОНТ ДАТЧИК - ") + quoted, 1);
        ArchSensorRepair(plant_.settings, plant_.clock, plant_.tables.Operator.Name, 0, element, sensor);
        SetFlag(e, SensorFlag::Repair, true);
        // No mark before this one, so the marker has to appear; ShowRepairMarker may be unset.
        if (RepairWords() < 1 && ShowRepairMarker)
            ShowRepairMarker(equip_);
    } else {
        WriteLogLine(plant_, element + QStringLiteral(" - СНЯТ С РЕМОНТА ДАТЧИК - ") + quoted, 1);
        ArchSensorRepair(plant_.settings, plant_.clock, plant_.tables.Operator.Name, 1, element, sensor);
        SetFlag(e, SensorFlag::Repair, false);
        // The mark being removed is still counted: with two marks the count is 2 and the marker
        // stays, with one it is 1 and the marker goes.
        if (RepairWords() < 2) {
            if (ElementDisplayRecord* d = plant_.mimic.Element(equip_))
                d->RepairMarker = RepairMarkerRecord {};
        }
    }
    StoreCopy();
    SaveSensorRecords();
}

}  // namespace granary
