// The machine dialog's reactions to the operator: the option boxes and
// buttons, the channel rows, the weigher gate and barcode reader, the data
// source, the name box and the password-guarded delay boxes; and the controls
// the dialog sets itself, which raise the same handlers.
#include "commands/machine_dialog.h"

#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "model/equip_kinds.h"
#include "model/tables.h"
#include "plant/machine_view.h"
#include "plant/plant_context.h"
#include "util/dialog_service.h"
#include "util/vb.h"

#include <array>
#include <limits>
#include <optional>
#include <span>

namespace granary {

namespace {

// Bit 0 of SubKind tells the two kinds apart: set for Mill, clear for Elev. The handlers change
// this bit alone, so a SubKind of 5 becomes 4 when Elev is chosen.
constexpr quint8 MillBit = 0x1;
// The lowest 32-bit integer has just the top bit set. It is put in with OR and taken out with AND
// NOT, so the other bits of RepairMark survive a click on the repair box.
constexpr qint32 RepairBit = std::numeric_limits<qint32>::min();
// Rows run from 0 to 3, and the same number indexes view_.rows, the record's Chan and the bits of
// workMask_.
constexpr int Rows = 4;

}  // namespace

// Controls set by the dialog

MachineControl& MachineDialogLogic::Check(MachineCheck box)
{
    MachineDialogView& v = view_;
    switch (box) {
    case MachineCheck::Bell: return v.chkBell;
    case MachineCheck::General: return v.chkGeneral;
    case MachineCheck::Repair: return v.chkRepair;
    case MachineCheck::Debl: return v.chkDebl;
    case MachineCheck::NoSwOff: return v.chkNoSwOff;
    case MachineCheck::Reverce: return v.chkReverce;
    case MachineCheck::BegTransp: return v.chkBegTransp;
    case MachineCheck::ArmGate: return v.chkArmGate;
    case MachineCheck::Wgt: return v.chkWgt;
    case MachineCheck::Bunk: return v.chkBunk;
    case MachineCheck::Cult: return v.chkCult;
    case MachineCheck::MassControl: return v.chkMassControl;
    case MachineCheck::NameCult: break;
    }
    // NameCult breaks out of the switch to end here, as does a value with no case of its own. A
    // new MachineCheck therefore needs its own case, or it would act on chkNameCult.
    return v.chkNameCult;
}

MachineControl& MachineDialogLogic::Option(MachineOption option)
{
    MachineDialogView& v = view_;
    switch (option) {
    case MachineOption::Elev: return v.optElev;
    case MachineOption::Mill: return v.optMill;
    case MachineOption::NoTerm: return v.optNoTerm;
    case MachineOption::BegTerm: return v.optBegTerm;
    case MachineOption::EndTerm: return v.optEndTerm;
    case MachineOption::Intermed: return v.optIntermed;
    case MachineOption::L: return v.optL;
    case MachineOption::H: break;
    }
    return v.optH;
}

MachineControl& MachineDialogLogic::RowBox(RowCheck box, int row)
{
    // The index is not checked here, so callers must pass 0 to 3, as SetRowChecked makes sure of
    // before it calls.
    MachineRow& r = view_.rows[size_t(row)];
    switch (box) {
    case RowCheck::Use: return r.Check2;
    case RowCheck::NormalOne: return r.Check1;
    case RowCheck::SwitchOff: return r.Check3;
    case RowCheck::Bell: return r.Check4;
    case RowCheck::Messages: break;
    }
    return r.Check6;
}

void MachineDialogLogic::PutCheck(MachineCheck box, bool checked)
{
    MachineControl& c = Check(box);
    // The handler runs only when the state really changes. A caller cannot count on it: putting
    // false on a box that is already clear does nothing, which is why SetTape disables the row
    // controls itself afterwards.
    if (c.Checked == checked)
        return;
    c.Checked = checked;
    Clicked(box);
}

void MachineDialogLogic::PutOption(MachineOption option)
{
    MachineControl& c = Option(option);
    if (c.Checked)
        return;
    using O = MachineOption;
    // Options exclude one another only within their group: choosing H clears L but leaves Elev,
    // Mill and the four terminal options as they are.
    static constexpr std::array<O, 2> Frame1 { O::Elev, O::Mill };
    static constexpr std::array<O, 2> Weigher { O::L, O::H };
    static constexpr std::array<O, 4> Terminal { O::NoTerm, O::BegTerm, O::EndTerm, O::Intermed };
    const std::span<const O> group = option == O::Elev || option == O::Mill ? std::span<const O>(Frame1)
        : option == O::L || option == O::H                                  ? std::span<const O>(Weigher)
                                                                            : std::span<const O>(Terminal);
    // The loop clears the chosen option along with its neighbours, so it must be ticked after the
    // loop. Chosen then runs with exactly one option of the group ticked.
    for (O other : group)
        Option(other).Checked = false;
    c.Checked = true;
    Chosen(option);
}

void MachineDialogLogic::PutRowCheck(RowCheck box, int row, bool checked)
{
    MachineControl& c = RowBox(box, row);
    if (c.Checked == checked)
        return;
    c.Checked = checked;
    RowClicked(box, row);
}

void MachineDialogLogic::PutSource(int position)
{
    if (view_.SourceIndex == position)
        return;
    view_.SourceIndex = position;
    cmbSource_Click(position);
}

// The operator's changes

void MachineDialogLogic::SetChecked(MachineCheck box, bool checked)
{
    // There is no comparison with the old state, unlike PutCheck: the operator's click is itself
    // the event, so the handler runs each time.
    Check(box).Checked = checked;
    Clicked(box);
}

void MachineDialogLogic::ChooseOption(MachineOption option)
{
    // Clearing the option first gets past the early return in PutOption. Choosing L again while it
    // is ticked thus still runs Chosen, which reads the weigher number afresh.
    Option(option).Checked = false;
    PutOption(option);
}

void MachineDialogLogic::SetRowChecked(RowCheck box, int row, bool checked)
{
    if (row < 0 || row >= Rows)
        return;
    RowBox(box, row).Checked = checked;
    RowClicked(box, row);
}

void MachineDialogLogic::SetFlag(qint16 bit, bool on)
{
    qint16& flags = Eq().Flags;
    // The bit operations work in int, hence the cast back to 16 bits. The argument may combine
    // several bits, as when the Wgt box clears both weigher sides in one call.
    flags = on ? qint16(flags | bit) : qint16(flags & ~bit);
}

void MachineDialogLogic::SetRowFlag(int row, qint16 bit, bool on)
{
    qint16& flags = Eq().Chan[size_t(row)].Flags;
    flags = on ? qint16(flags | bit) : qint16(flags & ~bit);
}

void MachineDialogLogic::Clicked(MachineCheck box)
{
    EquipRecord& eq = Eq();
    MachineDialogView& v = view_;
    // The handler takes the new state from the control, so the control must be set before Clicked
    // is called.
    const bool on = Check(box).Checked;
    switch (box) {
    case MachineCheck::NameCult:
    case MachineCheck::MassControl:
    case MachineCheck::Bunk:
    case MachineCheck::Cult: {
        // While loading_ is set the boxes are being filled from the record, and a handler must not
        // write back into it. Cases that also drive visibility test loading_ only around the
        // write.
        if (loading_)
            return;
        const qint16 bit = box == MachineCheck::NameCult ? MachineFlag::CropName
            : box == MachineCheck::MassControl           ? MachineFlag::MassControl
            : box == MachineCheck::Bunk                  ? MachineFlag::BunkerTop
                                                         : MachineFlag::CropControl;
        SetFlag(bit, on);
        return;
    }
    case MachineCheck::BegTransp:
        // Hiding the manual-start box keeps its bit for the next tick.
        v.chkArmGate.Visible = on;
        if (!loading_)
            SetFlag(MachineFlag::InitialConveyor, on);
        return;
    case MachineCheck::ArmGate:
        if (!loading_)
            SetFlag(MachineFlag::ManualStart, on);
        return;
    case MachineCheck::NoSwOff:
        // The MachineView is a temporary laid over eq, and the assignment goes through it into the
        // record.
        if (!loading_)
            MachineView(eq).KeptOnRouteFailure() = on ? 1 : 0;
        return;
    case MachineCheck::Debl:
        if (!loading_)
            eq.Deblock = on ? 1 : 0;
        return;
    case MachineCheck::Repair:
        if (!loading_)
            eq.RepairMark = on ? (eq.RepairMark | RepairBit) : (eq.RepairMark & ~RepairBit);
        return;
    case MachineCheck::Bell:
        if (loading_)
            return;
        // This box writes BellNum at once, as 1 or 0. The Bell box of a row leaves BellNum alone
        // and changes only the row's flag, the number box and bellOn_.
        eq.BellNum = on ? 1 : 0;
        v.txtNumBell.Visible = on;
        v.txtNumBell.Text = on ? QStringLiteral("1") : QStringLiteral("0");
        bellOn_ = on;
        return;
    case MachineCheck::General:
        v.txtNumRoute.Visible = v.Label9.Visible = on;
        // Unticking drops the stored lead route number. Ticking only shows the number box; its
        // text is not stored here.
        if (!on)
            eq.LeadRouteNum = 0;
        return;
    case MachineCheck::Reverce:
        for (int r : { 2, 3 }) {
            MachineRow& row = v.rows[size_t(r)];
            // The word is copied before any box moves, because PutRowCheck can end in SetRowFlag,
            // which writes the same word. Both boxes are then set from one reading.
            const qint16 flags = eq.Chan[size_t(r)].Flags;
            if (on) {
                row.Check1.Enabled = row.Check2.Enabled = row.Check3.Enabled = true;
                PutRowCheck(RowCheck::NormalOne, r, flags & RowFlag::NormalOne);
                PutRowCheck(RowCheck::SwitchOff, r, flags & RowFlag::SwitchOff);
                PutRowCheck(RowCheck::Use, r, true);
                // The Use handler enables the address boxes only if its box changes state. When
                // Use was already ticked nothing ran, so they are enabled here as well.
                row.Text1.Enabled = row.Text2.Enabled = row.Text3.Enabled = true;
            } else {
                PutRowCheck(RowCheck::Use, r, false);
                PutRowCheck(RowCheck::NormalOne, r, flags & RowFlag::NormalOne);
                PutRowCheck(RowCheck::SwitchOff, r, flags & RowFlag::SwitchOff);
                // This covers a row whose Use box was already clear, and it also disables Check2,
                // which the Use handler leaves alone. The operator then cannot take the row into
                // use by its own box.
                for (MachineControl* c : { &row.Text1, &row.Text2, &row.Text3, &row.Check1, &row.Check2, &row.Check3 })
                    c->Enabled = false;
            }
        }
        return;
    case MachineCheck::Wgt: {
        if (loading_)
            return;
        SetWgtHate();
        qint16 number = 0;
        if (on) {
            SetFlag(MachineFlag::BelowWeigher, true);
            // The weigher number lives in the Controller of channel 0. Text that gives no number
            // leaves the old value, while clearing the box below sets it to 0.
            if (WeigherNumber(number))
                eq.Chan[0].Controller = number;
        } else {
            // Only the weigher-gate bits go: the other options of the word stay.
            SetFlag(MachineFlag::BelowWeigher | MachineFlag::AboveWeigher, false);
            eq.Chan[0].Controller = 0;
        }
        return;
    }
    }
}

void MachineDialogLogic::Chosen(MachineOption option)
{
    EquipRecord& eq = Eq();
    MachineDialogView& v = view_;
    switch (option) {
    case MachineOption::Elev:
        v.chkGeneral.Visible = v.chkGeneral.Enabled = true;
        // Mill hides chkGeneral without unticking it, so on the way back to Elev the route number
        // box appears only if the tick is still there.
        v.txtNumRoute.Visible = v.Label9.Visible = v.chkGeneral.Checked;
        if (!loading_)
            eq.SubKind = quint8(eq.SubKind & ~MillBit);
        return;
    case MachineOption::Mill:
        v.chkGeneral.Visible = v.chkGeneral.Enabled = false;
        if (!loading_)
            eq.SubKind = quint8(eq.SubKind | MillBit);
        return;
    case MachineOption::BegTerm:
    case MachineOption::EndTerm: v.cmbTerminal.Enabled = true; return;
    case MachineOption::NoTerm: v.cmbTerminal.Enabled = false; return;
    case MachineOption::Intermed: return;
    case MachineOption::L:
    case MachineOption::H: {
        if (loading_)
            return;
        // The side of the weigher changes; the other options of the word stay.
        const bool below = option == MachineOption::L;
        // The two calls take opposite values, so exactly one side bit remains: L sets BelowWeigher
        // and clears AboveWeigher, H does the reverse.
        SetFlag(MachineFlag::BelowWeigher, below);
        SetFlag(MachineFlag::AboveWeigher, !below);
        qint16 number = 0;
        if (WeigherNumber(number))
            eq.Chan[0].Controller = number;
        return;
    }
    }
}

void MachineDialogLogic::RowClicked(RowCheck box, int r)
{
    EquipRecord& eq = Eq();
    MachineDialogView& v = view_;
    MachineRow& row = v.rows[size_t(r)];
    const bool on = RowBox(box, r).Checked;
    switch (box) {
    case RowCheck::NormalOne: SetRowFlag(r, RowFlag::NormalOne, on); return;
    case RowCheck::SwitchOff: SetRowFlag(r, RowFlag::SwitchOff, on); return;
    case RowCheck::Messages: SetRowFlag(r, RowFlag::Messages, on); return;
    case RowCheck::Bell:
        if (loading_)
            return;
        if (on) {
            v.txtNumBell.Visible = true;
            v.txtNumBell.Text = QString::number(eq.BellNum);
            // With no bell number stored the box proposes 1. Only the text changes here, and
            // BellNum stays 0.
            if (eq.BellNum == 0) {
                v.txtNumBell.Text = QStringLiteral("1");
                bellOn_ = true;
            }
            SetRowFlag(r, RowFlag::Bell, true);
        } else {
            SetRowFlag(r, RowFlag::Bell, false);
            bool anyBell = false;
            // The row's own bit is already off, so the scan finds only other rows. With bells on
            // rows 0 and 1, clearing row 0 keeps the number box; clearing row 1 as well hides it
            // and sets its text to 0.
            for (int k = 0; k < Rows && !anyBell; ++k)
                anyBell = eq.Chan[size_t(k)].Flags & RowFlag::Bell;
            if (!anyBell) {
                v.txtNumBell.Text = QStringLiteral("0");
                v.txtNumBell.Visible = false;
                bellOn_ = false;
            }
        }
        return;
    case RowCheck::Use:
        // Check2 is missing from this list because it is the Use box itself: once disabled, it
        // could not be ticked again.
        for (MachineControl* c :
            { &row.Text1, &row.Text2, &row.Text3, &row.Check1, &row.Check3, &row.Check4, &row.Check6 })
            c->Enabled = on;
        // One bit for each row in use: rows 0 and 2 give 5, and clearing row 2 leaves 1.
        workMask_ = on ? (workMask_ | (1 << r)) : (workMask_ & ~(1 << r));
        return;
    }
}

void MachineDialogLogic::SetText(MachineBox box, const QString& text)
{
    // Text is kept as typed, with no parsing or range check; WeigherNumber, for one, parses
    // txtNumWg only when it needs the number. The name alone also reaches outside the dialog.
    MachineDialogView& v = view_;
    switch (box) {
    case MachineBox::Name:
        v.Text4.Text = text;
        // The mimic shows the new name at once; the record keeps its own.
        if (plant_.mimic.Layout)
            if (MimicElementRecord* e = plant_.mimic.Layout->Element(equip_))
                e->ToolTip = text.trimmed();
        return;
    case MachineBox::TechNum: v.Text5.Text = text; return;
    case MachineBox::TimeOut: v.txtTimeOut.Text = text; return;
    case MachineBox::TimeStart: v.txtTimeStart.Text = text; return;
    case MachineBox::NumWg: v.txtNumWg.Text = text; return;
    case MachineBox::NumBell: v.txtNumBell.Text = text; return;
    case MachineBox::NumRoute: v.txtNumRoute.Text = text; return;
    case MachineBox::LowLevNet: v.txtLowLevNet.Text = text; return;
    case MachineBox::TAG: v.txtTAG.Text = text; return;
    }
}

void MachineDialogLogic::SetAddressText(int row, AddressPart part, const QString& text)
{
    if (row < 0 || row >= Rows)
        return;
    MachineRow& r = view_.rows[size_t(row)];
    // The boxes show the address and take edits, but an address is not
    // stored from here.
    (part == AddressPart::Controller ? r.Text1 : part == AddressPart::Card ? r.Text2 : r.Text3).Text = text;
}

void MachineDialogLogic::cmbSource_Click(int position)
{
    // This is the second entry, raised by PutSource at the end of this handler. It uses up the
    // flag and leaves before the question.
    if (sourceRevert_) {
        sourceRevert_ = false;
        return;
    }
    if (loading_)
        return;
    view_.SourceIndex = position;
    EquipRecord& eq = Eq();
    if (plant_.dialogs.MsgBox(SourceQuestion, DialogButtons::YesNo, DialogIcon::Question) == DialogResult::Yes) {
        // A Yes with a position outside 0 to 3 leaves the record unchanged.
        if (position < 0 || position > 3)
            return;
        eq.DataSource = quint8(position);
        // A new source starts with all twelve address numbers at 0. Boxes and record are cleared
        // side by side, since SetAddressText fills only the boxes, and SaveRec must come after
        // both.
        for (int r = 0; r < Rows; ++r) {
            for (AddressPart part : { AddressPart::Controller, AddressPart::Card, AddressPart::Channel })
                SetAddressText(r, part, QStringLiteral("0"));
            ChanRecord& chan = eq.Chan[size_t(r)];
            chan.Controller = chan.Card = chan.Channel = 0;
        }
        SaveRec();
        return;
    }
    // Put back without asking again. Only a real change of the list raises
    // its click, so the flag is set only then and cannot swallow a later one.
    const int stored = eq.DataSource < view_.SourceList.size() ? eq.DataSource : -1;
    if (view_.SourceIndex != stored) {
        sourceRevert_ = true;
        PutSource(stored);
    }
}

void MachineDialogLogic::UpDown1_Change(int value)
{
    MachineDialogView& v = view_;
    v.UpDownValue = value;
    v.txtNumWg.Text = QString::number(value);  // the spinner's buddy box
    if (loading_)
        return;
    EquipRecord& eq = Eq();
    // The same spinner serves two numbers: for a barcode reader the Card of channel 2, shown in
    // that row's box too, and otherwise the Controller of channel 0.
    if (eq.PictureType == PictureKind::BarcodeReader) {
        eq.Chan[2].Card = qint16(value);
        v.rows[2].Text2.Text = QString::number(value);
    } else {
        eq.Chan[0].Controller = qint16(value);
    }
}

void MachineDialogLogic::SetWgtHate()
{
    EquipRecord& eq = Eq();
    MachineDialogView& v = view_;
    if (eq.PictureType == PictureKind::BarcodeReader) {
        v.labStroke.Visible = v.txtNumStrokeContr.Visible = true;
        const qint16 reader = eq.Chan[2].Controller;
        // Only 1 to 31 is shown; for any other stored number the box keeps its text.
        if (reader >= 1 && reader <= 31)
            v.txtNumStrokeContr.Text = QString::number(reader);
        v.Label16.Text = QStringLiteral("№ площадки");
        v.Label16.Visible = v.txtNumWg.Visible = v.UpDown1.Visible = true;
        v.UpDownMax = 4;
        const qint16 platform = eq.Chan[2].Card;
        if (platform >= 1 && platform <= 4) {
            UpDown1_Change(platform);
            // While loading_ is set UpDown1_Change returns before it fills this box, so it is
            // filled here as well.
            v.rows[2].Text2.Text = QString::number(platform);
        }
    } else if (v.chkWgt.Checked) {
        v.Frame2.Visible = true;
        v.Label16.Text = QStringLiteral("№ весов");
        v.Label16.Visible = v.txtNumWg.Visible = v.UpDown1.Visible = true;
        v.UpDownMax = 9;
    } else {
        v.Frame2.Visible = v.Label16.Visible = v.txtNumWg.Visible = v.UpDown1.Visible = false;
        // The clearing handler takes the weigher-gate bits off; the word's
        // other options stay.
    }
}

void MachineDialogLogic::SetTape(int mode)
{
    // Mode 1 lays rows 2 and 3 out for a valve, mode 0 for the reverse channels. Any other mode
    // leaves the dialog untouched.
    if (mode != 0 && mode != 1)
        return;
    MachineDialogView& v = view_;
    MachineRow& row2 = v.rows[2];
    MachineRow& row3 = v.rows[3];
    const bool valve = mode == 1;
    v.chkBunk.Visible = v.chkCult.Visible = v.optL.Visible = v.optH.Visible = !valve;
    if (valve) {
        v.chkReverce.Enabled = false;
        v.labContr.Text = QStringLiteral("открыто");
        v.labRevUpr.Text = QStringLiteral("закрыто");
        v.labRevContr.Visible = false;
        row2.Check2.Enabled = true;
        // If the box was ticked, its handler clears bit 3 of workMask_. If it was already clear no
        // handler runs, so the controls are disabled directly below.
        PutRowCheck(RowCheck::Use, 3, false);
        row3.Check2.Enabled = false;
        for (MachineControl* c :
            { &row3.Text1, &row3.Text2, &row3.Text3, &row3.Check1, &row3.Check3, &row3.Check4, &row3.Check6 })
            c->Enabled = false;
        return;
    }
    v.chkReverce.Enabled = true;
    // If Reverce was ticked, its handler already releases rows 2 and 3. The loop below repeats
    // this for the case where it was clear, and also empties the address boxes; the addresses in
    // the record stay.
    PutCheck(MachineCheck::Reverce, false);
    v.labContr.Text = QStringLiteral("контроль");
    v.labRevUpr.Text = QStringLiteral("реверс упр");
    v.labRevContr.Visible = true;
    for (int r : { 2, 3 }) {
        MachineRow& row = v.rows[size_t(r)];
        PutRowCheck(RowCheck::Use, r, false);
        row.Check2.Enabled = false;
        for (AddressPart part : { AddressPart::Controller, AddressPart::Card, AddressPart::Channel })
            SetAddressText(r, part, QString());
        for (MachineControl* c :
            { &row.Text1, &row.Text2, &row.Text3, &row.Check1, &row.Check3, &row.Check4, &row.Check6 })
            c->Enabled = false;
    }
}

void MachineDialogLogic::txtTimeOut_Click()
{
    TimeBoxClick(view_.txtTimeOut);
}

void MachineDialogLogic::txtTimeStart_Click()
{
    TimeBoxClick(view_.txtTimeStart);
}

void MachineDialogLogic::TimeBoxClick(MachineTimeBox& box)
{
    // Every click asks again; a box once unlocked stays editable.
    if (askSettingsPassword && askSettingsPassword()) {
        box.ReadOnly = false;
        box.CaretShown = true;
    } else {
        // A refusal, or no password function set, hides the caret and leaves ReadOnly as it was.
        box.CaretShown = false;
    }
}

bool MachineDialogLogic::WeigherNumber(qint16& number) const
{
    const QString& text = view_.txtNumWg.Text;
    std::optional<qint16> value;
    // In the Channels variant, text that ParseNumber rejects gives no number. The other variants
    // go through Val, so there only CInt could leave the value empty.
    if (variant_ == MachineVariant::Channels) {
        if (const std::optional<double> n = ParseNumber(text))
            value = CInt(*n);
    } else {
        value = CInt(Val(text));
    }
    // Text that is no weigher number leaves the stored one.
    if (!value)
        return false;
    // The caller's variable is written only on success, so callers must test the result before
    // they store the number.
    number = *value;
    return true;
}

}  // namespace granary
