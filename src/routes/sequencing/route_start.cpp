#include "routes/sequencing/route_start.h"

#include "fieldbus/modbus_device_errors.h"

#include "alarms/alarm_bells.h"
#include "commands/command_layer.h"
#include "commands/demo_switching.h"
#include "commands/equip_switching.h"
#include "interlocks/start_permission.h"
#include "mimic/machine_display.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/main_window_display.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_lists.h"
#include "routes/sequencing/route_step.h"
#include "util/text_trim.h"
#include "util/vb_color.h"

#include <optional>
#include <vector>

namespace granary {

namespace {

constexpr qint32 BellCheckMs = 3950;

struct Fault
{
    QString name;
    QString text;
};

RouteRecord* RouteAt(Tables& t, int route)
{
    if (route < 0 || route >= t.RouteCount || route >= RouteMarkCount || size_t(route) >= t.Routes.size())
        return nullptr;
    return &t.Routes[size_t(route)];
}

void MarkFaultStatus(RouteRecord& r, PlantContext& plant)
{
    r.Status = (r.Status == 4 || r.Status == 5) ? 5 : 2;
    plant.routeCycle.Window.tbr1Start.Value = 0;
}

// A route that starts holds every item of its list again. A planned stop
// held by "ПРИОСТ." has let go what its walk passed (the machines it had
// switched off and the one whose stop delay ran); started again, the route
// runs them, and its next stop would pass over them unmarked and leave them
// running for no route. The held stop is over: its cursor and the machine it
// had taken are forgotten. A failed route given its start again stays failed
// until it works (a start answered "ДА" forgets its failures later), and its
// failures are watched meanwhile: what its planned stop had switched off or
// closed stands by that stop, and is marked handled as its failure's stop
// marks what it stops, until it runs or stands in place again.
void TakeBackRouteEquip(PlantContext& plant, int route, RouteRecord& r)
{
    Tables& t = plant.tables;
    const bool failed = r.Status == 5;
    for (int k = 0; k < r.Equipment.ItemCount(); ++k) {
        const qint16 code = r.Equipment.Items[size_t(k)];
        const int e = t.CodeIndex(code);
        if (IsEquipIndex(t, e) && t.EquipState[size_t(e)].RouteMarks[size_t(route)] <= 0) {
            t.EquipState[size_t(e)].RouteMarks[size_t(route)] = code;
            if (failed)
                plant.routeCycle.Failures.Mask(e) |= FailStopBit(plant, route);
        }
    }
    r.StopIndex = 0;
    r.PhaseStop = 0;
    if (std::vector<qint16>& taken = plant.routeCycle.StopTaken; size_t(route) < taken.size())
        taken[size_t(route)] = 0;
}

void PublishFaults(PlantContext& plant, int route, const std::vector<Fault>& faults, bool trimmed)
{
    RouteCycleState& rc = plant.routeCycle;
    rc.FaultCaption = QStringLiteral("ПУСК МАРШРУТА №") + QString::number(route + 1) + QStringLiteral(" НЕВОЗМОЖЕН!");
    rc.FaultEquipNames.clear();
    rc.FaultMessages.clear();
    for (const Fault& f : faults) {
        rc.FaultEquipNames.append(trimmed ? f.name.trimmed() : f.name);
        rc.FaultMessages.append(trimmed ? f.text.trimmed() : f.text);
    }
}

}  // namespace

qint16 CheckRouteStart(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteRecord* r = RouteAt(t, route);
    if (!r)
        return 1;
    plant.routeCycle.FaultWindowLoaded = false;
    std::vector<Fault> faults;
    for (int k = 0; k < r->Equipment.ItemCount(); ++k) {
        const int e = t.CodeIndex(r->Equipment.Items[size_t(k)]);
        if (!IsEquipIndex(t, e) || t.Equip[size_t(e)].Mode != ElementMode::Machine)
            continue;
        const EquipRecord& eq = t.Equip[size_t(e)];
        std::optional<Fault> fault;
        if (eq.DataSource == 2) {
            const QString text = ModbErrorText(t.Images, eq);
            if (!text.isEmpty())
                fault = Fault { eq.Name, text };
        } else if (HasTrippedSensor(plant, e) > 0) {
            fault = Fault { eq.Name,
                eq.PictureType == PictureKind::Bunker ? TrippedSensorText(plant, e) : MarkSensorFailure(plant, e) };
        }
        if (!fault)
            continue;
        MarkFaultStatus(*r, plant);
        if (faults.size() < size_t(StartCheckFaultLimit))
            faults.push_back(*fault);
    }
    if (faults.empty())
        return 1;
    PublishFaults(plant, route, faults, false);
    return -1;
}

void StartRouteWithSignal(PlantContext& plant, int route)
{
    Tables& t = plant.tables;
    RouteCycleState& rc = plant.routeCycle;
    rc.StartSensorFault = 0;
    rc.FaultWindowLoaded = false;
    RouteRecord* r = RouteAt(t, route);
    if (!r)
        return;
    const int n = route + 1;
    std::vector<Fault> faults;
    for (int k = 0; k < r->Equipment.ItemCount(); ++k) {
        const int e = t.CodeIndex(r->Equipment.Items[size_t(k)]);
        if (!IsEquipIndex(t, e))
            continue;
        const EquipRecord& eq = t.Equip[size_t(e)];
        const EquipStateRecord& st = t.EquipState[size_t(e)];
        if (st.InRepair != 0 || eq.Mode != ElementMode::Machine)
            continue;
        // A checked bunker starts each run without the failure marks of the
        // last one.
        if (eq.PictureType == PictureKind::Bunker && (eq.Flags & 0x4000) != 0)
            rc.Failures.Mask(e) = 0;
        if (HasTrippedSensor(plant, e) > 0) {
            const QString text
                = eq.PictureType == PictureKind::Bunker ? TrippedSensorText(plant, e) : MarkSensorFailure(plant, e);
            if (faults.size() < size_t(StartFaultLimit))
                faults.push_back(Fault { eq.Name, text });
            MarkFaultStatus(*r, plant);
            rc.StartSensorFault = 1;
        }
    }
    if (!faults.empty()) {
        PublishFaults(plant, route, faults, true);
        return;
    }

    // Reversible machines running the wrong way are switched off, every one
    // of them: a later one left running would feed against the route.
    for (int k = 0; k < r->Equipment.ItemCount(); ++k) {
        const qint16 code = r->Equipment.Items[size_t(k)];
        const int e = t.CodeIndex(code);
        if (!IsEquipIndex(t, e) || t.Equip[size_t(e)].Reverse == 0)
            continue;
        const EquipStateRecord& st = t.EquipState[size_t(e)];
        quint8 wrongWay = 0;
        if (code > 2 * t.EquipCodeBase) {
            plant.commands.CmdToChannel0 = 0;
            wrongWay = st.InBits[1];
        } else {
            plant.commands.CmdToChannel0 = 1;
            wrongWay = st.InBits[3];
        }
        if (wrongWay != 1)
            continue;
        if (plant.settings.WorkMode)
            SwitchEquip(plant, e, 0, 1500);
        else
            WriteEquipCommand(plant, e, 0, 1500);
    }
    if (rc.StartCheckOnly)
        return;
    ForgetTurnedMachines(plant, route);

    if (route < int(rc.StartRetryCount.size()))
        rc.StartRetryCount[size_t(route)] = 0;
    // A start given again while the last one runs begins at its warning: what
    // the last one had commanded on and is not running yet is taken back, or
    // it would come on in the middle of the new warning, or after a rebuild
    // or stop of the new start, for no start at all.
    CancelStartUnderWay(plant, route);
    TakeBackRouteEquip(plant, route, *r);
    MarkRouteEquip(t, route, 5, RouteListSel::Equipment);
    // Started again, the route is whole: a stop it was failed out of no
    // longer stands.
    r->StopHeld = false;
    const int aspiration = FindNextRouteEquip(plant, route, RouteListSel::AspList, 1);
    r->Phase = 8;
    r->Timer = 500;
    const Settings& s = plant.settings;
    if (s.BellPresent) {
        if (aspiration >= 0 && rc.StartBellOff) {
            r->Timer = 2000;
        } else if (s.StartBellDuration < 0) {
            r->Timer += 3000;
            StartRouteBell(plant, route, s.StartBellDuration);
        } else {
            r->Timer += s.StartBellDuration;
            StartRouteBell(plant, route, s.StartBellDuration + 3000);
            if (s.BellAtStart) {
                r->Phase = 20;
                r->TimerSaved = r->Timer - BellCheckMs;
                if (r->TimerSaved <= 0)
                    r->TimerSaved = 1;
                r->Timer = BellCheckMs;
            }
        }
        // The first text has a Latin C after the parenthesis, the second a Cyrillic С.
        r->Label = (QStringLiteral("M") + QString::number(n)
            + (aspiration >= 0 ? QStringLiteral(":ПУСК(CИГ.)") : QStringLiteral(":ПУСК(СИГ.)")))
                       .leftJustified(32, QLatin1Char(' '), true);
        RouteLabelState& label = plant.mainWindow.RouteLabel(n);
        label.BackColor = VbRgb(0, 255, 0);
        label.ToolTipText = QStringLiteral("ПУСКОВАЯ СИГНАЛИЗАЦИЯ");
    }
    r->FlagPanel = 2;
    r->IndList = -1;
}

}  // namespace granary
