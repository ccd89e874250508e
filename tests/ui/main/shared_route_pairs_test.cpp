// The demonstration's routes that share machines, two at a time, driven by
// the operator's clicks alone. The first route works; the second is composed
// over it and route building asks whether to join it; the question stands
// open for seconds of station time and is answered; the second is then
// started and stopped, stopped at once during its preparation, or given up
// once its preparation has ended; and the first is stopped, planned or at
// once. While the first should work it keeps its machines running, its
// status, label and flaps, the daily log tells of no failure of it and the
// route archive of nothing; nothing the operator has not agreed to moves;
// and once no route works no machine runs.
#include "commands/timer_asp.h"
#include "plant/element_modes.h"
#include "ui/main/route_operator_steps.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <vector>

namespace granary {
namespace {

// Items of the demonstration elevator (demo/elevator.txt).
constexpr int Pit = 1;
constexpr int Silo1 = 18;
constexpr int Silo2 = 19;
constexpr int Silo6 = 23;
constexpr int Silo7 = 24;

// A route of the demonstration with the points it is composed between and
// the silo numbers typed in their boxes.
struct DemoRoute
{
    int n;
    int start;
    int end;
    const char* begSilo;
    const char* endSilo;
};

const DemoRoute R1 { 1, Pit, Silo1, "", "1" };
const DemoRoute R2 { 2, Pit, Silo7, "", "7" };
const DemoRoute R3 { 3, Silo6, Silo2, "6", "2" };
const DemoRoute R4 { 4, Silo6, Silo7, "6", "7" };

// What becomes of the second route once the join question is answered.
enum class Second {
    // "ДА", prepared and started until it works, then СТОП answered "ДА".
    Started,
    // "ДА", then the immediate stop of its workplace during the preparation.
    StoppedAtOnce,
    // "НЕТ".
    Refused,
    // "ДА", the preparation run to its end, then "ОТМЕНА" where the toolbar
    // offers it and the workplace let go.
    GivenUp,
};

// How the first route is stopped.
enum class First {
    // After the second: СТОП on its toolbar answered "ДА".
    Planned,
    // After the second: its workplace's stop button answered "ДА".
    AtOnce,
    // At once while the second works or stands prepared; "ПРИОСТ." after
    // the second is given up, for what no route holds any more.
    AtOnceMeanwhile,
};

struct PairCase
{
    const char* name;
    DemoRoute first;
    DemoRoute second;
    // The second sets every flap the first holds as the first does, so
    // that its preparation ends prepared.
    bool flapsAlike;
    Second answer;
    First firstStop;
};

void PrintTo(const PairCase& c, std::ostream* os)
{
    *os << c.name;
}

// Eight seconds of station time (a tick is 200 ms on the demonstration) the
// join question stands open: longer than the start bell of a preparation.
constexpr int QuestionTicks = 40;
// Longer than any preparation takes, its bell and the longest flap travel
// included: what has not moved by then does not.
constexpr int SettleTicks = 200;

// What a picture element without channels (the rotating pipe, the clock)
// reads as its run state.
constexpr qint16 NoChannels = 255;

class SharedRoutePairs : public test::RouteOperatorSteps, public ::testing::WithParamInterface<PairCase>
{
protected:
    // A route that works and must be left alone, as it was when it was kept.
    struct Kept
    {
        int n = 0;
        std::set<int> machines;
        QString label;
        RouteLabelState shown;
        std::map<int, qint16> positions;
        // Its text in the route archive's records.
        QString text;
        qsizetype logFrom = 0;
        qsizetype archiveFrom = 0;
    };

    static bool IsPosition(qint16 mode)
    {
        return mode == ElementMode::Flap1 || mode == ElementMode::Flap || mode == ElementMode::Gate
            || mode == ElementMode::Tube || mode == ElementMode::Flap3 || mode == ElementMode::TubeG;
    }
    static bool IsMachine(qint16 mode) { return ModeTraits(mode).switchedMachine; }

    Kept Keep(int n)
    {
        Kept k;
        k.n = n;
        k.machines = RunningMachines(n);
        k.label = Route(n).Label;
        k.shown = plant->mainWindow.RouteLabel(n);
        for (const int i : RouteItems(n))
            if (IsPosition(Eq(i).Mode))
                k.positions[i] = Run(i);
        const QRegularExpression started(QStringLiteral("^ЗАПУЩЕН МАРШРУТ%1:").arg(n));
        for (const QString& record : ArchiveLines())
            if (started.match(record).hasMatch())
                k.text = record.section(QLatin1Char('/'), 3, 3);
        k.logFrom = DailyLog().size();
        k.archiveFrom = ArchiveLines().size();
        return k;
    }

    // What route `k` shows that it did not when it was kept, after a tick.
    void CheckKept(const Kept& k)
    {
        const RouteRecord& r = Route(k.n);
        if (r.Status != 4)
            Fault(QStringLiteral("route %1 status %2 (%3)").arg(k.n).arg(r.Status).arg(r.Label.trimmed()));
        else if (r.Label != k.label)
            Fault(QStringLiteral("route %1 label %2").arg(k.n).arg(r.Label.trimmed()));
        const RouteLabelState& shown = plant->mainWindow.RouteLabel(k.n);
        if (shown.BackColor != k.shown.BackColor || shown.ToolTipText != k.shown.ToolTipText)
            Fault(QStringLiteral("route %1 label shows %2").arg(k.n).arg(shown.ToolTipText));
        for (const int i : k.machines)
            if (!Runs(i))
                Fault(QStringLiteral("%1 of route %2 stopped").arg(Name(i)).arg(k.n));
        for (const auto& [i, position] : k.positions)
            if (Run(i) != position)
                Fault(QStringLiteral("%1 of route %2 moved %3 -> %4").arg(Name(i)).arg(k.n).arg(position).arg(Run(i)));
    }

    // What the daily log and the route archive tell of route `k` since it
    // was kept: failures, and records that name it.
    void CheckKeptRecords(const Kept& k)
    {
        // A failure that names another route is that route's.
        const QRegularExpression route(QStringLiteral("МАРШРУТ[А-Я]*\\s*(\\d+)"));
        for (const QString& line : DailyLog().mid(k.logFrom).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = route.match(line);
            if (line.contains(QStringLiteral("АВАРИЯ")) && (!m.hasMatch() || m.captured(1).toInt() == k.n))
                Fault(QStringLiteral("log: ") + line.trimmed());
        }
        const QRegularExpression head(QStringLiteral("^[^/]*\\D(\\d+)\\)?:/"));
        for (const QString& record : ArchiveLines().mid(k.archiveFrom)) {
            const QRegularExpressionMatch m = head.match(record);
            const bool names = m.hasMatch() ? m.captured(1).toInt() == k.n
                                            : !k.text.isEmpty() && record.section(QLatin1Char('/'), 3, 3) == k.text;
            if (names)
                Fault(QStringLiteral("archive: ") + record);
        }
    }

    // Where every flap, gate, pipe and machine of the plant stands.
    std::map<int, qint16> Plant() const
    {
        std::map<int, qint16> items;
        for (int i = 1; i <= station->tables.EquipCount; ++i)
            if (IsPosition(Eq(i).Mode) || IsMachine(Eq(i).Mode))
                items[i] = Run(i);
        return items;
    }

    // What moved since `still`: a flap, gate or pipe that changed its
    // position, a machine that came on. A machine switched off has not.
    void CheckStill(const std::map<int, qint16>& still)
    {
        for (const auto& [i, was] : still) {
            const qint16 now = Run(i);
            if (now != was && (IsPosition(Eq(i).Mode) || now != 0))
                Fault(QStringLiteral("%1 moved %2 -> %3").arg(Name(i)).arg(was).arg(now));
        }
    }

    // Ticks of the station, each watched, until `done` or `ticks` ran out.
    template <class Done> void RunUntil(int ticks, Done done)
    {
        for (int k = 0; k < ticks && !done(); ++k) {
            Tick();
            // The main window's timers (the delayed switch-offs) run between ticks.
            QCoreApplication::processEvents();
            for (const Kept& kept : kept_)
                CheckKept(kept);
            if (still_)
                CheckStill(*still_);
        }
    }
    void RunFor(int ticks)
    {
        RunUntil(ticks, [] { return false; });
    }
    // A fault seen, each once, with the station time it was first seen at.
    void Fault(const QString& what)
    {
        if (seen_.insert(what).second)
            faults_.append(clock.Now().time().toString() + QLatin1Char(' ') + what);
    }
    // What was seen wrong since the last step, reported for `step`.
    void ExpectCalm(const char* step)
    {
        for (const Kept& kept : kept_)
            CheckKeptRecords(kept);
        EXPECT_TRUE(faults_.empty()) << step << ":\n" << qPrintable(faults_.join(QLatin1Char('\n')));
        faults_.clear();
        for (Kept& kept : kept_) {
            kept.logFrom = DailyLog().size();
            kept.archiveFrom = ArchiveLines().size();
        }
    }
    // From now on nothing is to move that stands as it does now.
    void HoldStill() { still_ = Plant(); }

    bool AtRest(int n) { return Route(n).Status == 0 && Route(n).Timer == 0; }
    bool AnyMachineRuns() const
    {
        for (int i = 1; i <= station->tables.EquipCount; ++i)
            if (IsMachine(Eq(i).Mode) && Runs(i))
                return true;
        return false;
    }
    // Whether the workplace of route n composes it: a route of one variant.
    bool ComposedByWorkplace(int n) { return Route(n).ComplPathNum == 1; }
    // The workplace of route n let go, when it is down.
    void LetGo(int n)
    {
        if (WorkplaceDown(n))
            PressWorkplace(n, 1);
    }

    // ПОДГ. unless the route is being prepared or is ready: the workplace of
    // a route of one variant begins its preparation.
    void BeginPreparation(int n)
    {
        if (Route(n).PrepareDelay != 0 || Route(n).Status == 2)
            return;
        EXPECT_TRUE(Offered("tbr1Prepare")) << "route " << n << ": " << qPrintable(Route(n).Label);
        if (Offered("tbr1Prepare"))
            Press("tbr1Prepare");
        JoinAnsweredYesIfAsked(n);
    }
    // ПУСК answered "ДА" and the ticks until route n works.
    void StartUntilWorking(int n)
    {
        ConfirmStart();
        ASSERT_FALSE(HasFatalFailure());
        RunUntil(3000, [&] { return Route(n).Status == 4; });
        EXPECT_EQ(Route(n).Status, 4) << qPrintable(Route(n).Label) << qPrintable(Failure());
        // The recolouring after the start has come.
        RunFor(20);
    }
    // The first route composed, prepared and started from its workplace
    // until it works; the workplace let go.
    void WorkFirst()
    {
        const DemoRoute& a = GetParam().first;
        PressWorkplace(a.n, 1);
        ASSERT_FALSE(HasFatalFailure());
        Select(a.n, a.start, a.end);
        ASSERT_EQ(Route(a.n).Selected, 1) << qPrintable(Failure());
        TypeSiloNumbers(a.start, a.end, QString::fromUtf8(a.begSilo), QString::fromUtf8(a.endSilo));
        ASSERT_FALSE(HasFatalFailure());
        BeginPreparation(a.n);
        RunUntil(SettleTicks, [&] { return Route(a.n).PrepareDelay == 0; });
        ASSERT_EQ(Route(a.n).Status, 2) << qPrintable(Route(a.n).Label) << qPrintable(Failure());
        StartUntilWorking(a.n);
        ASSERT_EQ(Route(a.n).Status, 4);
        PressWorkplace(a.n, 1);
        ASSERT_FALSE(HasFatalFailure());
        kept_.push_back(Keep(a.n));
        ASSERT_FALSE(kept_.front().machines.empty());
    }
    // The second composed over the first, from its workplace or with ВЫБОР
    // and the picks; the question it opens, left standing.
    frmSend* ComposeSecond()
    {
        const DemoRoute& b = GetParam().second;
        HoldStill();
        PressWorkplace(b.n, 1);
        Select(b.n, b.start, b.end);
        frmSend* question = JoinQuestion();
        EXPECT_NE(question, nullptr) << qPrintable(Failure());
        if (!question)
            return nullptr;
        EXPECT_TRUE(question->Label1()->text().startsWith(QStringLiteral("Вы хотите использовать маршрут № %1!").arg(b.n)))
            << qPrintable(question->Label1()->text());
        RunFor(QuestionTicks);
        ExpectCalm("while the join question stands open");
        return question;
    }
    // "НЕТ": nothing of the second moves, it is at rest, and the operator
    // can go on; its workplace let go.
    void Refuse(frmSend* question)
    {
        const int n = GetParam().second.n;
        Answer(question, false);
        ASSERT_FALSE(HasFatalFailure());
        RunFor(SettleTicks);
        ExpectCalm("after НЕТ");
        EXPECT_EQ(Route(n).Status, 0) << qPrintable(Route(n).Label);
        EXPECT_EQ(Route(n).PrepareDelay, 0);
        // The operator can go on: the workplace is let go, or ВЫБОР composes anew.
        EXPECT_TRUE(!WorkplaceDown(n) || Offered("tbr1Select")) << "workplace " << n << " held, ВЫБОР not offered";
        LetGo(n);
    }
    // "ДА", the silo numbers typed, and the preparation under way: begun by
    // the workplace, or by ПОДГ.
    void Join(frmSend* question)
    {
        const DemoRoute& b = GetParam().second;
        Answer(question, true);
        ASSERT_FALSE(HasFatalFailure());
        // The operator agreed: the second's preparation may move what the
        // first does not hold.
        still_.reset();
        TypeSiloNumbers(b.start, b.end, QString::fromUtf8(b.begSilo), QString::fromUtf8(b.endSilo));
        ASSERT_FALSE(HasFatalFailure());
        BeginPreparation(b.n);
    }
    // The immediate stop of the second a second into its preparation: the
    // preparation ends and nothing moves after the "ДА".
    void StopSecondInPreparation()
    {
        const int n = GetParam().second.n;
        RunFor(5);
        ImmediateStopAnsweredYes(n);
        ASSERT_FALSE(HasFatalFailure());
        HoldStill();
        RunFor(SettleTicks);
        ExpectCalm("after the immediate stop during the preparation");
        EXPECT_EQ(Route(n).PrepareDelay, 0);
        EXPECT_NE(Route(n).Status, 2) << qPrintable(Route(n).Label);
        LetGo(n);
    }
    // The preparation run to its end; "ОТМЕНА" where offered and the
    // workplace let go. The first stopped at once before, when the case
    // says so, and then "ПРИОСТ." for what no route holds any more.
    void GiveSecondUp()
    {
        const PairCase& c = GetParam();
        const int n = c.second.n;
        RunUntil(SettleTicks, [&] { return Route(n).PrepareDelay == 0; });
        ExpectCalm("through the preparation");
        if (c.flapsAlike) {
            EXPECT_EQ(Route(n).Status, 2) << qPrintable(Route(n).Label) << qPrintable(Failure());
        }
        if (c.firstStop == First::AtOnceMeanwhile) {
            StopFirstAtOnce();
            ASSERT_FALSE(HasFatalFailure());
            RunFor(SettleTicks);
        }
        HoldStill();
        // A route composed with ВЫБОР is given up with ОТМЕНА; the workplace
        // of a route of one variant offers none, and letting it go gives the
        // route up.
        if (!ComposedByWorkplace(n)) {
            EXPECT_TRUE(Offered("tbr1Unselect"));
            if (Offered("tbr1Unselect"))
                Press("tbr1Unselect");
        }
        if (c.firstStop == First::AtOnceMeanwhile) {
            EXPECT_TRUE(Offered("tbr1Stop1"));
            if (Offered("tbr1Stop1"))
                Press("tbr1Stop1");
        }
        LetGo(n);
        RunFor(SettleTicks);
        ExpectCalm("after the second was given up");
    }
    // Prepared, ПУСК "ДА" until it works; the first stopped at once while
    // it works, when the case says so, and the second works on; СТОП "ДА"
    // until the second is at rest.
    void StartAndStopSecond()
    {
        const PairCase& c = GetParam();
        const int n = c.second.n;
        RunUntil(SettleTicks, [&] { return Route(n).PrepareDelay == 0; });
        EXPECT_EQ(Route(n).Status, 2) << qPrintable(Route(n).Label) << qPrintable(Failure());
        if (Route(n).Status == 2) {
            StartUntilWorking(n);
            ASSERT_FALSE(HasFatalFailure());
        }
        ExpectCalm("while the second is prepared and starts");
        if (Route(n).Status != 4) {
            LetGo(n);
            return;
        }
        if (c.firstStop == First::AtOnceMeanwhile) {
            kept_.push_back(Keep(n));
            StopFirstAtOnce();
            ASSERT_FALSE(HasFatalFailure());
            RunFor(SettleTicks);
            ExpectCalm("after the immediate stop of the first while the second works");
            kept_.clear();
        }
        EXPECT_TRUE(StopAnsweredIfAsked()) << qPrintable(Route(n).Label);
        RunUntil(3000, [&] { return AtRest(n); });
        EXPECT_TRUE(AtRest(n)) << qPrintable(Route(n).Label);
        ExpectCalm("after the planned stop of the second");
        LetGo(n);
    }
    // The first route's workplace stop button answered "ДА"; the first no
    // longer kept.
    void StopFirstAtOnce()
    {
        const int n = GetParam().first.n;
        kept_.erase(std::remove_if(kept_.begin(), kept_.end(), [n](const Kept& k) { return k.n == n; }), kept_.end());
        firstStopped_ = true;
        ImmediateStopAnsweredYes(n);
    }
    // СТОП answered "ДА" on the first route's toolbar, until it is at rest.
    void StopFirstPlanned()
    {
        const int n = GetParam().first.n;
        kept_.clear();
        firstStopped_ = true;
        PressWorkplace(n, 1);
        ASSERT_FALSE(HasFatalFailure());
        const bool works = Route(n).Status == 4;
        const bool asked = StopAnsweredIfAsked();
        EXPECT_TRUE(asked || !works) << qPrintable(Route(n).Label);
        RunUntil(3000, [&] { return AtRest(n); });
        EXPECT_TRUE(AtRest(n) || !works) << qPrintable(Route(n).Label);
        LetGo(n);
    }

    std::vector<Kept> kept_;
    std::optional<std::map<int, qint16>> still_;
    QStringList faults_;
    std::set<QString> seen_;
    bool firstStopped_ = false;
};

TEST_P(SharedRoutePairs, NothingMovesUnagreedAndNoMachineRunsOnceNoRouteWorks)
{
    const PairCase& c = GetParam();
    plant->timerAsp.TimerAsp.setInterval(10);
    WorkFirst();
    ASSERT_FALSE(HasFatalFailure());
    frmSend* question = ComposeSecond();
    ASSERT_NE(question, nullptr);
    if (c.answer == Second::Refused) {
        Refuse(question);
    } else {
        Join(question);
        ASSERT_FALSE(HasFatalFailure());
        if (c.answer == Second::StoppedAtOnce)
            StopSecondInPreparation();
        else if (c.answer == Second::GivenUp)
            GiveSecondUp();
        else
            StartAndStopSecond();
    }
    ASSERT_FALSE(HasFatalFailure());

    still_.reset();
    if (c.firstStop == First::Planned)
        StopFirstPlanned();
    else if (!firstStopped_)
        StopFirstAtOnce();
    ASSERT_FALSE(HasFatalFailure());
    kept_.clear();
    RunUntil(3000, [&] { return !AnyMachineRuns() && plant->timerAsp.Count() == 0; });
    RunFor(50);
    EXPECT_NE(Route(c.first.n).Status, 4);
    EXPECT_NE(Route(c.second.n).Status, 4);
    for (int i = 1; i <= station->tables.EquipCount; ++i)
        EXPECT_TRUE(!IsMachine(Eq(i).Mode) || Run(i) == 0 || Run(i) == NoChannels)
            << qPrintable(Name(i)) << " runs (" << Run(i) << ") with no route working";
}

// The pairs as the toolbar offers them. Route 1 (the intake pit to silo 1)
// and route 3 (silo 6 through the separator to silo 2) set the
// three-position flap to the rotating pipe, routes 2 (the pit to silo 7) and
// 4 (silo 6 to silo 7) set it to conveyor 4; route 3 alone sets the flap
// under elevator 1 to the separator. A second route that needs a flap the
// first holds in another position is not started over it: its preparation
// ends, or waits, without it. Routes 1, 3 and 4 have one variant, which
// their workplace composes; route 2 is composed with ВЫБОР and the picks.
INSTANTIATE_TEST_SUITE_P(Pairs, SharedRoutePairs,
    ::testing::Values(
        // Route 1 over route 4: the three-position flap.
        PairCase { "R4_R1_Refused_Planned", R4, R1, false, Second::Refused, First::Planned },
        PairCase { "R4_R1_StoppedAtOnce_AtOnce", R4, R1, false, Second::StoppedAtOnce, First::AtOnce },
        PairCase { "R4_R1_GivenUp_Planned", R4, R1, false, Second::GivenUp, First::Planned },
        // Route 3 over route 4: the flap under elevator 1 and the three-position flap.
        PairCase { "R4_R3_Refused_AtOnce", R4, R3, false, Second::Refused, First::AtOnce },
        PairCase { "R4_R3_StoppedAtOnce_Planned", R4, R3, false, Second::StoppedAtOnce, First::Planned },
        PairCase { "R4_R3_GivenUp_AtOnce", R4, R3, false, Second::GivenUp, First::AtOnce },
        // Route 1 over route 2: the three-position flap.
        PairCase { "R2_R1_Refused_AtOnce", R2, R1, false, Second::Refused, First::AtOnce },
        PairCase { "R2_R1_StoppedAtOnce_Planned", R2, R1, false, Second::StoppedAtOnce, First::Planned },
        PairCase { "R2_R1_GivenUp_AtOnce", R2, R1, false, Second::GivenUp, First::AtOnce },
        // Route 2 over route 1 (ВЫБОР and the picks): the three-position flap.
        PairCase { "R1_R2_Refused_Planned", R1, R2, false, Second::Refused, First::Planned },
        PairCase { "R1_R2_StoppedAtOnce_AtOnce", R1, R2, false, Second::StoppedAtOnce, First::AtOnce },
        PairCase { "R1_R2_GivenUp_Planned", R1, R2, false, Second::GivenUp, First::Planned },
        // Route 2 over route 4 (ВЫБОР and the picks): every flap alike.
        PairCase { "R4_R2_Started_Planned", R4, R2, true, Second::Started, First::Planned },
        PairCase { "R4_R2_Started_FirstAtOnceMeanwhile", R4, R2, true, Second::Started, First::AtOnceMeanwhile },
        PairCase { "R4_R2_StoppedAtOnce_AtOnce", R4, R2, true, Second::StoppedAtOnce, First::AtOnce },
        PairCase { "R4_R2_Refused_Planned", R4, R2, true, Second::Refused, First::Planned },
        PairCase { "R4_R2_GivenUp_Planned", R4, R2, true, Second::GivenUp, First::Planned },
        PairCase { "R4_R2_GivenUp_FirstAtOnceMeanwhile", R4, R2, true, Second::GivenUp, First::AtOnceMeanwhile },
        // Route 4 over route 2 (its workplace): every flap alike.
        PairCase { "R2_R4_Started_AtOnce", R2, R4, true, Second::Started, First::AtOnce },
        PairCase { "R2_R4_StoppedAtOnce_Planned", R2, R4, true, Second::StoppedAtOnce, First::Planned },
        PairCase { "R2_R4_Refused_AtOnce", R2, R4, true, Second::Refused, First::AtOnce },
        PairCase { "R2_R4_GivenUp_Planned", R2, R4, true, Second::GivenUp, First::Planned }),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
