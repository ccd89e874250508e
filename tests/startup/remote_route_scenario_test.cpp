// Route 1 of the demonstration elevator driven by another station through
// commut.bin: the exchange timer's pass takes the route to work, shows it as
// another station's (" $$$" after the workplace's caption), follows its
// planned stop without stopping a machine here, releases it, and logs a
// malformed record once.
#include "alarms/daily_log.h"
#include "commands/single_machine.h"
#include "exchange/commut_records.h"
#include "exchange/news_file.h"
#include "routes/sequencing/route_cycle.h"
#include "routes/sequencing/route_step.h"
#include "routes/sequencing/route_stop.h"
#include "startup/proc_polling.h"
#include "startup/project_description.h"
#include "startup/station.h"
#include "startup/station_links.h"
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

QString ElevatorDescription(int station = 1)
{
    QString text = test::DemoDescription();
    if (station != 1)
        text.replace(QStringLiteral("\nstation 1\n"), QStringLiteral("\nstation %1\n").arg(station));
    return text;
}

struct SharedElevator
{
    test::TempStation folder;
    test::ScriptedDialogService dialogs;
    test::SettableClock clock { QDateTime(QDate(2026, 12, 13), QTime(9, 0, 0)) };
    test::RecordingProgramEnd programEnd;
    std::unique_ptr<Station> s;
    PlantContext* plant = nullptr;
    int published = 0;

    bool Start(int station = 1)
    {
        test::TestApp();
        StationProject project;
        QString error;
        if (!ReadProjectDescription(ElevatorDescription(station), project, &error)
            || !WriteStationFolder(folder.Path(), project, &error))
            return false;
        s = std::make_unique<Station>(folder.Path(), dialogs, clock, programEnd);
        frmProcPolling startup(*s);
        if (!startup.Form_Load())
            return false;
        plant = &s->runtime.engine.Context();
        plant->routeCycle.SaveCommutRecord = [this](int) { ++published; };
        InstallRemoteRouteCommands(*s);
        return QDir().mkpath(s->settings.CommutPath) && s->tables.Routes[0].ComplPathNum > 0;
    }
    // Another station writes route 1's record; this station's exchange timer polls.
    void Publish(qint16 station, qint16 variant, qint16 operation, const QString& endText = QString())
    {
        CommutRecord c;
        c.Station = station;
        c.Variant = variant;
        c.Operation = operation;
        c.Label = QStringLiteral("Пшеница").leftJustified(24);
        c.EndTerminal = endText.leftJustified(32);
        QFile file(s->settings.CommutPath + QStringLiteral("commut.bin"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(PackCommutRecord(c));
        file.close();
        s->links.Com2.TimerCommut_Timer();
    }
    RouteRecord& Route() { return s->tables.Routes[0]; }
    QString Caption() { return plant->mainWindow.RouteLabel(1).Caption; }
    int Other() const { return s->settings.StationNumber + 1; }
    QString DailyLog() const
    {
        QFile file(QDir(s->settings.LogPath).filePath(DailyLogName(QDate(2026, 12, 13))));
        return file.open(QIODevice::ReadOnly) ? FromCp1251(file.readAll()) : QString();
    }
};

TEST(RemoteRouteScenario, AnotherStationsRouteWorksStopsAndIsReleasedHere)
{
    SharedElevator e;
    ASSERT_TRUE(e.Start());
    RouteRecord& r = e.Route();
    const Tables& t = e.s->tables;

    e.Publish(qint16(e.Other()), 0, 4, QStringLiteral("12"));
    EXPECT_EQ(r.Status, 4);
    EXPECT_EQ(r.Phase, RoutePhase::Working);
    EXPECT_EQ(r.Equipment.Count, t.RouteVariants[0].Count);
    // The workplace's caption with the mark of another station's route.
    EXPECT_EQ(e.Caption(), QStringLiteral("M1 $$$"));
    EXPECT_EQ(r.CropName.trimmed(), QStringLiteral("Пшеница"));
    EXPECT_EQ(r.NumEndTerminal.trimmed(), QStringLiteral("12"));
    const int first = t.CodeIndex(r.Equipment.Items[0]);
    EXPECT_EQ(t.EquipState[size_t(first)].RouteState, 6);
    EXPECT_EQ(e.published, 0);  // not published back

    // The planned stop runs on the other station: here the route only shows it.
    e.Publish(qint16(e.Other()), 0, 6);
    EXPECT_EQ(r.Status, 6);
    EXPECT_EQ(r.RemoteSet, -1);
    EXPECT_EQ(r.Phase, RoutePhase::Working);
    EXPECT_EQ(r.Timer, 0);
    EXPECT_EQ(e.published, 0);

    // The other station's end of the route releases it here.
    e.Publish(-1, -1, 0);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.RemoteSet, 0);
    EXPECT_EQ(e.Caption(), QStringLiteral("M1"));
    EXPECT_EQ(e.published, 0);

    // Taken over again, then stopped at once here: the mark leaves the
    // caption, the route's own label reads the stop.
    e.Publish(qint16(e.Other()), 0, 4, QStringLiteral("12"));
    ASSERT_EQ(e.Caption(), QStringLiteral("M1 $$$"));
    StopRouteNow(*e.plant, 0);
    EXPECT_EQ(e.Caption(), QStringLiteral("M1"));
    EXPECT_EQ(r.Label.trimmed(), QStringLiteral("M1:СТОП"));
}

TEST(RemoteRouteScenario, AMalformedRecordChangesNothingAndIsLoggedOnce)
{
    SharedElevator e;
    ASSERT_TRUE(e.Start());
    e.Publish(qint16(e.Other()), 0, 9);
    e.s->links.Com2.TimerCommut_Timer();
    e.Publish(qint16(e.Other()), 999, 4);
    EXPECT_EQ(e.Route().Status, 0);
    const QString log = e.DailyLog();
    EXPECT_EQ(log.count(QStringLiteral("операция 9")), 1) << qPrintable(log);
    EXPECT_EQ(log.count(QStringLiteral("вариант 999")), 1) << qPrintable(log);
}

// Two stations of one plant on one shared folder: station 2 puts an item
// into repair from its menu, station 3 follows at its next exchange pass and
// takes the notice; station 2 never applies its own.
TEST(RemoteRouteScenario, ARepairOnOneStationIsShownOnTheOther)
{
    constexpr int Fan = 6;
    test::TempStation shared;
    SharedElevator two;
    SharedElevator three;
    ASSERT_TRUE(two.Start(2));
    ASSERT_TRUE(three.Start(3));
    for (SharedElevator* e : { &two, &three })
        e->s->settings.CommutPath = shared.Path() + QLatin1Char('/');
    const EquipStateRecord& st = three.s->tables.EquipState[Fan];
    ASSERT_EQ(st.InRepair, 0);

    ToRepairSet(*two.plant, Fan);
    two.s->links.Com2.TimerCommut_Timer();
    EXPECT_EQ(shared.ReadBytes(QStringLiteral("news.bin")), NewsRecord(2, 0, 0, Fan));
    three.s->links.Com2.TimerCommut_Timer();
    EXPECT_EQ(st.InRepair, 1);
    EXPECT_EQ(st.Blocked, 1);
    EXPECT_LT(three.s->tables.Equip[Fan].RepairMark, 0);
    EXPECT_EQ(shared.ReadBytes(QStringLiteral("news.bin")), NewsRecord(-1, 0, 0, Fan));

    // Out of repair by an equipment code of the item.
    two.s->links.Sharing.PostNews(0, 1, qint16(three.s->tables.EquipCodeBase + Fan));
    three.s->links.Com2.TimerCommut_Timer();
    EXPECT_EQ(st.InRepair, 0);
    EXPECT_EQ(st.Blocked, 0);
    EXPECT_GE(three.s->tables.Equip[Fan].RepairMark, 0);
}

}  // namespace
}  // namespace granary
