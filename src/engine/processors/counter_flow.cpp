/*
 * Watches a machine through the counter shown in a linked text field. Each call compares the
 * counter with the value last seen: an unchanged one adds to a standstill time while the machine
 * runs, and a changed one clears time and alarm and passes the new total to the machine's routes.
 * The time and alarm belong to the machine's record, while the limit, the bell setting and the
 * coloured label belong to the field.
 */
#include "engine/processors/counter_flow.h"

#include "alarms/alarm_bells.h"
#include "model/equip_index.h"
#include "plant/cycle_state.h"
#include "plant/machine_view.h"
#include "plant/plant_context.h"
#include "mimic/element_display.h"
#include "model/equip_kinds.h"
#include "model/tables.h"
#include "alarms/failure_messages.h"
#include "plant/text_field_view.h"
#include "util/text_trim.h"
#include "util/vb.h"
#include "util/vb_color.h"

namespace granary {

namespace {

constexpr qint32 StandstillColor = VbRgb(255, 128, 128);
constexpr qint32 MovingColor = VbRgb(255, 255, 192);
constexpr qint32 AlarmBellMs = 15000;

}  // namespace

void SuperviseCounterFlow(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[static_cast<size_t>(index)];
    EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    const int linked = eq.Chan[2].Channel;
    if (linked == 0 || !IsEquipIndex(t, linked))
        return;
    const EquipRecord& field = t.Equip[static_cast<size_t>(linked)];
    if (field.PictureType != PictureKind::TextField)
        return;
    // TimeParam is in minutes: 2 gives 120000 ms. The product is formed in 64 bits so it cannot
    // overflow.
    const qint64 limitMs = qint64(field.TimeParam) * 60000;
    // Both sides are rounded to whole numbers, so a change within the same whole number is not
    // movement.
    const double seen = RoundHalfEven(MachineRunState(st).CounterSeen());
    const double now = RoundHalfEven(TextFieldState(t.EquipState[static_cast<size_t>(linked)]).ShownValue());
    ElementDisplayRecord* label = plant.mimic.Element(linked);

    if (seen == now) {
        // One alarm per standstill: it is held until the counter moves, even if the machine stops
        // meanwhile.
        if (MachineRunState(st).CounterStandstillAlarm() != 0)
            return;
        // Standstill counts only while the machine runs (feedback on): a
        // stopped machine is expected to leave its counter still, and each
        // run gets the whole allowance.
        if (st.RunState != 1 && st.RunState != 3) {
            st.Countdown = 0;
            return;
        }
        st.Countdown += plant.cycle.CycleTimeMs;
        if (st.Countdown <= limitMs)
            return;
        if (label)
            label->BackColor = StandstillColor;
        MachineRunState(st).CounterStandstillAlarm() = 1;
        const QString name = TrimPlanText(eq.Name);
        ShowFailureMsg(plant, name);
        AddJournalMsg(plant, name);
        if (field.BellNum != 0)
            StartAlarmBell2(plant, AlarmBellMs, linked);
        return;
    }
    // Any difference counts as movement, a falling counter included.
    st.Countdown = 0;
    if (label)
        label->BackColor = MovingColor;
    MachineRunState(st).CounterStandstillAlarm() = 0;
    MachineRunState(st).CounterSeen() = now;
    // The routes holding the machine carry what its counter shows.
    const int routes = std::min<int>(RouteMarkCount, std::min<int>(t.RouteCount, static_cast<int>(t.Routes.size())));
    for (int r = 0; r < routes; ++r)
        if (st.RouteMarks[static_cast<size_t>(r)] > 0)
            t.Routes[static_cast<size_t>(r)].Mass = now;
}

}  // namespace granary
