// "ЗАПИСЬ" of the gate, fan and pipe dialog: the boxes checked and taken into
// the element, then the element stored in memory and its plan record.
#include "commands/property_dialog_fields.h"
#include "commands/vent_gate_dialog.h"
#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "util/dialog_service.h"
#include "util/text_trim.h"
#include "util/vb.h"

#include <optional>
#include <vector>

namespace granary {

namespace {

// The value of a box the Modbus twin shows in hexadecimal: its leading
// hexadecimal digits, 0 when there are none.
double HexVal(const QString& text)
{
    // Builds the value one digit at a time: "1F" gives 1 * 16 + 15 = 31. The first character
    // outside the table ends the number, so "12G4" gives 18. The sum is a double, so a long entry
    // is not cut here; takeRows has CInt judge whether it fits.
    double value = 0;
    for (QChar ch : text.trimmed()) {
        const int digit = QStringLiteral("0123456789ABCDEF").indexOf(ch.toUpper());
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}

// A part of a pipe's technological number: a number of 0..255.
std::optional<qint16> PipePart(const QString& text)
{
    const BoxNumber n = ReadBoxNumber(text);
    // Numeric without a Value means a number too large for 16 bits, which is refused like a number
    // outside 0..255.
    if (!n.Numeric || !n.Value || *n.Value < 0 || *n.Value > 255)
        return std::nullopt;
    return *n.Value;
}

}  // namespace

bool VentGateDialogLogic::cmdSave_Click()
{
    if (!Element())
        return false;
    EquipRecord& live = plant_.tables.Equip[size_t(index_)];
    // Edits go into a copy. This method writes the live record itself only in refuse; otherwise
    // StoreElementRecord is given the whole copy at the end.
    EquipRecord e = live;
    const bool modbus = variant_ == VentGateVariant::Modbus;
    const auto text = [this](int c) { return (*this)[c].Text; };
    // Tool tips and the fan's caption on the mimic, shown with what they name.
    std::vector<std::function<void()>> mimic;
    // Queues a change of the mimic instead of making it, so the picture follows only once the save
    // ends, whether stored or refused by refuse. The value is captured by copy because the entry
    // outlives this call.
    const auto onMimic = [&](bool caption, const QString& value) {
        mimic.push_back([this, caption, value] {
            if (plant_.mimic.Layout == nullptr)
                return;
            if (MimicElementRecord* frame = plant_.mimic.Layout->Element(index_)) {
                (caption ? frame->Caption : frame->ToolTip) = value;
                plant_.mimic.MarkChanged(index_);
            }
        });
    };
    // A refused save keeps in memory what it set before it stopped, as the
    // operator's next try starts from there; the plan file keeps its record.
    const auto refuse = [&](const QString& message) {
        live = e;
        for (const auto& show : mimic)
            show();
        if (!message.isEmpty())
            plant_.dialogs.MsgBox(message);
        // The dialog stays open after a refusal, so the widget is told to mirror the controls
        // again.
        if (changed)
            changed();
        return false;
    };
    const auto rangeText = [&](int c) { return NumberRangeText + text(c); };
    const auto number = [&](int c) { return CInt(Val(text(c))); };
    const auto boxValue = [&](int c, int row) {
        // On a hexadecimal row the register and mask boxes are read in base 16, but the controller
        // box stays decimal: "10" means 16 in the first two and 10 in the last.
        return hexRows_[size_t(row)] && c != Vg::txtContr0 ? HexVal(text(Vg::Row(c, row))) : Val(text(Vg::Row(c, row)));
    };
    // A row is valid when none of its tested boxes reads 0 (before rounding).
    const auto rowsValid = [&](int last, bool testCard = true) {
        for (int row = 0; row <= last; ++row)
            for (int c : { Vg::txtContr0, Vg::txtCard0, Vg::txtCan0 })
                if ((c != Vg::txtCard0 || testCard) && boxValue(c, row) == 0)
                    return false;
        return true;
    };
    // Rows 0..last into the copy; the control whose number does not fit 16
    // bits, or -1 when all were taken.
    const auto takeRows = [&](int last) {
        // All numbers are read into a scratch array first. A number that does not fit in a later
        // row then leaves every channel of the copy as it was, which matters because refuse writes
        // the copy into the live record.
        std::array<ChanRecord, VentGateRows> rows {};
        for (int row = 0; row <= last; ++row) {
            std::array<qint16, 3> v {};
            int k = 0;
            for (int c : { Vg::txtContr0, Vg::txtCard0, Vg::txtCan0 }) {
                const std::optional<qint16> n = CInt(boxValue(c, row));
                if (!n)
                    return Vg::Row(c, row);
                v[size_t(k++)] = *n;
            }
            // The flags have no box of their own in these rows, so the element's present ones are
            // carried over.
            rows[size_t(row)] = { e.Chan[size_t(row)].Flags, v[0], v[1], v[2] };
        }
        for (int row = 0; row <= last; ++row)
            e.Chan[size_t(row)] = rows[size_t(row)];
        return -1;
    };
    const QString typedName = text(Vg::txtNameEquip);

    // Each case takes the fields its kind has. A break goes on to the shared name, number and
    // storing at the end; a refusal leaves the method at once.
    switch (e.Mode) {
    case ElementMode::Flap1:
    case ElementMode::Flap:
    case ElementMode::Gate: {
        const bool gate = e.Mode == ElementMode::Gate;
        // With a Modbus source only the time-out is taken here; the addresses in the element stay
        // as they are.
        if (modbus) {
            const std::optional<qint16> t = number(Vg::txtTimeOut);
            if (!t)
                return refuse(rangeText(Vg::txtTimeOut));
            e.TimeParam = *t;
            break;
        }
        // Local control, or bit 0x0020 on a gate, leaves the addresses and the time-out alone:
        // only the name and technological number are saved.
        if (e.LocalControl != 0 || (gate && (e.Flags & 0x0020)))
            break;
        if (!rowsValid(3))
            return refuse(BadAddressText);
        if (const int bad = takeRows(3); bad >= 0)
            return refuse(rangeText(bad));
        // One bit for each row taken: rows 0..3 give binary 1111. The logic channel below is not
        // counted in the mask.
        e.ChanMask = 15;
        // The logic channel is optional and belongs to flaps only. With one of its three boxes
        // empty, Chan[4] keeps what it had.
        if (!gate && !text(Vg::txtLogContr).isEmpty() && !text(Vg::txtLogCard).isEmpty()
            && !text(Vg::txtLogChann).isEmpty()) {
            const std::optional<qint16> c = number(Vg::txtLogContr);
            const std::optional<qint16> k = number(Vg::txtLogCard);
            const std::optional<qint16> n = number(Vg::txtLogChann);
            // All three are checked before the first is assigned, so Chan[4] never gets half an
            // address.
            if (!c || !k || !n)
                return refuse(NumberRangeText + text(Vg::txtLogContr) + QLatin1Char('.') + text(Vg::txtLogCard)
                    + QLatin1Char('.') + text(Vg::txtLogChann));
            e.Chan[4].Controller = *c;
            e.Chan[4].Card = *k;
            e.Chan[4].Channel = *n;
        }
        onMimic(false, Trim(typedName));
        if (gate && (*this)[Vg::chkSys].Value == 1) {
            const BoxNumber system = ReadBoxNumber(text(Vg::txtSys));
            // Text that is no number and a number that does not fit 16 bits are told apart, each
            // with its own message.
            if (!system.Numeric)
                return refuse(GateSystemText);
            if (!system.Value)
                return refuse(rangeText(Vg::txtSys));
            e.GateSystem = *system.Value;
        }
        const std::optional<qint16> t = number(Vg::txtTimeOut);
        if (!t)
            return refuse(rangeText(Vg::txtTimeOut));
        e.TimeParam = *t;
        break;
    }
    case ElementMode::Fan: {
        if (modbus) {
            const std::optional<qint16> t = number(Vg::txtTimeOut);
            if (!t)
                return refuse(rangeText(Vg::txtTimeOut));
            // A fan's one time-out box feeds two fields, TimeParam and StartDelay, in both
            // variants.
            e.TimeParam = *t;
            e.StartDelay = *t;
            break;
        }
        if (!rowsValid(1))
            return refuse(BadAddressText);
        if (const int bad = takeRows(1); bad >= 0)
            return refuse(rangeText(bad));
        e.ChanMask = 3;
        onMimic(true, text(Vg::txtTechName));
        onMimic(false, Trim(typedName));
        const BoxNumber t = ReadBoxNumber(text(Vg::txtTimeOut));
        // Unlike the other kinds, a fan's non-numeric time-out is not refused: both fields keep
        // their old values and the save goes on.
        if (t.Numeric) {
            if (!t.Value)
                return refuse(rangeText(Vg::txtTimeOut));
            e.TimeParam = *t.Value;
            e.StartDelay = *t.Value;
        }
        break;
    }
    case ElementMode::Tube: {
        // This picture type takes no channel rows and no pipe number: only the position spinner
        // and the time-out are read. PosCode is checked here as a count of digits, not as a
        // position.
        if (e.PictureType == 7) {
            if (e.PosCode < 0 || e.PosCode > 5)
                return refuse(PositionDigitsText);
            e.PosInputCode = quint8((*this)[Vg::UpDownNumPos].Value);
            const BoxNumber t = ReadBoxNumber(text(Vg::txtTimeOut));
            if (!t.Numeric)
                return refuse(TimeOutText);
            if (!t.Value)
                return refuse(rangeText(Vg::txtTimeOut));
            e.TimeParam = *t.Value;
            break;
        }
        // "12.3" gives pipe 12 and position 3. A text without a dot is refused; parts after the
        // second are ignored.
        const QStringList parts = text(Vg::txtTechName).split(QLatin1Char('.'));
        const std::optional<qint16> pipe = parts.size() >= 2 ? PipePart(parts[0]) : std::nullopt;
        const std::optional<qint16> position = parts.size() >= 2 ? PipePart(parts[1]) : std::nullopt;
        if (!pipe || !position)
            return refuse(PipeNumberText);
        // For a pipe this field holds the pipe number, while for a gate it holds the number of the
        // gate system.
        e.GateSystem = *pipe;
        e.PosCode = *position;
        // Read now but tested further down, so that address errors can be handled in their own
        // order.
        const std::optional<qint16> t = number(Vg::txtTimeOut);
        // With bit 0x0040 the address and place go into the controller and card of channel 0. The
        // rest of that channel, the other channels and the mask stay unchanged.
        if (e.Flags & 0x0040) {
            const std::optional<qint16> address = number(Vg::txtAddrCP06);
            const std::optional<qint16> place = number(Vg::txtNumPosCP06);
            if (!address || !place || !t)
                return refuse(PipeNumberText);
            e.Chan[0].Controller = *address;
            e.Chan[0].Card = *place;
            e.TimeParam = *t;
            break;
        }
        // Bit 0x01 alone tells a reversible pipe from a one-way or CP06 one.
        const bool reversible = !(e.Flags & 0x0008) && (e.Flags & 0x0001);
        // A reversible pipe has five rows, 0..4, any other three. The masks below follow: 31 is
        // five bits, 7 is three.
        const int last = reversible ? 4 : 2;
        // On a reversible Modbus pipe the middle box, the register, may be 0; the other two boxes
        // still may not.
        const bool valid = rowsValid(last, !(reversible && modbus));
        if (valid) {
            if (takeRows(last) >= 0)
                return refuse(PipeNumberText);
            // The via position is kept in the flags of channel 3. That row is free because a pipe
            // with bit 0x0008 takes rows 0..2 only. Text that is no number stores 0.
            if (e.Flags & 0x0008) {
                const BoxNumber via = ReadBoxNumber(text(Vg::txtViaPos));
                if (via.Numeric && (!via.Value || *via.Value < 0 || *via.Value > 255))
                    return refuse(PipeNumberText);
                e.Chan[3].Flags = via.Numeric ? *via.Value : 0;
            }
            e.ChanMask = reversible ? 31 : 7;
            onMimic(false, reversible ? Trim(typedName) : typedName);
        }
        if (!t)
            return refuse(PipeNumberText);
        // Stored before the address refusal, so a correct time-out stays in memory even when the
        // rows are sent back.
        e.TimeParam = *t;
        if (!valid)
            return refuse(BadAddressText);
        break;
    }
    default:
        break;
    }

    // Set after every check, so a refusal above leaves the old name and number in the record.
    e.Name = PlanFieldText(typedName, 32);
    e.TechNum = PlanFieldText(text(Vg::txtTechName), 16);
    QString failure;
    // When storing fails the dialog stays open and the queued mimic changes are dropped, so the
    // picture does not show a name that was not stored.
    if (!StoreElementRecord(plant_, index_, e, &failure)) {
        plant_.dialogs.MsgBox(failure, DialogButtons::Ok, DialogIcon::Warning);
        return false;
    }
    for (const auto& show : mimic)
        show();
    return true;
}

}  // namespace granary
