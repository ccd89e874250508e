/*
 * Runs one pass over the plant in a fixed order: input bits are unpacked first, then each used
 * equipment slot is read and dispatched, then the bell test is judged and the plant-wide rules
 * run. CycleState carries what must outlive a pass, namely the first-scan flag and the bell test's
 * timer. Start-up work brackets the item loop of the first pass, and FirstCycle stays set until
 * that loop is over. Nearly every step goes through Confined, so a throwing step costs only
 * itself.
 */
#include "engine/scan_cycle.h"

#include "alarms/daily_log.h"
#include "alarms/shift_totals_record.h"
#include "commands/equip_commands.h"
#include "plant/cycle_state.h"
#include "engine/dispatch.h"
#include "engine/input_images.h"
#include "plant/plant_context.h"
#include "engine/processors/mimic_panel_lamps.h"
#include "plant/output_readback.h"
#include "engine/processors/repair_markers.h"
#include "engine/run_hours.h"
#include "interlocks/logic_rules_run.h"
#include "model/equip_kinds.h"
#include "model/settings.h"
#include "model/tables.h"
#include "routes/sequencing/route_cycle.h"
#include "sites/site_hooks.h"
#include "model/main_window_display.h"
#include "util/atomic_file.h"
#include "util/clock.h"
#include "util/file_lookup.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <exception>

namespace granary {

Q_LOGGING_CATEGORY(lcScan, "granary.scan")

const char* const FirstScanBanner = "############  СОСТОЯНИЯ МЕХАНИЗМОВ ПРИ ВХОДЕ В ПРОГРАММУ! ############";

namespace {

// Cycle time the operator's bell test waits for the bells' answer.
constexpr qint32 BellCheckWaitMs = 4000;

// A fault in one item or one plant-wide step ends that item or step for this
// scan; the scan goes on with the next.
template <typename F> void Confined(const char* what, int index, F&& step)
{
    // The name and index serve only the warning; plant-wide steps pass 0. Whatever the step
    // changed before it threw stays changed, since nothing is rolled back.
    try {
        step();
    } catch (const std::exception& e) {
        qCWarning(lcScan) << what << index << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcScan) << what << index << "failed";
    }
}

// "Dulrek2" keeps the last shift values in "LastData.dtfl" of its scales
// folder: three records, made once when the file is missing.
void CreateLastDataFile(PlantContext& plant)
{
    const QString& raw = plant.settings.ScaleBasePath;
    if (raw.isEmpty())
        return;
    const QString folder = ProjectPath(plant.programFolder, plant.programFolder, raw);
    const QString path = JoinPath(folder, QStringLiteral("LastData.dtfl"));
    // An existing file is left untouched, so its values survive a restart. A missing scales folder
    // is not created here; the file is then simply not made.
    if (path.isEmpty() || QFile::exists(path) || !QDir(folder).exists())
        return;
    QByteArray data;
    // Taken once, so the three records carry the same time.
    const QDateTime now = plant.clock.Now();
    for (quint8 k = 1; k <= 3; ++k)
        data += PackShiftTotalsRecord({ k, 1, QString(), now, 0.0 });
    ReplaceFileAtomically(path, data);
}

void FirstScanStart(PlantContext& plant)
{
    const Settings& s = plant.settings;
    // Outputs are initialised only while WorkMode is off.
    if (!s.WorkMode) {
        InitEquipRegOutputs(plant);
        InitEquipOutputs(plant);
    }
    if (s.Site.WritesLastDataFile())
        CreateLastDataFile(plant);
    // Every panel controller is told twice to start its lamps afresh.
    if (s.MnemoPresence) {
        // The smaller of the configured count and the list size keeps the index inside the list; a
        // count of zero or less sends nothing.
        const int panels = std::min<int>(s.MnemoControllerCount, static_cast<int>(s.MnemoControllers.size()));
        for (int j = 0; j < panels; ++j) {
            const int node = s.MnemoControllers[static_cast<size_t>(j)];
            plant.SendFrame({ node, 1, 0, 4, 51, 0 });
            plant.SendFrame({ node, 1, 0, 4, 51, 0 });
        }
    }
    SendMnemoLampMask(plant);
    if (s.Site.HasLineLampPanel() && s.LineLampsOn) {
        plant.SendFrame({ 22, 1, 0, 4, 113, 0 });
        plant.SendFrame({ 22, 1, 0, 4, 113, 0 });
    }
    WriteLogLine(plant, QString::fromUtf8(FirstScanBanner), 0);
}

void FirstScanEnd(PlantContext& plant)
{
    plant.mainWindow.Visible = true;
    // Cleared before the confined steps below, so a failure in them cannot make the next scan
    // start up again.
    plant.cycle.FirstCycle = false;
    Confined("repair markers", 0, [&] { ShowSensorRepairMarkers(plant); });
    if (plant.settings.Site.ColoursLinesByFlaps())
        Confined("site lines", 0, [&] { ColorSiteLines(plant); });
    // Closes the block that FirstScanBanner opened; lines the item loop logs on the first scan
    // fall between the two.
    WriteLogLine(plant, QString(71, QLatin1Char('#')), 0);
}

}  // namespace

void RunScanCycle(PlantContext& plant, ElementProcessors& processors)
{
    CycleState& cycle = plant.cycle;
    Tables& t = plant.tables;

    UnpackInputBits(plant);
    UnpackInputBits2(plant);

    // If a start step throws, the remaining ones are skipped and not retried, because FirstScanEnd
    // still clears the flag in this same scan.
    if (cycle.FirstCycle)
        Confined("first scan", 0, [&] { FirstScanStart(plant); });

    // Set afresh before the loop, so the result copied after it speaks for this scan alone.
    cycle.AllBellsOk = true;
    // Slots count from 1, and both tables must hold the slot. With EquipCount 10 but only 8
    // entries in EquipState, the last slot is 7; an empty table gives -1 and the loop does not
    // run.
    const int last = std::min<int>(t.EquipCount, static_cast<int>(std::min(t.Equip.size(), t.EquipState.size())) - 1);
    for (int i = 1; i <= last; ++i) {
        const EquipRecord& eq = t.Equip[static_cast<size_t>(i)];
        // Network indicators show the link whether or not their slot is in use.
        if (eq.PictureType == PictureKind::ModbusRtuNetIndicator) {
            // Dispatched without ReadEquipInputs, unlike the ordinary items below.
            Confined("item", i, [&] { DispatchEquip(plant, processors, i); });
            continue;
        }
        if (eq.InUse == 0)
            continue;
        // Reading and dispatching share one guard: an item whose inputs could not be read is not
        // dispatched on stale ones.
        Confined("item", i, [&] {
            ReadEquipInputs(plant, i);
            DispatchEquip(plant, processors, i);
        });
    }

    cycle.BellCheckResult = cycle.AllBellsOk;

    // Time is summed from the cycle time, not read from a clock. Starting at 0 with 500 ms cycles,
    // the eighth scan reaches 4000 and still waits; the ninth reaches 4500 and ends the test. Only
    // the bell state of that last scan decides.
    if (cycle.BellCheckArmed) {
        cycle.BellCheckMs += cycle.CycleTimeMs;
        if (cycle.BellCheckMs > BellCheckWaitMs) {
            cycle.BellCheckArmed = false;
            if (!cycle.BellCheckResult) {
                cycle.BellCheckMs = 0;
                Confined("bell failure", 0, [&] { ShowBellFailure(plant); });
            }
        }
    }

    // Comes after the item loop, so every item saw FirstCycle set, and before the plant-wide
    // rules, which already see it cleared.
    if (cycle.FirstCycle)
        FirstScanEnd(plant);

    const SiteProfile& site = plant.settings.Site;
    SiteHooks& sites = plant.sites;
    // Each rule set has its own guard, so one that throws does not keep the following ones from
    // running in this scan.
    Confined("site interlocks", 0, [&] { sites.ob_Kelmada.RunGateInterlock(plant); });
    Confined("site interlocks", 0, [&] { sites.ob_baln.RunSiteInterlocks(plant); });
    Confined("site interlocks", 0, [&] { sites.ob_Kelmada.RunSiteInterlocks(plant); });
    Confined("site pulses", 0, [&] { sites.ob_Kastelm.SitePulseTick(plant); });
    Confined("switch-off rules", 0, [&] { RunSwitchOffRules(plant); });
    Confined("switch-on rules", 0, [&] { RunSwitchOnRules(plant); });
    if (site.RunsBoardStationInterlocks())
        Confined("site interlocks", 0, [&] { sites.ob_dorv2.RunSiteInterlocks(plant); });
    if (site.WatchesCosinePhi())
        Confined("cos phi", 0, [&] { CheckCosinePhi(plant); });
    Confined("output read-back", 0, [&] { PollOutputReadBack(plant); });
    // Stands last, so the minute is counted from the run states as the items and rules of this
    // scan left them.
    Confined("run hours", 0, [&] { CountRunHours(plant); });
}

}  // namespace granary
