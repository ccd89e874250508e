// A route joined onto a working route on the demonstration main window. Route
// 4 (silo 6 to silo 7) holds the three-position flap at its second outlet;
// routes 1 and 3 want it at its first, route 2 at its second. A joining route
// leaves a flap the working route holds elsewhere where it stands and ends its
// preparation with the failure that names the flap; a join whose flaps agree
// is prepared and starts. Either way route 4 works on untouched.
#include "alarms/route_archive.h"
#include "mimic/display_record.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "startup/station.h"
#include "support/demo_main_window.h"
#include "support/event_wait.h"
#include "ui/main/general_window.h"
#include "ui/main/route_toolbar_ui.h"
#include "ui/operator/send_question_ui.h"
#include "util/vb_color.h"

#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace granary {
namespace {

// Items of the demonstration elevator (demo/elevator.txt).
constexpr int Pit = 1;
constexpr int Flap1 = 4;
constexpr int Fan = 6;
constexpr int Flap2 = 9;
constexpr int Flap3 = 10;
constexpr int Silo6 = 23;
constexpr int Silo7 = 24;

// What the operator and the files show of route 4 and of the flaps.
struct Shown
{
    std::map<int, qint16> runs;  // every machine and fan of the station: its run state
    std::map<int, std::array<quint8, 8>> flapInputs;
    std::map<int, QString> flapPictures;
    qint16 status = 0;
    QString label;
    qint32 labelColour = 0;
    QString labelTip;

    bool operator==(const Shown&) const = default;
};

class ThreePositionFlapJoin : public test::DemoRouteWindowTest
{
protected:
    RouteRecord& Route(int n) { return station->tables.Routes[size_t(n - 1)]; }
    QString Failure() const { return plant->mainWindow.FailureMsg; }

    Shown Now() const
    {
        const Tables& t = station->tables;
        Shown s;
        for (int i = 1; i <= t.EquipCount; ++i) {
            const qint16 mode = t.Equip[size_t(i)].Mode;
            if (mode == ElementMode::Machine || mode == ElementMode::Fan)
                s.runs[i] = t.EquipState[size_t(i)].RunState;
        }
        for (const int flap : { Flap1, Flap2, Flap3 }) {
            s.flapInputs[flap] = t.EquipState[size_t(flap)].InBits;
            s.flapPictures[flap] = plant->mimic.Element(flap)->StatePicture;
        }
        const RouteRecord& r = t.Routes[3];
        s.status = r.Status;
        s.label = r.Label;
        s.labelColour = plant->mainWindow.RouteLabel(4).BackColor;
        s.labelTip = plant->mainWindow.RouteLabel(4).ToolTipText;
        return s;
    }

    // ПОДГ. unless the workplace began the preparation; once route n is
    // ready, ПУСК answered "ДА" and the station run until the route works.
    void StartOnceReady(int n)
    {
        if (Route(n).PrepareDelay == 0)
            Press("tbr1Prepare");
        JoinAnsweredYesIfAsked(n);
        for (int k = 0; k < 600 && Route(n).Status != 2; ++k)
            Tick();
        ASSERT_EQ(Route(n).Status, 2) << qPrintable(Failure());
        ConfirmStart();
        ASSERT_FALSE(HasFatalFailure());
        TickUntilWorking(n, Fan, 3000);
        ASSERT_EQ(Route(n).Status, 4) << qPrintable(Failure());
    }

    // Route 4 from silo 6 to silo 7 works: its workplace composes its one
    // variant, the silo numbers are typed, it is prepared and started, and
    // the workplace is let go.
    void Route4Works()
    {
        PressWorkplace(4, 1);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Route(4).Selected, 1) << qPrintable(Failure());
        TypeSiloNumber(Silo6, QStringLiteral("6"));
        ASSERT_FALSE(HasFatalFailure());
        TypeSiloNumber(Silo7, QStringLiteral("7"));
        ASSERT_FALSE(HasFatalFailure());
        StartOnceReady(4);
        ASSERT_FALSE(HasFatalFailure());
        PressWorkplace(4, 1);
    }

    // The join question of route n, answered "ДА", the window awaited closed.
    void JoinAnsweredYes(int n)
    {
        frmSend* question = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (question = bar->SendWindow()) != nullptr; }, test::EventWaitMs))
            << qPrintable(Failure());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(question));
        ASSERT_TRUE(question->Label1()->text().startsWith(QStringLiteral("Вы хотите использовать маршрут № %1!").arg(n)))
            << qPrintable(question->Label1()->text());
        QTest::mouseClick(question->cmdYES(), Qt::LeftButton);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !bar->SendWindow() || !bar->SendWindow()->isVisible(); }, test::EventWaitMs));
    }
};

// Workplace 1 or 3 pressed while route 4 works composes its route and begins
// its preparation; "ДА" to the join. The three-position flap stays where
// route 4 holds it, and so does every flap; route 4's machines, status,
// label, daily log and route archive stay as they were. The joining route
// ends its preparation with the failure that names the first flap held
// elsewhere: the three-position flap for route 1, the two-position flap 1
// (which comes first in its list) for route 3.
struct HeldElsewhere
{
    int route;
    const char* flap;
};

void PrintTo(const HeldElsewhere& c, std::ostream* os)
{
    *os << "route " << c.route;
}

class FlapHeldElsewhere : public ThreePositionFlapJoin, public ::testing::WithParamInterface<HeldElsewhere>
{
};

TEST_P(FlapHeldElsewhere, IsNotMovedAndTheJoiningRouteFailsItsPreparationNamingIt)
{
    const int n = GetParam().route;
    Route4Works();
    ASSERT_FALSE(HasFatalFailure());
    const Shown before = Now();
    ASSERT_EQ(before.status, 4);
    const qsizetype logged = DailyLog().size();
    const qsizetype archived = ArchiveLines().size();

    PressWorkplace(n, 1);
    ASSERT_FALSE(HasFatalFailure());
    JoinAnsweredYes(n);
    ASSERT_FALSE(HasFatalFailure());
    const QString failure = QStringLiteral("АВАРИЯ ПРИ ПОДГОТОВКЕ МАРШРУТА %1! (%2)").arg(n).arg(QString::fromUtf8(GetParam().flap));
    // Longer than the preparation's bell and the flap's travel time; once it
    // has failed the station runs on.
    int changed = 0;
    for (int k = 0; k < 900; ++k) {
        Tick();
        if (!(Now() == before) && changed == 0)
            changed = k + 1;
    }
    EXPECT_EQ(changed, 0) << "route 4 or a flap changed at tick " << changed;
    EXPECT_EQ(Route(n).PrepareDelay, 0);
    EXPECT_NE(Route(n).Status, 2);
    EXPECT_TRUE(Failure().startsWith(failure)) << qPrintable(Failure());
    EXPECT_EQ(plant->mainWindow.RouteLabel(n).BackColor, VbRgb(255, 128, 128));
    EXPECT_EQ(plant->mainWindow.RouteLabel(n).ToolTipText, QStringLiteral("АВАРИЯ ПРИ ПОДГОТОВКА МАРШРУТА!"));

    const QString log = DailyLog().mid(logged);
    EXPECT_EQ(log.count(failure), 1) << qPrintable(log);
    EXPECT_EQ(log.count(QStringLiteral("АВАРИЯ")), 1) << qPrintable(log);
    EXPECT_FALSE(log.contains(QStringLiteral("выключено"))) << qPrintable(log);
    EXPECT_EQ(ArchiveLines().mid(archived).join(QLatin1Char('\n')).toStdString(), "");

    // The flaps wait for no one once route 4 is at rest: the workplace let
    // go and pressed again prepares the route with every flap moved.
    PressWorkplace(n, 1);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    ConfirmButton("tbr1Stop");
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 3000 && !(Route(4).Status == 0 && Route(4).Timer == 0); ++k)
        Tick();
    ASSERT_EQ(Route(4).Status, 0) << qPrintable(Route(4).Label);
    PressWorkplace(4, 1);
    ASSERT_FALSE(HasFatalFailure());
    PressWorkplace(n, 1);
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < 600 && Route(n).PrepareDelay > 0; ++k)
        Tick();
    EXPECT_EQ(Route(n).Status, 2) << qPrintable(Route(n).Label) << qPrintable(Failure());
    EXPECT_NE(Now().flapInputs.at(Flap3), before.flapInputs.at(Flap3));
}

INSTANTIATE_TEST_SUITE_P(Joins, FlapHeldElsewhere,
    ::testing::Values(HeldElsewhere { 1, "Клапан трёхпозиционный" }, HeldElsewhere { 3, "Клапан 1" }),
    [](const ::testing::TestParamInfo<HeldElsewhere>& info) { return "Route" + std::to_string(info.param.route); });

// Route 2 from the intake pit to silo 7 wants every flap where route 4 holds
// it: composed over route 4 ("ВЫБОР", the pit, silo 7, "ДА"), prepared and
// started, it works beside route 4, and neither a flap nor route 4 changed.
TEST_F(ThreePositionFlapJoin, AJoinThatWantsTheFlapWhereItStandsIsPreparedAndStarts)
{
    Route4Works();
    ASSERT_FALSE(HasFatalFailure());
    const Shown before = Now();
    const qsizetype logged = DailyLog().size();

    PressWorkplace(2, 1);
    ASSERT_FALSE(HasFatalFailure());
    Press("tbr1Select");
    ASSERT_FALSE(HasFatalFailure());
    Pick(Pit);
    Pick(Silo7);
    JoinAnsweredYes(2);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Route(2).Selected, 1) << qPrintable(Failure());
    TypeSiloNumber(Silo7, QStringLiteral("7"));
    ASSERT_FALSE(HasFatalFailure());
    StartOnceReady(2);
    ASSERT_FALSE(HasFatalFailure());

    const Shown after = Now();
    EXPECT_EQ(after.flapInputs, before.flapInputs);
    EXPECT_EQ(after.flapPictures, before.flapPictures);
    EXPECT_EQ(after.status, 4);
    EXPECT_EQ(after.label, before.label);
    for (const auto& [i, run] : before.runs)
        EXPECT_TRUE((run != 1 && run != 3) || after.runs.at(i) == run) << i;
    EXPECT_FALSE(DailyLog().mid(logged).contains(QStringLiteral("АВАРИЯ"))) << qPrintable(DailyLog().mid(logged));
}

}  // namespace
}  // namespace granary
