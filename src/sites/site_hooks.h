#pragma once
// Per-project additions to the main cycle and the scan. Each hook compares the
// project name with its own and returns at once for every other project.
#include "sites/ob_baln.h"
#include "sites/ob_dalsk.h"
#include "sites/ob_dorv2.h"
#include "sites/ob_dulrek2.h"
#include "sites/ob_kastelm.h"
#include "sites/ob_kelmada.h"
#include "sites/ob_tavelunka_f.h"

#include <QtGlobal>

class QString;

namespace granary {

struct PlantContext;

// Failure-message text board of "dorv2".
void SendDisplayMessage(PlantContext& plant, quint8 kind, const QString& text);
// "dorv2": colours the lines of its four flaps (Dorv2Site::ColorSiteLines).
void ColorSiteLines(PlantContext& plant);
// "dorv3": per-scan check of the cos-phi list.
void CheckCosinePhi(PlantContext& plant);
// "Daderivavu_": timing of the filtration stages, once per blink tick.
void TickFilterCycle(PlantContext& plant);
// "Dulrek2": draws a valve element open or closed in place of every machine
// processor (Dulrek2Site::ShowValveState).
void ShowValveState(PlantContext& plant, int index);

// One object per site module, each with its own state, named as the modules
// are. The scan calls their hooks at fixed points (RunScanCycle); each hook
// asks the site profile first and returns at once for every other project.
struct SiteHooks
{
    KelmadaSite ob_Kelmada;
    BalnSite ob_baln;
    KastelmSite ob_Kastelm;
    Dorv2Site ob_dorv2;
    DalskSite ob_Dalsk;
    Dulrek2Site ob_Dulrek2;
    FiltrationSite ob_TavelunkaF;
};

}  // namespace granary
