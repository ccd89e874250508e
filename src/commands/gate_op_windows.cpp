/*
 * Runs one gate's timed moves from button clicks and timer ticks, changing a view structure
 * instead of touching widgets. A click checks the limit switches, sets a countdown in ms, locks
 * the buttons and picks the transport: drive coils, marker writes, RTU register, gate commands or
 * Modbus TCP registers. The 500 ms gate timer then runs the countdown off and books the travel
 * into the gate's opening estimate, in 100 ms units, correcting it when a limit is reached. Direct
 * outputs use a second timer that switches the coils in steps. Load has to run first, since it
 * enables the gate timer and sets the spinner range.
 */
#include "commands/gate_op_windows.h"

#include "commands/demo_positions.h"
#include "commands/equip_access.h"
#include "commands/gate_commands.h"
#include "model/equip_index.h"
#include "plant/gate_view.h"
#include "util/vb_color.h"
#include "fieldbus/modbus_coil_channel.h"
#include "fieldbus/modbus_gate_pipe_requests.h"
#include "fieldbus/modbus_tcp_requests.h"
#include "fieldbus/request_queue.h"
#include "model/controller_record.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "commands/gate_open_checks.h"
#include "util/vb.h"
#include "commands/command_layer.h"

#include <algorithm>

namespace granary {

using namespace commands_detail;

namespace {

constexpr int ClosingDrive = 0;  // Chan(0): closing coil or close-time register
constexpr int OpeningDrive = 1;  // Chan(1): opening coil or open-time register
constexpr int ClosedLimit = 2;  // Chan(2)
constexpr int OpenLimit = 3;  // Chan(3)
constexpr int CloseMarker = 4;  // Chan(4): marker byte and value of a closing
constexpr int OpenMarker = 5;  // Chan(5): the same for an opening
constexpr int TimeMarker = 7;  // Chan(7).Card: marker byte of the time's high byte, the next one its low byte

constexpr quint8 MarkerGateKind = 70;
constexpr int MarkerGateTravelSeconds = 30;
constexpr qint16 DirectOutputs = 0x80;  // Flags: driven by two drive outputs (coils)
constexpr qint32 FourChannels = 15;  // ChanMask bits 1, 2, 4 and 8
constexpr int DefaultSpinnerValue = 2;

// Limit-switch state codes: 2 x closed + open.
constexpr int PartlyOpen = 0;
constexpr int Open = 1;
constexpr int Closed = 2;

// Command bytes of the Modbus RTU gate register.
constexpr quint8 RtuClose = 0;
constexpr quint8 RtuStop = 2;
constexpr int RtuOpenDirection = 256;  // high byte 1: open
// The register's low byte takes the steps; more would wrap to a short move.
constexpr int RtuMaxSteps = 255;
// The Modbus TCP register and the marker bytes take the time in ms as 16 bits.
constexpr int MillisecondsWordMax = 65535;
// The gate frames carry the time in 100 ms as a 16-bit word.
constexpr int TimeWordMax = 65535;
// The value that stops a gate driven through its Modbus TCP time registers.
constexpr qint32 TcpStopValue = 32767;

// An input byte of 255 (channel not configured) reads as 0.
int Bit(quint8 value)
{
    return value == 1 ? 1 : 0;
}

QString MarkerWrite(int byte, int value)
{
    return QStringLiteral("%1,%2").arg(byte).arg(value);
}

}  // namespace

std::optional<GateOpKind> GateOpKindFor(int protocolGate)
{
    switch (protocolGate) {
    case 0:
        return GateOpKind::Belm;
    case 4:
        return GateOpKind::ModbusTcp;
    case 6:
        return GateOpKind::Opc;
    default:
        return std::nullopt;
    }
}

QString getStr(qint32 value)
{
    // The bounds keep the value within two bytes: 3000 gives ",11,184", as 11 * 256 + 184 = 3000.
    if (value < 0 || value > 0xFFFF)
        return QString();
    return QStringLiteral(",%1,%2").arg(value >> 8).arg(value & 0xFF);
}

void SendTimeModBusTCP(PlantContext& plant, int controller, int slot, int channel, qint32 value)
{
    // getStr serves here only as the range test; its text is thrown away and the number itself is
    // queued.
    if (getStr(value).isEmpty())
        return;
    QueueModbusTcpRegisterWrite(plant.tables.Controllers, plant.commands.ModbusTcp, controller, slot, channel, value);
}

GateOpView::GateOpView()
    : OpenColor(VbActiveBorder)
    , CloseColor(VbButtonFace)
{
}

GateOpWindowLogic::GateOpWindowLogic(PlantContext& plant, GateOpKind kind, int index)
    : plant_(plant)
    , kind_(kind)
    , index_(index)
{
}

// Looks the record up anew on each call, so no pointer is kept between events. An index outside
// the table gives null.
EquipRecord* GateOpWindowLogic::Gate()
{
    if (!IsEquipIndex(plant_.tables, index_))
        return nullptr;
    return &plant_.tables.Equip[static_cast<size_t>(index_)];
}

// Uses the same index test as Gate(), so a caller that has a non-null gate may dereference the
// state without a test of its own.
EquipStateRecord* GateOpWindowLogic::State()
{
    if (!IsEquipIndex(plant_.tables, index_))
        return nullptr;
    return &plant_.tables.EquipState[static_cast<size_t>(index_)];
}

int GateOpWindowLogic::StepTime() const
{
    // A step below one would stop the spinner and divide by zero.
    return std::max<int>(1, plant_.settings.GateStep100ms);
}

// Tests the transports in the same order as SendTimedCommand. The two must stay in step, or the
// spinner would offer times that the chosen transport cannot carry. The result counts 100 ms
// units, not spinner steps; Load does that conversion.
int GateOpWindowLogic::MaxCommandSteps() const
{
    if (!IsEquipIndex(plant_.tables, index_))
        return 0;
    const EquipRecord& eq = plant_.tables.Equip[static_cast<size_t>(index_)];
    if (UsesCoilSequence() && (eq.Flags & DirectOutputs) != 0)
        return TimeWordMax;  // only the window's own countdown
    // A limit of 65535 / 100 = 655 units makes at most 65500 ms, which still fits the 16-bit word;
    // 656 would not.
    if (kind_ != GateOpKind::Belm && eq.PictureType == MarkerGateKind)
        return MillisecondsWordMax / 100;
    if (eq.DataSource == 2)
        return RtuMaxSteps;
    if (eq.DataSource == 0)
        return kind_ == GateOpKind::ModbusTcp ? MillisecondsWordMax / 100 : TimeWordMax;
    return TimeWordMax;
}

// Belm and Opc windows may always drive coils directly; a ModbusTcp window does so only while OPC
// is enabled. The gate itself must also carry the DirectOutputs flag.
bool GateOpWindowLogic::UsesCoilSequence() const
{
    return kind_ != GateOpKind::ModbusTcp || plant_.tables.Controllers.OPC_Enable;
}

// Prepares the view from the gate's record and limit switches. With an invalid index the gate
// timer is enabled all the same, but its ticks return early.
void GateOpWindowLogic::Load()
{
    gateTimerEnabled_ = true;
    loaded_ = true;
    EquipRecord* eq = Gate();
    if (eq == nullptr)
        return;
    view_.Caption = eq->Name;
    // A marker gate travels 30 s (in memory only; the plan keeps its value).
    if (kind_ != GateOpKind::Belm && eq->PictureType == MarkerGateKind)
        eq->TimeParam = MarkerGateTravelSeconds;
    // The spinner range is the smaller of the full travel and the transport's limit. With 30 s of
    // travel and a step of 5, travel allows 300 / 5 = 60; an RTU gate is held to 255 / 5 = 51. The
    // marker gate's travel has to be set before this.
    const int step = StepTime();
    const int byTravel = std::max(0, int(eq->TimeParam)) * 10 / step;
    view_.SpinnerMax = std::min(byTravel, MaxCommandSteps() / step);
    SetSpinnerValue(DefaultSpinnerValue);

    EquipStateRecord& st = *State();
    const int code = ShowGateLimitState();
    if (code == Closed) {
        // The closed limit is the one sure reference point, so any estimate left from earlier
        // moves is dropped.
        GateState(st).OpenTime100ms() = 0;
        view_.OpenColor = GateOpColors::Ended;
        view_.CloseColor = GateOpColors::Ended;
        view_.Status = QStringLiteral("ЗАКРЫТО");
        view_.StatusColor = GateOpColors::Closed;
    } else if (code == Open || code == PartlyOpen) {
        // A gate that is not closed cannot have an opening time of zero, so it starts at two
        // spinner steps: with a step of 5 that is 10 units, shown as 1 s.
        if (GateState(st).OpenTime100ms() == 0)
            GateState(st).OpenTime100ms() = static_cast<qint16>(std::min<int>(2 * step, MaxOpenTime));
        shownSeconds_ = GateState(st).OpenTime100ms() / 10.0;
        if (code == Open) {
            SetStatusTime(QStringLiteral("ПОЛНОСТЬЮ ОТКРЫТО(t="));
            view_.StatusColor = GateOpColors::Open;
        } else {
            SetStatusTime(QStringLiteral("ПРИОТКРЫТО(t="));
            view_.StatusColor = GateOpColors::PartlyOpen;
        }
        commandSteps_ = 0;
    }
}

// Only steps 2 and 4 mean a driving coil is on. In steps 1 and 3 it is still waiting for the
// changeover, so there is nothing to switch off. The step is copied first because it is cleared
// before the coils are handled.
void GateOpWindowLogic::Unload()
{
    gateTimerEnabled_ = false;
    loaded_ = false;
    // The coil timer ends with the window; a coil it would have switched off
    // must not stay on.
    const qint16 step = coilStep_;
    StopCoilTimer();
    coilStep_ = 0;
    if (step == 2) {
        Coil(OpeningDrive, 0);
        Coil(OpeningDrive, 0);
    } else if (step == 4) {
        Coil(ClosingDrive, 0);
        Coil(ClosingDrive, 0);
    }
}

// Reads both limit inputs, inverts those whose channel flag is set, and joins them into a code of
// 0 to 3. Closed 1 and open 0 give 2; both at 1 give 3, the fault text.
int GateOpWindowLogic::ShowGateLimitState()
{
    EquipRecord* eq = Gate();
    EquipStateRecord* st = State();
    if (eq == nullptr)
        return PartlyOpen;
    int closed = Bit(st->InBits[ClosedLimit]);
    if (eq->Chan[ClosedLimit].Flags != 0)
        closed = 1 - closed;
    int open = Bit(st->InBits[OpenLimit]);
    if (eq->Chan[OpenLimit].Flags != 0)
        open = 1 - open;
    const int code = 2 * closed + open;
    // Only a change of the limit switches overwrites the text, so a text that
    // carries the opening time stays while the gate stands.
    if (GateState(*st).ShownLimitCode() != code + 1) {
        static const char* const texts[] = { "ПРИОТКРЫТО", "ОТКРЫТО", "ЗАКРЫТО", "НЕИСПРАВНОСТЬ" };
        static const qint32 colors[]
            = { GateOpColors::PartlyOpen, GateOpColors::Open, GateOpColors::Closed, GateOpColors::Fault };
        view_.Status = QString::fromUtf8(texts[code]);
        view_.StatusColor = colors[code];
    }
    // Stored codes run from 1 to 4, so a 0 in this field matches none of them and makes the next
    // call write the text.
    GateState(*st).ShownLimitCode() = code + 1;
    return code;
}

// Keeps the value within the spinner range and shows it as seconds: a value of 3 with a step of 5
// is 15 units, or 1.5 s.
void GateOpWindowLogic::SpinnerChanged(int value)
{
    view_.SpinnerValue = std::clamp(value, 0, std::max(0, view_.SpinnerMax));
    const double seconds = view_.SpinnerValue * StepTime() / 10.0;
    view_.TimeOpen = FormatNumber(RoundHalfEven(seconds, 2)) + QStringLiteral(" c");
}

void GateOpWindowLogic::SetSpinnerValue(int value)
{
    SpinnerChanged(value);
}

void GateOpWindowLogic::SetStatusTime(const QString& text)
{
    view_.Status = text + FormatNumber(shownSeconds_) + QStringLiteral("c)");
}

// Closes the gate for its whole travel time. An RTU gate gets the bare close command and returns
// at once, with no countdown and no locked buttons.
void GateOpWindowLogic::cmdClose_Click()
{
    EquipRecord* eq = Gate();
    if (eq == nullptr)
        return;
    if (eq->DataSource == 2) {
        MBGate_OpenCloseStop(plant_.commands.ModbusRtu, *eq, RtuClose);
        return;
    }
    // GateClose takes 100 ms units while the countdown below runs in ms: 30 s of travel becomes
    // 300 here and 30000 there.
    GateClose(plant_, index_, eq->TimeParam * 10, GateMoveCode::Move);
    // The travel time is in seconds.
    closeCountdown_ = std::max(0, int(eq->TimeParam)) * 1000;
    // The gate timer looks at the opening countdown first, so a leftover one would keep this
    // closing from being counted.
    openCountdown_ = 0;
    // A full closing books no steps: without the closed limit the estimate keeps its value.
    commandSteps_ = 0;
    commandLengthMs_ = 0;
    stopped_ = false;
    view_.CloseEnabled = false;
    view_.OpenEnabled = false;
    view_.SpinnerEnabled = false;
}

void GateOpWindowLogic::cmdOpenT_Click()
{
    TimedClick(true);
}

void GateOpWindowLogic::cmdCloseT_Click()
{
    TimedClick(false);
}

// Shared path of both timed buttons. Every refusal comes before the view or a countdown changes,
// so a refused click leaves the buttons usable. The route check applies to openings only, and only
// with crop control enabled.
void GateOpWindowLogic::TimedClick(bool opening)
{
    if (Gate() == nullptr)
        return;
    if (opening && plant_.settings.CropControlEnabled && !CheckGateRouteWork(plant_, index_))
        return;
    const int code = ShowGateLimitState();
    if ((opening && code == Open) || (!opening && code == Closed))
        return;
    const int value = view_.SpinnerValue;
    if (value == 0)
        return;
    // A spinner value of 3 with a step of 5 gives 15 units and a countdown of 1500 ms.
    const int steps = value * StepTime();
    const qint32 countdown = steps * 100;
    if (opening) {
        view_.OpenColor = GateOpColors::Running;
        openCountdown_ = countdown;
    } else {
        view_.CloseColor = GateOpColors::Running;
        closeCountdown_ = countdown;
    }
    view_.OpenEnabled = false;
    view_.CloseEnabled = false;
    view_.SpinnerEnabled = false;
    commandLengthMs_ = countdown;
    stopped_ = false;
    // Comes last because the coil and marker branches read the countdown set above.
    SendTimedCommand(opening, steps);
}

// Picks the transport by the first matching test, so the order matters: a gate with direct outputs
// goes by coils whatever its data source. Callers must have checked that the gate exists.
void GateOpWindowLogic::SendTimedCommand(bool opening, int steps)
{
    EquipRecord& eq = *Gate();
    // Booked before the dispatch, since the branch without a transport resets it to zero.
    commandSteps_ = steps;
    if (UsesCoilSequence() && (eq.Flags & DirectOutputs) != 0) {
        GateByCoils(opening, opening ? openCountdown_ : closeCountdown_);
    } else if (kind_ != GateOpKind::Belm && eq.PictureType == MarkerGateKind) {
        SendMarkerWrites(opening, opening ? openCountdown_ : closeCountdown_);
    } else if (eq.DataSource == 2) {
        // Direction in the high byte, steps in the low byte.
        const int value = (opening ? RtuOpenDirection : 0) + (steps & 0xFF);
        // Opening for 15 units sends 256 + 15 = 271, closing for the same time sends 15.
        MBGate_OpenCloseStopTime(plant_.commands.ModbusRtu, eq, static_cast<quint16>(value));
    } else if (eq.DataSource == 0 && kind_ != GateOpKind::ModbusTcp) {
        if (opening)
            GateOpen(plant_, index_, steps, GateMoveCode::Move);
        else
            GateClose(plant_, index_, steps, GateMoveCode::Move);
    } else if (eq.DataSource == 0) {
        const ChanRecord& chan = eq.Chan[opening ? OpeningDrive : ClosingDrive];
        // The direction lies in which register is written; the value is the time in ms, so 15
        // units go out as 1500.
        SendTimeModBusTCP(plant_, chan.Controller, chan.Card, chan.Channel, steps * 100);
    } else {
        // No transport: the window still counts down, but books nothing.
        commandSteps_ = 0;
    }
}

// Splits the time into two marker bytes: 1500 ms puts 220 into byte m + 1 and 5 into byte m, as 5
// * 256 + 220 = 1500. The command marker is queued after both, so the time is already in the queue
// ahead of the command that uses it.
void GateOpWindowLogic::SendMarkerWrites(bool opening, qint32 countdown)
{
    const EquipRecord& eq = *Gate();
    QStringList& queue = plant_.tables.Controllers.OpcMarkerWrites;
    const int m = eq.Chan[TimeMarker].Card;
    const ChanRecord& command = eq.Chan[opening ? OpenMarker : CloseMarker];
    QueueRequest(queue, MarkerWrite(m + 1, countdown & 0xFF), "OPC marker writes");
    QueueRequest(queue, MarkerWrite(m, (countdown >> 8) & 0xFF), "OPC marker writes");
    QueueRequest(queue, MarkerWrite(command.Card, command.Channel), "OPC marker writes");
}

void GateOpWindowLogic::cmdStop_Click()
{
    EquipRecord* eq = Gate();
    if (eq == nullptr)
        return;
    // Has to run before the countdown is shortened below, because the time already run is worked
    // out from what is left of it.
    BookStop();
    if (eq->DataSource == 2) {
        MBGate_OpenCloseStop(plant_.commands.ModbusRtu, *eq, RtuStop);
        return;
    }
    if (kind_ == GateOpKind::ModbusTcp && !plant_.tables.Controllers.OPC_Enable) {
        const ChanRecord& open = eq->Chan[OpeningDrive];
        const ChanRecord& close = eq->Chan[ClosingDrive];
        // Both time registers get the stop value, so the stop does not depend on which direction
        // is running. The countdown is left as it is here and books the shortened steps when it
        // ends.
        SendTimeModBusTCP(plant_, open.Controller, open.Card, open.Channel, TcpStopValue);
        SendTimeModBusTCP(plant_, close.Controller, close.Card, close.Channel, TcpStopValue);
        return;
    }
    if (kind_ == GateOpKind::ModbusTcp)
        GateStop(plant_, index_, 1);
    GateStop(plant_, index_, eq->TimeParam * 10);
    if (openCountdown_ > 0)
        openCountdown_ = StopRunOnMs;
    else if (closeCountdown_ > 0)
        closeCountdown_ = StopRunOnMs;
}

// Replaces the planned steps with those really run: a 3000 ms command with 1000 ms left has run
// 2000 ms, so 20 units are booked.
void GateOpWindowLogic::BookStop()
{
    // A stopped timed command moved the gate only for the time it ran.
    const qint32 left = openCountdown_ > 0 ? openCountdown_ : closeCountdown_;
    // The stopped_ test keeps a second stop from booking again. By then the countdown may have
    // been replaced by the run-on time, and the 3000 ms command would be booked as 15 units
    // instead of 20. A full closing has no steps and leaves here too.
    if (commandSteps_ <= 0 || left <= 0 || stopped_)
        return;
    const qint32 ran = std::clamp(commandLengthMs_ - left, 0, commandLengthMs_);
    commandSteps_ = static_cast<qint32>(RoundHalfEven(ran / 100.0));
    stopped_ = true;
}

// One tick of the window. The limit switches are read first, so the status follows them even when
// no command runs; then the opening countdown is served, or else the closing one.
void GateOpWindowLogic::TimerGate_Timer()
{
    EquipStateRecord* st = State();
    if (st == nullptr)
        return;
    const int code = ShowGateLimitState();
    if (openCountdown_ > 0) {
        if (code == Open) {
            const qint32 elapsed = stopped_
                ? commandSteps_
                : static_cast<qint32>(RoundHalfEven((commandLengthMs_ - openCountdown_) / 100.0));
            // The limit cut the move short, so only the time run so far is added, or the steps a
            // stop has already booked. The sum is clamped in 32 bits before the cast, as qint16
            // ends at 32767.
            GateState(*st).OpenTime100ms()
                = static_cast<qint16>(std::clamp<qint32>(GateState(*st).OpenTime100ms() + elapsed, 0, MaxOpenTime));
            EndOpening();
            SetStatusTime(QStringLiteral("ПОЛНОСТЬЮ ОТКРЫТО(t="));
            view_.StatusColor = GateOpColors::Open;
            return;
        }
        openCountdown_ -= TimerGateIntervalMs;
        if (openCountdown_ <= 0) {
            // Time ran out without the open limit, so the whole command counts. This must precede
            // EndOpening, which clears the steps and reads the new estimate for the status text.
            GateState(*st).OpenTime100ms() = static_cast<qint16>(
                std::clamp<qint32>(GateState(*st).OpenTime100ms() + commandSteps_, 0, MaxOpenTime));
            EndOpening();
            SetStatusTime(
                kind_ == GateOpKind::Belm ? QStringLiteral("ПРИОТКРЫТО(t=") : QStringLiteral("ПРИОТКРЫТО (t="));
            if (kind_ == GateOpKind::ModbusTcp)
                view_.StatusColor = GateOpColors::PartlyOpen;
        }
        return;
    }
    if (closeCountdown_ > 0) {
        if (code == Closed) {
            EndClosing();
            GateState(*st).OpenTime100ms() = 0;
            if (kind_ == GateOpKind::ModbusTcp) {
                view_.Status = QStringLiteral("ЗАКРЫТО");
                view_.StatusColor = GateOpColors::Ended;
            }
            return;
        }
        closeCountdown_ -= TimerGateIntervalMs;
        if (closeCountdown_ <= 0) {
            // A closing that ends without the closed limit must not leave an estimate of zero.
            // With a step of 5 the floor is 10 units. An estimate of 12 less 15 steps gives -3 and
            // is raised to 10 in each window kind; 18 less 15 gives 3, which ModbusTcp raises to
            // 10 and the others keep.
            const int least = 2 * StepTime();
            qint32 t = GateState(*st).OpenTime100ms() - commandSteps_;
            if (kind_ == GateOpKind::ModbusTcp ? t <= least : t < 1)
                t = least;
            EndClosing();
            GateState(*st).OpenTime100ms() = static_cast<qint16>(std::min<qint32>(t, MaxOpenTime));
            // EndClosing does not refresh the shown seconds as EndOpening does, so they are set
            // here before the text is built.
            shownSeconds_ = t / 10.0;
            SetStatusTime(QStringLiteral("ПРИОТКРЫТО(t="));
            if (kind_ == GateOpKind::ModbusTcp)
                view_.StatusColor = GateOpColors::PartlyOpen;
        }
    }
}

// Returns the window to idle and unlocks it. The estimate must already be booked, because the
// seconds for the caller's status text are taken from it.
void GateOpWindowLogic::EndOpening()
{
    openCountdown_ = 0;
    closeCountdown_ = 0;
    view_.OpenColor = GateOpColors::Ended;
    view_.OpenEnabled = true;
    view_.CloseEnabled = true;
    view_.SpinnerEnabled = true;
    SetSpinnerValue(DefaultSpinnerValue);
    if (const EquipStateRecord* st = State())
        shownSeconds_ = GateState(*st).OpenTime100ms() / 10.0;
    commandSteps_ = 0;
    commandLengthMs_ = 0;
    stopped_ = false;
}

// Counterpart for closings. It clears the booked steps, so a caller that needs them has to use
// them first.
void GateOpWindowLogic::EndClosing()
{
    closeCountdown_ = 0;
    openCountdown_ = 0;
    view_.CloseColor = GateOpColors::Ended;
    view_.OpenEnabled = true;
    view_.CloseEnabled = true;
    view_.SpinnerEnabled = true;
    SetSpinnerValue(DefaultSpinnerValue);
    commandSteps_ = 0;
    commandLengthMs_ = 0;
    stopped_ = false;
}

// Starts the coil sequence. coilStep_ records where it stands: 1 and 3 wait for the changeover of
// an opening or closing, 2 and 4 have the driving coil on. A gate without data source 3 and all
// four channels gets no coil command.
void GateOpWindowLogic::GateByCoils(bool opening, qint32 countdown)
{
    EquipRecord* eq = Gate();
    if (eq == nullptr || eq->DataSource != 3 || (eq->ChanMask & FourChannels) != FourChannels)
        return;
    // With LocalControl set the move goes through the flap routines and the coils are left alone.
    if (eq->LocalControl != 0) {
        if (opening)
            FlapRight(plant_, index_);
        else
            FlapLeft(plant_, index_);
        return;
    }
    const EquipStateRecord& st = *State();
    const int limit = opening ? OpenLimit : ClosedLimit;
    const int drive = opening ? OpeningDrive : ClosingDrive;
    const int opposite = opening ? ClosingDrive : OpeningDrive;
    // A positive flag word means the limit input is 0 when the limit is reached.
    const bool reached = eq->Chan[limit].Flags > 0 ? st.InBits[limit] == 0 : st.InBits[limit] == 1;
    // An input of 255 passes neither comparison, so an unconfigured limit counts as not reached
    // and does not block the move.
    if (reached) {
        StopCoilTimer();
        Coil(drive, 0);
    } else if (st.InBits[opposite] == 1) {
        // The other coil is still on: off first, the driving coil after the changeover pause.
        StopCoilTimer();
        coilStep_ = opening ? 1 : 3;
        Coil(opposite, 0);
        StartCoilTimer(CoilChangeoverMs);
    } else {
        StopCoilTimer();
        // The step is noted along with switching the coil on, so that the timer or Unload knows
        // which coil to switch off.
        coilStep_ = opening ? 2 : 4;
        Coil(drive, 1);
        StartCoilTimer(countdown);
    }
}

// Advances the coil sequence by one step: from the changeover pause to driving, or from driving to
// off.
void GateOpWindowLogic::TimerGateHL_Timer()
{
    switch (coilStep_) {
    case 1:
    case 3: {
        const bool opening = coilStep_ == 1;
        // The gate timer keeps counting during the pause, so the coil gets only what remains: a
        // 3000 ms command that lost one tick drives for 2500 ms.
        const qint32 left = opening ? openCountdown_ : closeCountdown_;
        if (left <= 0) {
            // The command ended during the changeover: the driving coil stays off.
            coilStep_ = 0;
            StopCoilTimer();
            return;
        }
        coilStep_ = opening ? 2 : 4;
        StartCoilTimer(left);
        Coil(opening ? OpeningDrive : ClosingDrive, 1);
        return;
    }
    case 2:
    case 4: {
        const int drive = coilStep_ == 2 ? OpeningDrive : ClosingDrive;
        // Cleared once the drive is known, so a later tick or Unload does not switch the coil off
        // again.
        coilStep_ = 0;
        StopCoilTimer();
        Coil(drive, 0);
        Coil(drive, 0);
        return;
    }
    default:
        StopCoilTimer();
        return;
    }
}

// The row is an index into the gate's channels, ClosingDrive or OpeningDrive here. Without a valid
// gate nothing is sent.
void GateOpWindowLogic::Coil(int row, quint8 command)
{
    if (const EquipRecord* eq = Gate())
        MotorCOIL_ON_OFF_Chann(plant_.commands.ModbusRtu, *eq, row, command);
}

// Each call raises the start count, even with the same interval, so a restart can be told from a
// timer that just goes on. An interval of zero or less leaves the timer off.
void GateOpWindowLogic::StartCoilTimer(int intervalMs)
{
    coilTimerInterval_ = intervalMs;
    coilTimerEnabled_ = intervalMs > 0;
    ++coilTimerStarts_;
}

void GateOpWindowLogic::StopCoilTimer()
{
    coilTimerEnabled_ = false;
}

}  // namespace granary
