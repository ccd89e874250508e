#pragma once
// Project "dorv2": four two-way flaps each send one feeding machine's grain
// into line 1 (flap at position 1) or line 2 (position 2). The hooks stop a
// feeder whose line is not ready or whose route failed, and colour each
// flap's two mimic lines. They keep no state of their own: the feeders'
// command countdowns are shared with the command layer.
//
// Project "dorv3" (the same module) switches power-factor compensation steps
// by the number of its running motors, from DATA/dorv3_CosinePhi.lst.
#include "sites/cosine_phi_list.h"

#include <QString>
#include <QtGlobal>

#include <vector>

namespace granary {

struct PlantContext;
class SiteProfile;
struct Tables;

class Dorv2Site
{
public:
    // Every scan, after the interlock rules.
    void RunSiteInterlocks(PlantContext& plant);
    // Inside the failure stop of route index 0 (line 1) or 1 (line 2).
    void SiteRouteStopStep(PlantContext& plant, int route);
    // The line a flap points to green, its other line grey.
    void ColorSiteLines(PlantContext& plant);

    // "dorv3", once at start-up after the plan: the list below the program
    // folder, its entries in file order. A missing or damaged list leaves no
    // entries, so no step is switched.
    void LoadCosinePhiList(const SiteProfile& profile, const QString& programFolder, const Tables& tables);
    // Every scan, after the interlock rules: every 12th call counts the
    // running motors of each entry and switches the first four steps.
    void CheckCosinePhi(PlantContext& plant);

    const std::vector<CosinePhiEntry>& CosinePhiList() const { return cosinePhi_; }

private:
    void SwitchCosinePhiOutputs(PlantContext& plant);

    std::vector<CosinePhiEntry> cosinePhi_;
    qint16 cosinePhiTick_ = 0;
};

}  // namespace granary
