#include "commands/machine_menu.h"

#include "alarms/failure_messages.h"
#include "commands/command_layer.h"
#include "commands/equip_commands.h"
#include "commands/operator_traces.h"
#include "commands/single_machine.h"
#include "commands/timer_asp.h"
#include "devices/device_commands.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/machine_view.h"
#include "plant/plant_context.h"
#include "commands/gate_open_checks.h"

#include <algorithm>

namespace granary {

namespace {

// Route statuses: starting, and stopping by plan (working and failed lie
// between).
constexpr qint16 RouteStarting = 3;
constexpr qint16 RouteStopping = 6;

// The number of a route that starts, works, has failed or stops by plan
// over machine `element`; 0 for none.
int RouteRunningMachine(const PlantContext& plant, int element)
{
    const Tables& t = plant.tables;
    const EquipStateRecord& st = t.EquipState[static_cast<size_t>(element)];
    for (size_t k = 0; k < st.RouteMarks.size() && k < t.Routes.size(); ++k) {
        const qint16 status = t.Routes[k].Status;
        if (st.RouteMarks[k] > 0 && status >= RouteStarting && status <= RouteStopping)
            return int(k) + 1;
    }
    return 0;
}

constexpr quint8 ModbusGateLink = 2;  // DataSource: drive on the Modbus RTU gate link
constexpr quint8 StandardModbus = 3;
constexpr quint8 OwnChannels = 0;
constexpr int ManualSwitchChannel = 1;  // register-output channel of a hand-switched machine
// CmdState (the demonstration fault mode) of the simulated faults.
constexpr qint16 Healthy = 0;
constexpr qint16 FaultMinus = 1;
constexpr qint16 FaultPlus = 2;  // also: switched on by hand

bool IsMill(const EquipRecord& eq)
{
    return (eq.SubKind & 1) != 0;
}

// A route item whose successors have all stopped closes the gates it feeds
// (plan flag bit 0); a running successor elevator keeps them open.
void CloseGatesOfStoppedRouteItem(PlantContext& plant, int element)
{
    const Tables& t = plant.tables;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(element)];
    EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(element)];
    if ((eq.Flags & 1) == 0)
        return;
    const bool inRoute = std::any_of(st.RouteMarks.begin(), st.RouteMarks.end(), [](qint16 m) { return m > 0; });
    if (!inRoute)
        return;
    for (size_t k = 0; k < 12; ++k) {
        const qint16 link = eq.NextLinks[k];
        if (link <= 0)
            continue;
        const int next = t.CodeIndex(link);
        if (!IsEquipIndex(t, next) || t.Equip[static_cast<size_t>(next)].Mode != ElementMode::Machine)
            continue;
        const qint16 state = t.EquipState[static_cast<size_t>(next)].RunState;
        if (state == 1 || state == 3)
            return;
    }
    CloseLinkedGates(plant, element);
    st.Reserved2 = -1;
}

void ManualStop(PlantContext& plant, int element)
{
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(element)];
    EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(element)];
    if (eq.Chan[0].Controller == 0)
        return;
    st.Reserved2 = 0;  // LinkedGatesClosed
    if (eq.PictureType == PictureKind::GrainRegulatorView) {
        SendStopCommand(plant.commands.DevicePort, MachineView(eq).RegulatorDevice());
        return;
    }
    st.BellTimerOn = 0;
    if (eq.PictureType == PictureKind::Bunker)
        return;
    if (st.InBits[1] == 0)
        ShowEquipState(plant, element, CommandPicture::Norm);
    CloseGatesOfStoppedRouteItem(plant, element);
    EquipOff(plant, element);
}

void ManualStart(PlantContext& plant, int element)
{
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(element)];
    EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(element)];
    if (eq.Chan[0].Controller == 0)
        return;
    if (eq.PictureType == PictureKind::GrainRegulatorView) {
        SendStartCommand(plant.commands.DevicePort, MachineView(eq).RegulatorDevice());
        return;
    }
    if (eq.PictureType == PictureKind::Bunker || st.InRepair != 0)
        return;
    st.PosTimer = 0;  // the route bits: an operator's start belongs to no route
    // A route's stop ("ПРИОСТ.", an immediate stop) may have marked it in the
    // same instant: switched on again before it went off, it runs for him,
    // and his own stop later is no stop of a route. A switch-off a planned
    // stop left to come later still comes, and is still the route's.
    const auto& delayed = plant.timerAsp.TimerAspTable;
    if (std::none_of(delayed.begin(), delayed.end(), [element](const TimerAspEntry& e) { return e.Index == element; }))
        MachineRunState(st).RouteStopMark() = 0;
    TraceOperatorCommand(plant, element, CommandText::On, OperatorEvent::Machine, OperatorEvent::On);
    ExecOnEquip(plant, element);
}

// Demonstration: the machine is switched on or off by hand at its own
// starter: its run feedback input follows, shared with the other
// demonstration stations.
void ManualSwitch(PlantContext& plant, int element, bool on)
{
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(element)];
    if (eq.DataSource == OwnChannels) {
        const ChanRecord& input = eq.Chan[1];
        plant.commands.SaveDebugChannels = true;
        SetOutputBit(plant, input.Controller, input.Card, input.Channel, on ? 255 : 0, eq.Subnet);
    } else if (eq.DataSource == StandardModbus) {
        SetEquipRegBit(plant, element, ManualSwitchChannel, on ? 1 : 0);
    }
}

MenuWindow PropertiesWindow(const EquipRecord& eq)
{
    if (eq.Mode == ElementMode::Silo)
        return MenuWindow::prop_Silo;
    if (eq.Mode == ElementMode::Fan)
        return eq.DataSource == StandardModbus ? MenuWindow::prop_VentGateModb : MenuWindow::prop_VentGate;
    return MenuWindow::prop_BMP;
}

}  // namespace

bool DeblockElement(PlantContext& plant, int element)
{
    if (!IsEquipIndex(plant.tables, element))
        return false;
    // Released, its stop would no longer fail the route that runs it, and
    // what feeds it would run on into it.
    if (const int route = RouteRunningMachine(plant, element); route > 0) {
        ShowFailureMsg(plant,
            QStringLiteral("ДЕБЛОКИРОВКА НЕВОЗМОЖНА! ")
                + plant.tables.Equip[static_cast<size_t>(element)].Name.trimmed() + QStringLiteral(" В МАРШРУТЕ ")
                + QString::number(route));
        return false;
    }
    plant.tables.EquipState[static_cast<size_t>(element)].Blocked = 1;
    return true;
}

MenuRequest mnuEquip1_Click(PlantContext& plant, int item, int element)
{
    if (!IsEquipIndex(plant.tables, element))
        return {};
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(element)];
    EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(element)];
    const bool demo = !plant.settings.WorkMode;
    auto show = [element](MenuWindow window) { return MenuRequest { window, element }; };
    switch (item) {
    case MachineMenuItem::Off:
        ManualStop(plant, element);
        break;
    case MachineMenuItem::On:
        ManualStart(plant, element);
        break;
    case MachineMenuItem::Block:
        // A mill keeps its interlocks released.
        if (!IsMill(eq))
            st.Blocked = 0;
        break;
    case MachineMenuItem::Deblock:
        DeblockElement(plant, element);
        break;
    case MachineMenuItem::Repair:
        ToRepairSet(plant, element);
        break;
    case MachineMenuItem::NoRepair:
        TakeOutOfRepair(plant, element);
        break;
    case MachineMenuItem::BellOff:
        st.BellArmed = 0;
        break;
    case MachineMenuItem::BellOn:
        st.BellArmed = -1;
        break;
    case MachineMenuItem::Sensors:
        return show(eq.DataSource == ModbusGateLink ? MenuWindow::prop_Sensor_Modb : MenuWindow::prop_Sensor);
    case MachineMenuItem::Properties:
        return show(PropertiesWindow(eq));
    case MachineMenuItem::Status:
    case MachineMenuItem::BarcodeDebug:
        if (eq.PictureType == PictureKind::BarcodeReader)
            return show(MenuWindow::frmStatusEquip);
        break;
    case MachineMenuItem::History:
        return show(MenuWindow::frmArchStatus);
    case MachineMenuItem::StarterFault:
        if (!demo)
            break;
        if (eq.DataSource == ModbusGateLink)
            EquipOff(plant, element);
        else
            ResetStarterOutput(plant, element);
        break;
    case MachineMenuItem::FaultMinus:
        if (demo)
            MachineRunState(st).DemoFault() = FaultMinus;
        break;
    case MachineMenuItem::FaultPlus:
        if (demo)
            MachineRunState(st).DemoFault() = FaultPlus;
        break;
    case MachineMenuItem::Healthy:
        if (demo)
            MachineRunState(st).DemoFault() = Healthy;
        break;
    case MachineMenuItem::ManualOn:
        if (!demo)
            break;
        ManualSwitch(plant, element, true);
        MachineRunState(st).DemoFault() = FaultPlus;
        break;
    case MachineMenuItem::ManualOff:
        if (!demo)
            break;
        MachineRunState(st).DemoFault() = Healthy;
        ManualSwitch(plant, element, false);
        break;
    case MachineMenuItem::ConfirmMove:
        return show(MenuWindow::frmSend);
    case MachineMenuItem::RepairAndStart:
        TakeOutOfRepairAndStart(plant, element);
        break;
    default:
        break;
    }
    return {};
}

}  // namespace granary
