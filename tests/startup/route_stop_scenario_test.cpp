// Route 1 of the demonstration elevator started, run and stopped end to end:
// the planned stop machine by machine with the flow, the purge and the release
// of the silo, and the immediate stop in one call. The demonstration plant
// answers every command through the real scan.
#include "alarms/route_archive.h"
#include "model/commut_records.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_prepare.h"
#include "routes/sequencing/route_start.h"
#include "routes/sequencing/route_step.h"
#include "routes/sequencing/route_stop.h"
#include "startup/project_description.h"
#include "startup/proc_polling.h"
#include "startup/station.h"
#include "support/demo_description.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"
#include "util/cp1251.h"
#include "util/test_app.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <memory>

namespace granary {
namespace {

QString ElevatorDescription()
{
    return test::DemoDescription();
}

// The demonstration elevator with route 1 (intake pit .. silo 1) working.
struct WorkingRoute
{
    test::TempStation folder;
    test::ScriptedDialogService dialogs;
    test::SettableClock clock { QDateTime(QDate(2026, 12, 13), QTime(9, 0, 0)) };
    test::RecordingProgramEnd programEnd;
    // Built from the members above and declared after them, so it is destroyed before they are.
    std::unique_ptr<Station> s;
    // These three point into the station and stay null until Start has loaded it, which is why the
    // tests check r before printing its label.
    Engine* engine = nullptr;
    PlantContext* plant = nullptr;
    RouteRecord* r = nullptr;
    std::vector<CommutRecord> published;

    // Brings route 1 from its stored variant through preparation and start to the working state.
    // It returns false if the folder, the form or the route fails to get there; the tick limits
    // keep a stuck route from hanging the test.
    bool Start()
    {
        test::TestApp();
        StationProject project;
        QString error;
        if (!ReadProjectDescription(ElevatorDescription(), project, &error)
            || !WriteStationFolder(folder.Path(), project, &error))
            return false;
        s = std::make_unique<Station>(folder.Path(), dialogs, clock, programEnd);
        frmProcPolling startup(*s);
        if (!startup.Form_Load())
            return false;
        engine = &s->runtime.engine;
        plant = &engine->Context();
        Tables& t = s->tables;
        // Stores a copy of the route's record at each publication, so the tests can check the
        // latest one after the table has changed. The lambda holds this, so a WorkingRoute must
        // stay where it was created once Start has run.
        plant->routeCycle.SaveCommutRecord = [this](int route) {
            published.push_back(s->tables.Commut.CommutRoutes[size_t(route)]);
        };
        r = &t.Routes[0];
        r->Equipment = t.RouteVariants[0];
        r->Equipment.Head = 0;
        r->Status = 1;
        // Held by this route, as the selection of the route marks it.
        for (int k = 0; k < r->Equipment.ItemCount(); ++k) {
            // Equipment codes are turned into table indexes first; index 0 and anything outside
            // the table is skipped.
            const int index = t.CodeIndex(r->Equipment.Items[size_t(k)]);
            if (index > 0 && size_t(index) < t.EquipState.size())
                t.EquipState[size_t(index)].RouteMarks[0] = 1;
        }
        BeginPrepareRoute(*plant, 0);
        for (int k = 0; k < 600 && r->PrepareDelay > 0; ++k)
            Tick();
        // Called even if preparation ran out of ticks; the check of Status, Phase and Timer at the
        // end then decides the result.
        StartRouteWithSignal(*plant, 0);
        for (int k = 0; k < 2000 && r->Status != 4; ++k)
            Tick();
        return r->Status == 4 && r->Phase == RoutePhase::Working && r->Timer == 0;
    }
    // The clock moves by one timer interval before the handler runs, so simulated time passes
    // without real waiting.
    void Tick()
    {
        clock.Advance(engine->Timer1Interval());
        engine->Timer1_Timer();
    }
    qint16 Run(int machine) const { return s->tables.EquipState[size_t(machine)].RunState; }
    // Reads the archive of the date the clock starts on; a missing file gives an empty list. A
    // file of 384 bytes gives two lines, from offsets 128 and 256, and an incomplete record at the
    // end is left out.
    QStringList ArchiveLines() const
    {
        QFile file(QDir(s->settings.ArchivePath).filePath(RouteArchiveName(QDate(2026, 12, 13))));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        QStringList lines;
        // Record 1 holds the count; the texts follow, 128 bytes each.
        for (qsizetype at = 128; at + 128 <= bytes.size(); at += 128)
            lines.append(FromCp1251(bytes.mid(at, 128)).trimmed());
        return lines;
    }
};

TEST(RouteStopScenario, PlannedStopSwitchesOffWithTheFlowPurgesAndReleasesTheSilo)
{
    WorkingRoute w;
    ASSERT_TRUE(w.Start()) << qPrintable(w.r ? w.r->Label : QString());
    RouteRecord& r = *w.r;
    // Changed only after Start, so the route was started with the loaded settings, and before the
    // stop, whose first countdown is set within the call.
    w.s->settings.StopStepDelay = 1001;
    w.s->settings.blast.BlastSeconds = 0;

    StopRoutePlanned(*w.plant, 0);
    EXPECT_EQ(r.Label.trimmed(), QStringLiteral("M1:СТОП(ТР)"));
    // Three step delays: 3 * 1001 = 3003.
    EXPECT_EQ(r.Timer, 3003);
    ASSERT_FALSE(w.published.empty());
    EXPECT_EQ(w.published.back().Operation, 6);
    EXPECT_EQ(w.published.back().Station, w.s->settings.StationNumber);

    QList<int> stopped;
    QStringList labels;
    // Stays -1 if the purge phase is never entered.
    qint32 purge = -1;
    // Idle alone does not end the loop; the countdown must have run out as well.
    for (int k = 0; k < 3000 && !(r.Phase == RoutePhase::Idle && r.Timer == 0); ++k) {
        // The phase before the tick shows which tick enters the purge, so the timer is read at its
        // starting value, before it counts down.
        const qint16 phase = r.Phase;
        w.Tick();
        if (phase != RoutePhase::PurgeWait && r.Phase == RoutePhase::PurgeWait)
            purge = r.Timer;
        // Each machine is recorded once, at the first tick that finds it off. Machines going off
        // in the same tick are added in the order of this list.
        for (const int machine : { 2, 3, 7, 8 })
            if (w.Run(machine) == 0 && !stopped.contains(machine))
                stopped.append(machine);
        // Only changes of the label are kept, so the list shows the stages and not one entry for
        // each tick.
        if (labels.isEmpty() || labels.last() != r.Label.trimmed())
            labels.append(r.Label.trimmed());
    }
    ASSERT_EQ(r.Phase, RoutePhase::Idle) << qPrintable(labels.join(" | "));
    // With the flow: conveyor 1, elevator 1, conveyor 2, elevator 2.
    EXPECT_EQ(stopped, (QList<int> { 2, 3, 7, 8 }));
    // No purge time: the purge still lasts a countdown of 111 ms.
    EXPECT_EQ(purge, 111);
    EXPECT_EQ(labels, (QStringList { QStringLiteral("M1:СТОП(ТР)"), QStringLiteral("M1:СТОП(АСП.)"),
                          QStringLiteral("M1:ОСТ.") }));
    EXPECT_EQ(r.Status, 0);
    // The other stations see the route released.
    EXPECT_EQ(w.published.back().Station, -1);
    EXPECT_EQ(w.published.back().Variant, -1);
    const QStringList archive = w.ArchiveLines();
    ASSERT_FALSE(archive.isEmpty());
    // Only the beginning is compared, because the time follows the slash.
    EXPECT_TRUE(archive.last().startsWith(QStringLiteral("ОСТАНОВЛЕН М1:/"))) << qPrintable(archive.join('\n'));
    EXPECT_TRUE(w.dialogs.Texts().isEmpty()) << qPrintable(w.dialogs.Texts().join('\n'));
}

TEST(RouteStopScenario, ImmediateStopSwitchesEverythingOffAtOnceAndHoldsTheStoppedStep)
{
    WorkingRoute w;
    ASSERT_TRUE(w.Start()) << qPrintable(w.r ? w.r->Label : QString());
    RouteRecord& r = *w.r;
    w.s->settings.StopStepDelay = 1001;
    // Set before the stop, because the archive record written by the stop ends with this name.
    w.plant->tables.Operator.Name = QStringLiteral("Петров");

    StopRouteNow(*w.plant, 0);
    EXPECT_EQ(r.Phase, RoutePhase::Stopped);
    // One and a half step delays: 1.5 * 1001 = 1501.5, expected as 1502.
    EXPECT_EQ(r.Timer, 1502);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Label.trimmed(), QStringLiteral("M1:СТОП"));
    ASSERT_FALSE(w.published.empty());
    EXPECT_EQ(w.published.back().Operation, 0);
    // The record still carries this station's number with operation 0; the release, station -1, is
    // published only during the ticks below.
    EXPECT_EQ(w.published.back().Station, w.s->settings.StationNumber);
    // Every machine switched off is kept from the next route start.
    for (const int machine : { 2, 3, 7, 8 })
        EXPECT_EQ(w.s->tables.EquipState[size_t(machine)].DValue, 1.0) << machine;
    const QStringList archive = w.ArchiveLines();
    ASSERT_FALSE(archive.isEmpty());
    // The clock starts at 09:00 and moves only with the ticks, so the hour holds as long as
    // preparation and start take less than a simulated hour.
    EXPECT_TRUE(archive.last().startsWith(QStringLiteral("СТОП(НЕМЕДЛЕННЫЙ):/09:"))) << qPrintable(archive.last());
    EXPECT_TRUE(archive.last().endsWith(QStringLiteral("/Петров"))) << qPrintable(archive.last());

    // The hold ends, and the demonstration plant reports every machine off.
    for (int k = 0; k < 100; ++k)
        w.Tick();
    // The 100 ticks must cover the hold of 1502 ms and the scans that bring back the machines'
    // state, so a shorter timer interval would need more of them.
    EXPECT_EQ(r.Phase, RoutePhase::Idle);
    EXPECT_EQ(r.Timer, 0);
    for (const int machine : { 2, 3, 7, 8 })
        EXPECT_EQ(w.Run(machine), 0) << machine;
    EXPECT_EQ(w.published.back().Station, -1);
}

}  // namespace
}  // namespace granary
