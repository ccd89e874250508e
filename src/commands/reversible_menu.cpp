#include "commands/reversible_menu.h"

#include "commands/command_layer.h"
#include "commands/demo_switching.h"
#include "commands/equip_switching.h"
#include "commands/operator_traces.h"
#include "commands/output_write.h"
#include "commands/single_machine.h"
#include "exchange/news_file.h"
#include "fieldbus/modbus_rtu_requests.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/machine_holders.h"
#include "plant/machine_view.h"
#include "plant/plant_context.h"

namespace granary {

namespace {

constexpr quint8 ModbusGateLink = 2;
constexpr qint16 DirectionLeft = 0;
constexpr qint16 DirectionRight = 1;
constexpr qint32 StopTimeoutMs = 1500;

void Run(PlantContext& plant, int element, qint16 direction)
{
    if (!IsEquipIndex(plant.tables, element))
        return;
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(element)];
    EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(element)];
    if (st.InRepair != 0)
        return;
    // Run from his menu the machine is his, also where a route holds it: a
    // route's start that finds it running leaves it to him. One that already
    // runs this way keeps its holder. The start's cause in the log stays the
    // command layer's (a route beside it writes its route start).
    const qint16 way = direction == DirectionLeft ? 1 : 2;
    const auto holdForOperator = [&] {
        if (!(st.RunState == 3 && MachineRunState(st).Direction() == way))
            plant.holders.ToOperator(element);
    };
    if (eq.DataSource == ModbusGateLink) {
        // The drive controller on the bus takes the direction itself; the
        // demonstration has no such drive to play.
        if (plant.settings.WorkMode) {
            holdForOperator();
            MBEquip_OnOffRev(plant.commands.ModbusRtu, eq, 255, static_cast<quint8>(direction));
        }
        return;
    }
    holdForOperator();
    const qint32 timeMs = qint32(eq.StartDelay) * 1000;
    if (plant.settings.WorkMode) {
        // The other direction's output goes off first, so the motor is never fed both ways.
        const ChanRecord& other = eq.Chan[direction == DirectionLeft ? 2 : 0];
        WriteOutput(plant, other.Controller, other.Card, other.Channel, 0, 0);
        plant.commands.CmdToChannel0 = direction;
        SwitchEquipFromMenu(plant, element, 1, timeMs);
    } else {
        plant.commands.CmdToChannel0 = direction;
        WriteEquipCommand(plant, element, 1, timeMs);
    }
}

void Repair(PlantContext& plant, int element, bool into)
{
    if (!IsEquipIndex(plant.tables, element))
        return;
    EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(element)];
    if (into) {
        if (plant.settings.WorkMode)
            SwitchEquipFromMenu(plant, element, 0, StopTimeoutMs);
        else
            WriteEquipCommand(plant, element, 0, StopTimeoutMs);
        // The stop cause a route that ran it fails with.
        st.FailText = QStringLiteral("РЕМОНТ").leftJustified(8, QLatin1Char(' '));
    }
    st.InRepair = into ? 1 : 0;
    ShowEquipState(plant, element, into ? CommandPicture::Repair : CommandPicture::Norm);
    StoreRepairMark(plant, element, into);
    PostNews(plant.settings, NewsKind::Repair, into ? NewsRepair::Into : NewsRepair::OutOf,
        static_cast<qint16>(element));
}

}  // namespace

void mnuRevLeft_Click(PlantContext& plant, int element)
{
    Run(plant, element, DirectionLeft);
}

void mnuRevRight_Click(PlantContext& plant, int element)
{
    Run(plant, element, DirectionRight);
}

void mnuRevStop_Click(PlantContext& plant, int element)
{
    if (!IsEquipIndex(plant.tables, element))
        return;
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(element)];
    EquipStateRecord& st = plant.tables.EquipState[static_cast<size_t>(element)];
    if (eq.DataSource == ModbusGateLink) {
        if (plant.settings.WorkMode)
            MBEquip_OnOffRev(plant.commands.ModbusRtu, eq, 0, 1);
        return;
    }
    // A machine still running up stops as well as one that runs: its control
    // of either direction is on, or the time-out of the command just given
    // is still counting down before the scan has seen the machine react.
    const bool runs = st.InBits[1] != 0 || st.InBits[3] != 0;
    const bool commanded = st.InBits[0] > 0 || st.InBits[2] > 0 || st.Countdown > 0;
    if (!runs && !commanded)
        return;
    // A "ВКЛЮЧИТЬ" still running it up is taken back with its start: the
    // next run is the reverse menu's, written as that menu's.
    MachineRunState(st).CommandOrigin() = 0;
    EquipOff(plant, element);
}

void mnuRevRepair_Click(PlantContext& plant, int element)
{
    Repair(plant, element, true);
}

void mnuRevNoRepair_Click(PlantContext& plant, int element)
{
    Repair(plant, element, false);
}

MenuRequest mnuRevAddr_Click(PlantContext& plant, int element)
{
    if (!IsEquipIndex(plant.tables, element))
        return {};
    return { MenuWindow::prop_BMP, element };
}

MenuRequest mnuHistoryR_Click(PlantContext& plant, int element)
{
    if (!IsEquipIndex(plant.tables, element))
        return {};
    return { MenuWindow::frmArchStatus, element };
}

}  // namespace granary
