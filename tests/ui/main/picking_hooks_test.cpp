// What the main window gives the mimic's picks: every service they call is
// installed, and the route label's press shows a running route's lines red
// until it is let go.
#include "mimic/display_record.h"
#include "mimic/line_colours.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "support/demo_main_window.h"
#include "ui/main/mimic_picking.h"
#include "util/vb_color.h"

#include <gtest/gtest.h>

#include <set>

namespace granary {
namespace {

// The fixture opens the demonstration main window before each test, and the tests reach the
// picking object through it. One test reads the installed callbacks without calling them. The
// other writes a route straight into the plant tables, calls the label's mouse handlers and reads
// the resulting colours back from the mimic's segments, so the route record is the input and the
// segment list the output.
class PickingHooks : public test::DemoMainWindowTest
{
protected:
    void SetUp() override { OpenDemoMainWindow(); }
};

TEST_F(PickingHooks, TheMainWindowInstallsEveryServiceThePicksCall)
{
    ASSERT_FALSE(HasFatalFailure());
    // The namespace is spelled out because inside this test the plain name PickingHooks finds the
    // fixture class, not the structure of callbacks.
    const granary::PickingHooks& h = window->Picking()->hooks;
    // The conversion to bool only asks whether a callable is set. Each result travels with its
    // name so that a failure says which one is missing. The table is kept by hand: a callback
    // added to the structure goes unchecked until it gets a row here.
    const std::pair<const char*, bool> hooks[] = {
        { "selectEquipment", bool(h.selectEquipment) },
        { "createRoute", bool(h.createRoute) },
        { "clearRouteSelection", bool(h.clearRouteSelection) },
        { "updateVariantSelector", bool(h.updateVariantSelector) },
        { "clearRouteMarks", bool(h.clearRouteMarks) },
        { "hideSearchMarker", bool(h.hideSearchMarker) },
        { "showFoundEquipment", bool(h.showFoundEquipment) },
        { "drawEquipCaptionFont", bool(h.drawEquipCaptionFont) },
        { "drawLevelMark", bool(h.drawLevelMark) },
        { "emptySiloNumber", bool(h.emptySiloNumber) },
        { "showEquipPanel", bool(h.showEquipPanel) },
        { "showBunkerPanel", bool(h.showBunkerPanel) },
        { "showGatePanel", bool(h.showGatePanel) },
        { "showOpcValueWindow", bool(h.showOpcValueWindow) },
        { "showBlastWindow", bool(h.showBlastWindow) },
        { "showListOfRepairs", bool(h.showListOfRepairs) },
        { "unloadRouteEmergency", bool(h.unloadRouteEmergency) },
        { "unloadPulseDialogs", bool(h.unloadPulseDialogs) },
        { "showDebugRoute", bool(h.showDebugRoute) },
        { "showDebugCan", bool(h.showDebugCan) },
        { "showAlarmArch", bool(h.showAlarmArch) },
        { "focusMainWindow", bool(h.focusMainWindow) },
        { "saveCommutRecord", bool(h.saveCommutRecord) },
        { "sendDisplayMessage", bool(h.sendDisplayMessage) },
        { "sendBoardStationText", bool(h.sendBoardStationText) },
        { "colorRouteLines", bool(h.colorRouteLines) },
        { "colorRouteLinesByState", bool(h.colorRouteLinesByState) },
        { "runProgram", bool(h.runProgram) },
        { "showDeviceMenu", bool(h.showDeviceMenu) },
        { "showButtonList", bool(h.showButtonList) },
    };
    // Not listed: popup (the menu's own popup when none is given) and
    // reconnectIntakeServer, which the status area installs with its label.
    for (const auto& [name, installed] : hooks)
        EXPECT_TRUE(installed) << name;
}

TEST_F(PickingHooks, PressingARunningRoutesLabelShowsItsLinesRedUntilLetGo)
{
    ASSERT_FALSE(HasFatalFailure());
    PlantContext& plant = station->runtime.engine.Context();
    RouteRecord& route = plant.tables.Routes.at(0);
    route.Status = 4;
    route.LineList.Count = 1;
    route.LineList.Lines[0] = 1;
    route.LineList.LineMode = 7;
    // Gathering the distinct colours into a set lets one comparison cover the whole line: a single
    // segment left in another colour adds a second member and breaks the equality.
    auto colours = [&] {
        std::set<qint32> seen;
        for (const MimicLineSegment& s : station->runtime.elements.Segments)
            if (s.Line == 0)
                seen.insert(s.Color);
        return seen;
    };
    ASSERT_FALSE(colours().empty());
    window->Picking()->lblRouteStat_MouseDown(1, 1, 0);
    EXPECT_EQ(colours(), std::set<qint32> { VbRgb(255, 0, 0) });
    window->Picking()->lblRouteStat_MouseUp(1, 1, 0);
    // The expected colour is worked out from LineMode 7, not remembered from before the press,
    // because the record was changed above without a redraw.
    EXPECT_EQ(colours(), std::set<qint32> { LineModeColor(7) });
}

}  // namespace
}  // namespace granary
