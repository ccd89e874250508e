#include "sites/ob_dorv2.h"

#include "mimic/line_colours.h"
#include "mimic/machine_display.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/cycle_state.h"
#include "plant/machine_view.h"
#include "plant/plant_context.h"
#include "sites/site_convention.h"

#include <array>

namespace granary {

namespace {

struct FlapPair
{
    int flap;
    int partner;  // the machine that feeds the flap
};
constexpr std::array<FlapPair, 4> Pairs = { { { 103, 99 }, { 102, 96 }, { 91, 97 }, { 90, 98 } } };

// Line 1 needs its elevator running and its chain started; 149, 39, 187 and
// 12 may be in repair, 146 may not.
constexpr int Line1Drive = 21;
constexpr std::array<int, 4> Line1Chain = { 149, 39, 187, 12 };
constexpr int Line1Last = 146;
// Line 2 has no repair exemption.
constexpr int Line2Drive = 20;
constexpr std::array<int, 5> Line2Chain = { 148, 43, 186, 13, 144 };

constexpr qint16 AtLine1 = 1;
constexpr qint16 AtLine2 = 2;
constexpr qint32 StopMs = 4000;
constexpr int StoppedPicture = 1;

bool HasFlaps(const Tables& t)
{
    for (const FlapPair& p : Pairs)
        if (!HasFixedItems(t, { p.flap }))
            return false;
    return true;
}

bool HasDorv2Items(const Tables& t)
{
    if (!HasFlaps(t) || !HasFixedItems(t, { Line1Drive, Line1Last, Line2Drive }))
        return false;
    for (const FlapPair& p : Pairs)
        if (!HasFixedItems(t, { p.partner }))
            return false;
    for (const int index : Line1Chain)
        if (!HasFixedItems(t, { index }))
            return false;
    for (const int index : Line2Chain)
        if (!HasFixedItems(t, { index }))
            return false;
    return true;
}

qint16 State(const Tables& t, int index)
{
    return t.EquipState[size_t(index)].RunState;
}

bool Line1Ready(const Tables& t)
{
    if (!RunningStrict(State(t, Line1Drive)))
        return false;
    for (const int index : Line1Chain)
        if (t.EquipState[size_t(index)].InRepair == 0 && State(t, index) == 0)
            return false;
    return State(t, Line1Last) != 0;
}

bool Line2Ready(const Tables& t)
{
    if (!RunningStrict(State(t, Line2Drive)))
        return false;
    for (const int index : Line2Chain)
        if (State(t, index) == 0)
            return false;
    return true;
}

// The partner's stop once its last command's countdown has run out: a
// countdown still running is counted down, and one that reaches exactly 0
// gives the stop on the next cycle. The command sets the countdown again, so
// the stop repeats while the condition holds. True when the command went out.
bool DelayedStop(PlantContext& plant, int partner)
{
    EquipStateRecord& st = plant.tables.EquipState[size_t(partner)];
    if (st.Countdown > 0) {
        st.Countdown -= plant.cycle.CycleTimeMs;
        if (st.Countdown >= 0)
            return false;
        st.Countdown = 0;
    }
    SiteSwitch(plant, partner, false, StopMs, StopMs, false);
    return true;
}

}  // namespace

void Dorv2Site::RunSiteInterlocks(PlantContext& plant)
{
    if (!plant.settings.Site.RunsBoardStationInterlocks())
        return;
    Tables& t = plant.tables;
    if (!HasDorv2Items(t))
        return;
    // Every state is taken before the first stop: a stop in this call changes
    // nothing the rest of the call sees.
    std::array<qint16, Pairs.size()> flap {};
    std::array<qint16, Pairs.size()> partner {};
    for (size_t k = 0; k < Pairs.size(); ++k) {
        flap[k] = State(t, Pairs[k].flap);
        partner[k] = State(t, Pairs[k].partner);
    }
    const bool ready1 = Line1Ready(t);
    const bool ready2 = Line2Ready(t);
    for (size_t k = 0; k < Pairs.size(); ++k) {
        if (flap[k] != AtLine1 || !RunningStrict(partner[k]) || ready1)
            continue;
        if (!DelayedStop(plant, Pairs[k].partner))
            continue;
        ShowMotorState(plant, Pairs[k].partner, StoppedPicture);
        if (!plant.settings.WorkMode)
            MachineRunState(t.EquipState[size_t(Pairs[k].partner)]).DemoFault() = 0;
    }
    for (size_t k = 0; k < Pairs.size(); ++k) {
        if (flap[k] != AtLine2 || !RunningStrict(partner[k]) || ready2)
            continue;
        if (DelayedStop(plant, Pairs[k].partner))
            ShowMotorState(plant, Pairs[k].partner, StoppedPicture);
    }
}

void Dorv2Site::SiteRouteStopStep(PlantContext& plant, int route)
{
    if (!plant.settings.Site.RunsBoardStationInterlocks() || (route != 0 && route != 1))
        return;
    const Tables& t = plant.tables;
    if (!HasDorv2Items(t))
        return;
    // Route index 0 carries line 1, route index 1 line 2. The partner is
    // stopped whatever its own state.
    const qint16 position = route == 0 ? AtLine1 : AtLine2;
    std::array<qint16, Pairs.size()> flap {};
    for (size_t k = 0; k < Pairs.size(); ++k)
        flap[k] = State(t, Pairs[k].flap);
    for (size_t k = 0; k < Pairs.size(); ++k)
        if (flap[k] == position)
            DelayedStop(plant, Pairs[k].partner);
}

void Dorv2Site::ColorSiteLines(PlantContext& plant)
{
    if (!plant.settings.Site.ColoursLinesByFlaps())
        return;
    const Tables& t = plant.tables;
    if (!HasFlaps(t))
        return;
    std::array<qint16, Pairs.size()> flap {};
    for (size_t k = 0; k < Pairs.size(); ++k)
        flap[k] = State(t, Pairs[k].flap);
    for (const qint16 position : { AtLine1, AtLine2 }) {
        for (size_t k = 0; k < Pairs.size(); ++k) {
            if (flap[k] != position)
                continue;
            const EquipRecord& eq = t.Equip[size_t(Pairs[k].flap)];
            const int line1 = eq.Lines[0];
            const int line2 = eq.Lines[1];
            // A flap without both line numbers is a fault of the project:
            // colouring "line 0" would paint no line, or a wrong one.
            if (line1 <= 0 || line2 <= 0)
                continue;
            const int active = position == AtLine1 ? line1 : line2;
            const int other = position == AtLine1 ? line2 : line1;
            ColorLine(plant, active - 1, 0, 255, 0);
            ColorLine(plant, other - 1, 128, 128, 128);
        }
    }
}

}  // namespace granary
