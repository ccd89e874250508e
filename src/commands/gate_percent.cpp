/*
 * Tracks three positions of one gate in percent: the target from the slider, the current one last
 * commanded, and the one the progress bar shows. Load has to find the gate's entry first, since
 * the commands send nothing without it. A command writes the target as travel time to the
 * controller and starts the timer, whose ticks bring the bar to the target and then enable both
 * buttons again. A position read back enters through UpdateLoad, which sets all three alike.
 */
#include "commands/gate_percent.h"

#include "commands/equip_access.h"
#include "commands/gate_commands.h"
#include "commands/gate_op_windows.h"
#include "fieldbus/modbus_request.h"
#include "fieldbus/modbus_tcp_requests.h"
#include "model/controller_record.h"
#include "model/equip_index.h"
#include "util/dialog_service.h"
#include "util/vb.h"
#include "commands/command_layer.h"

#include <algorithm>

namespace granary {

using namespace commands_detail;

namespace {

constexpr int OpeningDrive = 1;  // Chan(1).Controller carries the gate's Modbus TCP requests
constexpr int FullCloseTimeWord = 10;  // 1 s, in 100 ms

// Controller 0, an unknown controller and one on another protocol all come back as null, so both
// request methods can drop the request with a single test.
const ControllerRecord* ModbusTcpController(const PlantContext& plant, int controller)
{
    if (controller == 0)
        return nullptr;
    const ControllerRecord* record = plant.tables.Controllers.Controller(controller);
    if (record == nullptr || record->Protocol != ProtocolModbusTcp)
        return nullptr;
    return record;
}

}  // namespace

// The table is held by reference and must outlive this object.
GatePercentLogic::GatePercentLogic(PlantContext& plant, const std::vector<PercentGateRecord>& gates, int index)
    : plant_(plant)
    , gates_(gates)
    , index_(index)
{
}

// The first match wins if a gate is listed twice. Load keeps the result as a position in the
// table, so entries must not be reordered while the window is in use.
std::optional<size_t> GatePercentLogic::FindPercentGate() const
{
    for (size_t k = 0; k < gates_.size(); ++k) {
        if (gates_[k].Equip == index_)
            return k;
    }
    return std::nullopt;
}

int GatePercentLogic::Controller() const
{
    if (!IsEquipIndex(plant_.tables, index_))
        return 0;
    return plant_.tables.Equip[static_cast<size_t>(index_)].Chan[OpeningDrive].Controller;
}

qint32 GatePercentLogic::Register() const
{
    return entry_ ? gates_[*entry_].Register : 0;
}

void GatePercentLogic::SendTimeModBusTCP(int controller, qint32 reg, qint32 value)
{
    if (ModbusTcpController(plant_, controller) == nullptr || getStr(value).isEmpty())
        return;
    // Controllers count from 1 and the queue's slots from 0, so controller 3 uses slot 2.
    QueueModbusTcp(plant_.commands.ModbusTcp, controller - 1, ModbusWriteRegister(ModbusTcpUnit, reg, value));
}

void GatePercentLogic::ReadModBusTCP(int controller, qint32 reg, qint32)
{
    if (ModbusTcpController(plant_, controller) == nullptr)
        return;
    // Two registers: the travel time is a 32-bit value.
    QueueModbusTcp(
        plant_.commands.ModbusTcp, controller - 1, ModbusRead(ModbusTcpUnit, modbus::ReadHoldingRegisters, reg, 2));
}

// With a FullTime of 30000 ms, 45 percent gives 1350000 / 100 = 13500 ms. The product is formed in
// 64 bits because at 100 percent a FullTime above about 21 million would overflow 32.
qint32 GatePercentLogic::TimeFromPercent() const
{
    if (!entry_)
        return 0;
    const qint64 time = qint64(targetPercent_) * gates_[*entry_].FullTime;
    return static_cast<qint32>(RoundHalfEven(time / 100.0));
}

// The reverse of TimeFromPercent: 13500 of 30000 ms gives 45. A time beyond the full travel is
// held at 100, and a FullTime of 0 returns early to avoid dividing by it.
qint16 GatePercentLogic::PercentFromTime(qint32 travelMs) const
{
    if (!entry_ || gates_[*entry_].FullTime <= 0)
        return 0;
    const double percent = RoundHalfEven(travelMs * 100.0 / gates_[*entry_].FullTime);
    return static_cast<qint16>(std::clamp(percent, 0.0, 100.0));
}

bool GatePercentLogic::Load()
{
    entry_ = FindPercentGate();
    if (!entry_) {
        plant_.dialogs.MsgBox(QString::fromUtf8(PercentGateMissingText), DialogButtons::Ok, DialogIcon::Warning);
        return false;
    }
    // Register counts from 1 but the request address from 0, so register 101 is asked for as 100.
    // The read is only queued here; its answer is not awaited.
    ReadModBusTCP(Controller(), Register() - 1, 0);
    // One percent of the travel per tick; a travel under 100 ms still ticks.
    timerInterval_ = std::max(1, gates_[*entry_].FullTime / 100);
    return true;
}

void GatePercentLogic::ShowLabel()
{
    view_.LabelVisible = true;
    view_.Label = QString::number(targetPercent_) + QLatin1Char('%');
}

void GatePercentLogic::Paint()
{
    ShowLabel();
    if (entry_)
        timerInterval_ = std::max(1, gates_[*entry_].FullTime / 100);
}

void GatePercentLogic::Slider1_Scroll(int value)
{
    targetPercent_ = static_cast<qint16>(std::clamp(value, 0, 100));
    view_.Slider = targetPercent_;
    Paint();
}

void GatePercentLogic::StartTimer()
{
    timerEnabled_ = true;
}

void GatePercentLogic::OpenPersent_Click()
{
    if (!entry_)
        return;
    if (currentPercent_ < targetPercent_) {
        // The opposite button stays disabled until the bar reaches the target.
        view_.CloseEnabled = false;
        StartTimer();
        // The target is taken as reached as soon as it is commanded, so a second click on the same
        // target sends nothing.
        currentPercent_ = targetPercent_;
        SendTimeModBusTCP(Controller(), Register() - 1, TimeFromPercent());
    }
}

void GatePercentLogic::ClosePersent_Click()
{
    if (!entry_)
        return;
    if (targetPercent_ < currentPercent_) {
        view_.OpenEnabled = false;
        StartTimer();
        currentPercent_ = targetPercent_;
        SendTimeModBusTCP(Controller(), Register() - 1, TimeFromPercent());
    }
}

void GatePercentLogic::CloseGate_Click()
{
    if (!entry_)
        return;
    targetPercent_ = 0;
    // A gate already taken as closed gets no command; only the slider's target and the label
    // change.
    if (currentPercent_ > 0) {
        StartTimer();
        view_.Slider = 0;
        currentPercent_ = 0;
        SendTimeModBusTCP(Controller(), Register() - 1, 0);
        GateClose(plant_, index_, FullCloseTimeWord, GateMoveCode::Move);
    }
    Paint();
}

void GatePercentLogic::TimerOpenGate_Timer()
{
    // The bar steps towards the target whichever way the last command went: a
    // command given while the bar still runs the other way would otherwise send
    // it past the target for good, and the window could never be closed.
    if (shownPercent_ < targetPercent_)
        ++shownPercent_;
    else if (shownPercent_ > targetPercent_)
        --shownPercent_;
    view_.Progress = shownPercent_;
    // Reaching the target is the one place where the timer stops, and QueryUnload refuses to close
    // the window until then.
    if (shownPercent_ == targetPercent_) {
        timerEnabled_ = false;
        view_.OpenEnabled = true;
        view_.CloseEnabled = true;
    }
}

bool GatePercentLogic::QueryUnload()
{
    if (timerEnabled_)
        return false;
    targetPercent_ = 0;
    currentPercent_ = 0;
    shownPercent_ = 0;
    return true;
}

// The bar jumps to the position instead of stepping, because shown and target values are set
// together and the timer is left alone.
void GatePercentLogic::UpdateLoad(qint32 travelMs)
{
    targetPercent_ = PercentFromTime(travelMs);
    ShowLabel();
    view_.Slider = targetPercent_;
    view_.Progress = targetPercent_;
    currentPercent_ = targetPercent_;
    shownPercent_ = targetPercent_;
}

}  // namespace granary
