#pragma once
// Project "dorv2": four two-way flaps each send one feeding machine's grain
// into line 1 (flap at position 1) or line 2 (position 2). The hooks stop a
// feeder whose line is not ready or whose route failed, and colour each
// flap's two mimic lines. They keep no state of their own: the feeders'
// command countdowns are shared with the command layer.
namespace granary {

struct PlantContext;

class Dorv2Site
{
public:
    // Every scan, after the interlock rules.
    void RunSiteInterlocks(PlantContext& plant);
    // Inside the failure stop of route index 0 (line 1) or 1 (line 2).
    void SiteRouteStopStep(PlantContext& plant, int route);
    // The line a flap points to green, its other line grey.
    void ColorSiteLines(PlantContext& plant);
};

}  // namespace granary
