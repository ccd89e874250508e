#pragma once
// Per-project additions to the main cycle and the scan. Each hook compares the
// project name with its own and returns at once for every other project.
#include <QtGlobal>

class QString;

namespace granary {

struct PlantContext;

// Failure-message text board of "dorv2".
void SendDisplayMessage(PlantContext& form, quint8 kind, const QString& text);
// "dorv2": recolours mimic lines from the states of fixed equipment items.
void ColorSiteLines(PlantContext& form);
// "dorv3": per-scan check of the cos-phi list.
void CheckCosinePhi(PlantContext& form);
// "Daderivavu_": timing of the filtration stages, once per blink tick.
void TickFilterCycle(PlantContext& form);
// "Dulrek2": draws a valve element open or closed in place of every machine processor.
void ShowValveState(PlantContext& form, int index);

// Site objects whose interlocks and pulse timing run after the equipment loop.
class SiteInterlocks
{
public:
    void RunGateInterlock(PlantContext& form);
    void RunSiteInterlocks(PlantContext& form);
    void SitePulseTick(PlantContext& form);
};

struct SiteHooks
{
    SiteInterlocks ob_Kelmada;
    SiteInterlocks ob_baln;
    SiteInterlocks ob_Kastelm;
    SiteInterlocks ob_dorv2;
};

}  // namespace granary
