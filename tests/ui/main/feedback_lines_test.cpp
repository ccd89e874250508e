// The daily log of a machine and of the aspiration fan that the plant
// switches, on the demonstration main window: run by hand at the plant (the
// menu's "ВКЛЮЧЕНО ВРУЧНУЮ", "ВЫКЛЮЧЕНО ВРУЧНУЮ") or switched on from the
// menu and then losing their feedback ("АВАРИЯ ПУСКАТЕЛЬ") before the
// operator's "ВЫКЛЮЧИТЬ". The station learns each of these only from the
// feedback, and the log follows it: a run by hand is written started and
// stopped; a machine's lost hand feedback is its starter failure and its
// stop; a start whose feedback is lost is written failed once, and the
// switch-off that follows writes no second stop.
#include "commands/machine_menu.h"
#include "ui/main/route_operator_steps.h"

#include <ostream>
#include <string>

namespace granary {
namespace {

using namespace test::demo;

struct FeedbackCase
{
    const char* name;
    int item;
    bool byHand;
    QStringList lines;  // what follows the item's padded name, in order
};

void PrintTo(const FeedbackCase& c, std::ostream* os)
{
    *os << c.name;
}

class FeedbackOfTheItem : public test::RouteOperatorSteps, public ::testing::WithParamInterface<FeedbackCase>
{
protected:
    // The item's start, stop and failure lines after `logged` characters of
    // the daily log.
    QStringList LinesOf(int i, qsizetype logged) const
    {
        const QString trimmed = Eq(i).Name.trimmed();
        QStringList lines;
        for (const QString& row : DailyLog().mid(logged).split(QLatin1Char('\n'))) {
            const qsizetype padded = row.indexOf(Eq(i).Name);
            const qsizetype failure = row.indexOf(trimmed + QStringLiteral(" выключено(АВАРИЯ"));
            if (padded >= 0 && !row.mid(padded + Eq(i).Name.size()).startsWith(QStringLiteral("КОМАНДА")))
                lines << row.mid(padded + Eq(i).Name.size()).trimmed();
            else if (failure >= 0)
                lines << row.mid(failure + trimmed.size()).trimmed();
        }
        return lines;
    }
    void Choose(int i, int item)
    {
        ChooseMenuItem(i, "mnuEquip1", item);
        ASSERT_FALSE(HasFatalFailure());
        for (int k = 0; k < 30; ++k)
            Tick();
    }
};

TEST_P(FeedbackOfTheItem, IsWrittenAsThePlantReportedIt)
{
    const FeedbackCase& c = GetParam();
    for (int k = 0; k < 5; ++k)
        Tick();
    const qsizetype logged = DailyLog().size();
    Choose(c.item, c.byHand ? MachineMenuItem::ManualOn : MachineMenuItem::On);
    ASSERT_TRUE(Runs(c.item));
    if (c.byHand) {
        Choose(c.item, MachineMenuItem::ManualOff);
    } else {
        Choose(c.item, MachineMenuItem::StarterFault);
        Choose(c.item, MachineMenuItem::Off);
    }
    for (int k = 0; k < 100; ++k)
        Tick();
    ASSERT_FALSE(Runs(c.item));
    EXPECT_EQ(LinesOf(c.item, logged), c.lines) << qPrintable(DailyLog().mid(logged));
}

const QString ByHand = QStringLiteral("включено(ВРУЧНУЮ)");
const QString Remote = QStringLiteral("включено(ДИСТАНЦИОННО)");
const QString Off = QStringLiteral("выключено");
const QString Failed = QStringLiteral("выключено(АВАРИЯ:пускатель)");

INSTANTIATE_TEST_SUITE_P(Items, FeedbackOfTheItem,
    ::testing::Values(FeedbackCase { "FanByHand", Fan, true, { ByHand, Off } },
        FeedbackCase { "FanItsFeedbackLost", Fan, false, { Remote, Failed } },
        FeedbackCase { "MachineByHand", Conveyor4, true, { ByHand, Failed, Off } },
        FeedbackCase { "MachineItsFeedbackLost", Conveyor4, false, { Remote, Failed } }),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace granary
