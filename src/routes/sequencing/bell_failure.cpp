#include "routes/sequencing/bell_failure.h"

#include "plant/plant_context.h"
#include "routes/sequencing/route_cycle.h"
#include "util/dialog_service.h"

#include <algorithm>

namespace granary {

namespace {

bool IsRoute(int route)
{
    return route >= 0 && route < BellFailureRoutes;
}

BellFailureState& State(PlantContext& plant)
{
    return plant.routeCycle.BellFailure;
}

// Window load: its answer is reset and the variant chosen.
void Load(PlantContext& plant, int route)
{
    BellFailureState& s = State(plant);
    if (!s.show) {
        // No window to answer in (a headless run): the bell failure is
        // reported, and a route's start is abandoned, as НЕТ would: no
        // machine starts without its warning bell.
        if (IsRoute(route)) {
            plant.dialogs.Notify(BellFailureStartText, DialogIcon::Warning, BellFailureCaption);
            s.BellFailureAnswer[size_t(route)] = -1;
            s.BellFailureAnswered[size_t(route)] = -1;
        } else {
            s.BellTestMode = 0;
            plant.dialogs.Notify(BellFailureCaption, DialogIcon::Warning);
        }
        return;
    }
    s.Loaded = true;
    s.AskingRoute = route;
    if (IsRoute(route)) {
        s.BellFailureAnswered[size_t(route)] = 0;
        s.BellFailureAnswer[size_t(route)] = 0;
    }
    // A route's question always offers its answer: the test variant has none,
    // and the route would wait in its bell step for good.
    if (!IsRoute(route)) {
        s.cmdYesVisible = false;
        s.cmdNoVisible = false;
        s.cmdOkVisible = true;
        s.BellTestMode = 0;
        s.labSend = BellFailureTestText;
    } else {
        s.cmdYesVisible = true;
        s.cmdNoVisible = true;
        s.cmdOkVisible = false;
        s.labSend = BellFailureStartText;
    }
    s.show();
}

void AskNextWaiting(PlantContext& plant)
{
    BellFailureState& s = State(plant);
    while (!s.Waiting.empty()) {
        const int next = s.Waiting.front();
        s.Waiting.pop_front();
        if (IsRoute(next) && s.BellFailureAnswered[size_t(next)] == 0) {
            Load(plant, next);
            return;
        }
    }
}

}  // namespace

void ShowBellFailureForRoute(PlantContext& plant, int route)
{
    if (!IsRoute(route))
        return;
    BellFailureState& s = State(plant);
    s.BellFailureAnswered[size_t(route)] = 0;
    s.BellFailureAnswer[size_t(route)] = 0;
    if (s.Loaded && s.AskingRoute != route) {
        // One window: the question of this route comes when the one shown is
        // answered, so no answer is ever taken for the wrong route.
        if (std::find(s.Waiting.begin(), s.Waiting.end(), route) == s.Waiting.end())
            s.Waiting.push_back(route);
        return;
    }
    Load(plant, route);
}

void ShowBellFailure(PlantContext& plant)
{
    BellFailureState& s = State(plant);
    if (s.Loaded)
        return;
    Load(plant, -1);
}

void BellFailureYes(PlantContext& plant)
{
    BellFailureState& s = State(plant);
    if (!s.Loaded || !s.cmdYesVisible)
        return;
    if (IsRoute(s.AskingRoute)) {
        s.BellFailureAnswer[size_t(s.AskingRoute)] = 1;
        s.BellFailureAnswered[size_t(s.AskingRoute)] = -1;
    }
    UnloadBellFailure(plant);
}

void BellFailureNo(PlantContext& plant)
{
    BellFailureState& s = State(plant);
    if (!s.Loaded || !s.cmdNoVisible)
        return;
    if (IsRoute(s.AskingRoute)) {
        s.BellFailureAnswer[size_t(s.AskingRoute)] = -1;
        s.BellFailureAnswered[size_t(s.AskingRoute)] = -1;
    }
    // The window stays with the text until the operator releases the route
    // button or closes it.
    s.labSend = BellFailureStopText;
    s.cmdNoVisible = false;
    s.cmdYesVisible = false;
    if (s.show)
        s.show();
}

void BellFailureOk(PlantContext& plant)
{
    BellFailureState& s = State(plant);
    if (!s.Loaded || !s.cmdOkVisible)
        return;
    UnloadBellFailure(plant);
}

void UnloadBellFailure(PlantContext& plant)
{
    BellFailureState& s = State(plant);
    if (!s.Loaded)
        return;
    s.Loaded = false;
    s.AskingRoute = -1;
    if (s.unload)
        s.unload();
    AskNextWaiting(plant);
}

bool BellFailureAnswerOf(const PlantContext& plant, int route, qint16& answer)
{
    answer = 0;
    if (!IsRoute(route))
        return false;
    const BellFailureState& s = plant.routeCycle.BellFailure;
    if (s.BellFailureAnswered[size_t(route)] == 0)
        return false;
    answer = s.BellFailureAnswer[size_t(route)];
    return true;
}

}  // namespace granary
