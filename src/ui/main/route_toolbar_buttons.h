#pragma once
// The route toolbar Toolbar1 of the main window: one click handler for its
// buttons, which composes, prepares, starts, stops, suspends, rebuilds or
// cancels the route CurRouteNum. The buttons' pressed and enabled states live
// in plant.routeCycle.Window (the sequencer releases them too); the select
// and add-branch buttons are mirrored into the picks' composition, which
// hands mimic clicks to route building. Windows are reached through
// RouteToolbarWindows, so a test drives the handler without a widget.
#include "routes/building/route_commands.h"

#include <QString>
#include <functional>

namespace granary {

class MimicPicking;
struct PlantContext;
struct RouteToolbarButton;

struct RouteToolbarWindows
{
    std::function<void()> showStartStop;  // frmStartStop, RouteCommand set
    std::function<void()> unloadStartStop;
    std::function<void()> showSend;  // frmSend, plant.routeBuild.IntakeCommand set
    std::function<void()> showRouteProperty;  // frmRouteProperty
    std::function<void()> showRouteEmergency;  // frmRouteEmergency, filled by the check
    std::function<void()> unloadRouteEmergency;
};

// Keys of the toolbar's buttons, in toolbar order.
inline constexpr const char* RouteToolbarKeys[] = { "tbr1AddBranch", "tbr1Select", "tbr1Prepare", "tbr1Unselect",
    "tbr1Start", "tbr1Stop", "tbr1Rebuild", "tbr1Stop1" };

class RouteToolbar
{
public:
    // Installs the sequencer's call of UnselectRoute for the route that
    // ends its preparation with no route open here; the destructor removes it.
    RouteToolbar(PlantContext& plant, MimicPicking& picking);
    ~RouteToolbar();
    RouteToolbar(const RouteToolbar&) = delete;
    RouteToolbar& operator=(const RouteToolbar&) = delete;

    RouteCommandState command;
    RouteToolbarWindows windows;
    // Mirror of tbr1AddBranch, to restore it after a refused preparation.
    bool AddBranchPressed = false;

    // The route the toolbar acts on (1-based, 0 none).
    int CurRouteNum() const;
    // The button of `key` in the window model; nullptr for an unknown key.
    RouteToolbarButton* Button(const QString& key);
    // Sets a button's pressed state, the picks' mirror included.
    void SetValue(const QString& key, qint16 value);

    // The click: the caller has set the clicked button's Value (a latching
    // button toggles) before it calls this.
    void Toolbar1_ButtonClick(const QString& key);
    // Cancels the selection of route `n` (the picks' UnselectRoute) and
    // releases the buttons it releases.
    void UnselectRoute(int n);

private:
    void AddBranchClick();
    void SelectClick(int n);
    void PrepareClick(int n);
    void StartClick(int n);
    void StopClick(int n);
    void Stop1Click(int n);
    void RebuildClick(int n);
    // Refusal of a preparation check: the operator corrects and retries.
    void RefusePrepare(int n, const QString& message);
    void ShowStartStop(qint16 routeCommand);

    PlantContext& plant_;
    MimicPicking& picking_;
};

}  // namespace granary
