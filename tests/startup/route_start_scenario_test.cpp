// A route of the demonstration elevator started end to end: composed from its
// stored variant, prepared (flaps and the rotating pipe positioned), started
// with the warning bell and machine by machine against the flow, until it
// works and its line stands in the day's route log. The demonstration plant
// answers every command through the real scan.
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_prepare.h"
#include "routes/sequencing/route_start.h"
#include "routes/sequencing/route_step.h"
#include "startup/project_description.h"
#include "startup/proc_polling.h"
#include "startup/station.h"
#include "support/demo_description.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"
#include "util/cp1251.h"
#include "support/test_app.h"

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

TEST(RouteStartScenario, IntakeRouteOfTheDemonstrationElevatorStartsAndWorks)
{
    test::TestApp();
    test::TempStation folder;
    StationProject project;
    QString error;
    ASSERT_TRUE(ReadProjectDescription(ElevatorDescription(), project, &error)) << qPrintable(error);
    ASSERT_TRUE(WriteStationFolder(folder.Path(), project, &error)) << qPrintable(error);
    test::ScriptedDialogService dialogs;
    test::SettableClock clock(QDateTime(QDate(2026, 12, 13), QTime(9, 0, 0)));
    test::RecordingProgramEnd programEnd;
    auto s = std::make_unique<Station>(folder.Path(), dialogs, clock, programEnd);
    frmProcPolling startup(*s);
    ASSERT_TRUE(startup.Form_Load());
    ASSERT_FALSE(s->settings.WorkMode);
    Engine& engine = s->runtime.engine;
    PlantContext& plant = engine.Context();
    Tables& t = s->tables;

    // Route 1 composed from its first stored variant: intake pit, conveyor 1,
    // elevator 1, flap 1 on its second outlet, conveyor 2, elevator 2, flap 2,
    // the three-way flap, the rotating pipe on its first outlet, silo 1.
    RouteRecord& r = t.Routes[0];
    r.Equipment = t.RouteVariants[0];
    r.Equipment.Head = 0;
    r.Status = 1;
    plant.routeCycle.RemoteRouteFlag = -1;
    plant.routeCycle.CurRouteNum = 1;

    // The main timer's own handler: the poll step, then the route cycle.
    const auto tick = [&] {
        clock.Advance(engine.Timer1Interval());
        engine.Timer1_Timer();
    };
    BeginPrepareRoute(plant, 0);
    EXPECT_EQ(r.PrepareDelay, 1);
    ASSERT_GT(r.Flaps.Count, 0);
    QStringList labels;
    for (int k = 0; k < 600 && r.PrepareDelay > 0; ++k) {
        tick();
        if (labels.isEmpty() || labels.last() != r.Label.trimmed())
            labels.append(r.Label.trimmed());
    }
    ASSERT_EQ(r.PrepareDelay, 0) << qPrintable(labels.join(" | "));
    EXPECT_TRUE(labels.contains(QStringLiteral("М1:ПОДГ."))) << qPrintable(labels.join(" | "));
    EXPECT_EQ(r.Label.trimmed(), QStringLiteral("M1:ГОТОВ"));
    EXPECT_EQ(r.Status, 2);

    StartRouteWithSignal(plant, 0);
    EXPECT_EQ(plant.routeCycle.StartSensorFault, 0);
    QList<int> started;  // machines in the order the sequencer switched them on
    for (int k = 0; k < 2000 && r.Status != 4; ++k) {
        const qint16 before = r.IndList;
        tick();
        if (r.Phase == RoutePhase::TransportStart && r.IndList != before && r.IndList >= 0)
            started.append(t.CodeIndex(r.StartOrder.Head));
    }
    ASSERT_EQ(r.Status, 4) << qPrintable(r.Label) << " phase " << r.Phase << " "
                           << qPrintable(plant.mainWindow.FailureMsg);
    EXPECT_EQ(r.Phase, 4);
    EXPECT_EQ(r.Timer, 0);
    EXPECT_EQ(r.Label.trimmed(), QStringLiteral("M1:РАБОТА/"));
    // Against the flow: elevator 2 before conveyor 2, elevator 1 before conveyor 1.
    ASSERT_GE(started.size(), 4);
    EXPECT_LT(started.indexOf(8), started.indexOf(7));
    EXPECT_LT(started.indexOf(7), started.indexOf(3));
    EXPECT_LT(started.indexOf(3), started.indexOf(2));
    for (const int machine : { 2, 3, 7, 8 })
        EXPECT_EQ(t.EquipState[size_t(machine)].RunState, 3) << machine;  // control and feedback on

    // One line in the day's route log.
    QFile log(QDir(s->settings.ArchivePath).filePath(QStringLiteral("13_12_2026.rou")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = FromCp1251(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("%Силос 1;"))) << qPrintable(lines[0]);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("#$Завальная яма;Конвейер 1;"))) << qPrintable(lines[0]);
    EXPECT_TRUE(dialogs.Texts().isEmpty()) << qPrintable(dialogs.Texts().join('\n'));
}

}  // namespace
}  // namespace granary
