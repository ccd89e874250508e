#pragma once
// Per-project additions to the main cycle and the scan. Each hook compares the
// project name with its own and returns at once for every other project.
#include <QtGlobal>

class QString;

namespace granary {

struct PlantContext;

// Failure-message text board of "dorv2".
void SendDisplayMessage(PlantContext& plant, quint8 kind, const QString& text);
// "dorv2": recolours mimic lines from the states of fixed equipment items.
void ColorSiteLines(PlantContext& plant);
// "dorv3": per-scan check of the cos-phi list.
void CheckCosinePhi(PlantContext& plant);
// "Daderivavu_": timing of the filtration stages, once per blink tick.
void TickFilterCycle(PlantContext& plant);
// "Dulrek2": draws a valve element open or closed in place of every machine processor.
void ShowValveState(PlantContext& plant, int index);

// Site objects whose interlocks and pulse timing run after the equipment loop.
class SiteInterlocks
{
public:
    void RunGateInterlock(PlantContext& plant);
    void RunSiteInterlocks(PlantContext& plant);
    void SitePulseTick(PlantContext& plant);
};

struct SiteHooks
{
    SiteInterlocks ob_Kelmada;
    SiteInterlocks ob_baln;
    SiteInterlocks ob_Kastelm;
    SiteInterlocks ob_dorv2;
};

}  // namespace granary
