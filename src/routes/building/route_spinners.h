#pragma once
// The spinners of the main window that feed route building and the pulse
// panels: the silo spinner of each silo element (a pointer over the 84 silo
// places of the element's silo group, shown in its number box), the silo
// number box itself, the route variant spinner, and the set-value spinner of
// an inverter panel driven through analog modules. Data only: the window
// passes the clicks in and paints the display records.
#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

namespace granary {

struct PlantContext;

// Silo places of one group: three sections of 28.
inline constexpr int SiloGroupPlaces = 84;

// Per silo element (equipment index), for as long as the mimic is loaded.
struct SiloSpinnerState
{
    // Pointer over the group's places: section p / 28, slot p % 28. A search
    // down past place 0 leaves it at -1 until the next click.
    std::vector<qint16> SiloFill;
    // Spinner value the handler accepted last; only the direction of a change counts.
    std::vector<qint16> SiloSpinPrev;
    // Place of the silo shown last; a search that finds none returns there.
    std::vector<qint16> SiloFillSaved;

    // Zeroes the arrays for elements 0..equipCount.
    void Size(int equipCount);
    bool Holds(int index) const { return index >= 0 && size_t(index) < SiloFill.size(); }
};

// Who the silo number boxes report to.
struct SiloSpinnerHooks
{
    // Route number (from 1) the route toolbar acts on; its silo numbers follow the boxes.
    std::function<qint16()> curRouteNum;
    // Route number (from 1) under composition, and the cancelling of that composition.
    std::function<qint16()> selRouteNum;
    std::function<void(int routeIndex)> resetSelectRoute;
};

// The text of silo element `index`'s number box (its display caption).
QString SiloBoxText(const PlantContext& plant, int index);

// Writes the number box of silo element `index`; the change reaches the
// route's start or end silo number as typing does.
void SetSiloBoxText(PlantContext& plant, const SiloSpinnerHooks& hooks, int index, const QString& text);
// What a change of the number box does: route CurRouteNum takes the text as
// its start silo number (element is a start point) or end silo number.
void txtSyl_Change(PlantContext& plant, const SiloSpinnerHooks& hooks, int index);

// A click on the silo spinner of element `index` that left the spinner at
// `value`: moves the pointer to the next silo in the click's direction and
// shows it. Does nothing while the element's route is selected or further on.
void updSyl_Change(PlantContext& plant, SiloSpinnerState& state, const SiloSpinnerHooks& hooks, int index, int value);

// Route `route` (0-based) loses every sluice of silo element `index` from its
// source silos, and gains again the sluice of the section shown.
void ExcludeSilo(PlantContext& plant, int route, int index);
void IncludeSilo(PlantContext& plant, const SiloSpinnerState& state, const SiloSpinnerHooks& hooks, int route, int index);

// The variant spinner of the route being composed moved to `value` (from 1):
// switches the route to that variant and names another route holding its
// equipment in the failure line. Without a route composed it hides the frame.
void UpDown1_Change(PlantContext& plant, int value);

// The set-value spinner of pulse element `index`. Inverters driven through
// analog modules (Flags 5) step their set value (a real number) by the
// element's step within the spinner's range; the others count whole numbers.
// A changed value not yet sent greys the value box.
void UpDownPer_Change(PlantContext& plant, int index);
void UpDownPer_UpClick(PlantContext& plant, int index);
void UpDownPer_DownClick(PlantContext& plant, int index);
// Grey of a value box holding a value not yet sent.
qint32 UnsentValueColor();

}  // namespace granary
