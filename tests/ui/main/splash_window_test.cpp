// The splash window and its start-condition questions.
#include "ui/main/splash_window.h"
#include "startup/start_conditions.h"
#include "support/event_wait.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/temp_station.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <QTest>

namespace granary {
namespace {

// DATA/zizazoz_e.ini with the given lines of section STARTCONDITION.
void WriteConditions(test::TempStation& dir, const QStringList& keys)
{
    // The section header comes last among the fixed lines, so the keys appended after it fall into
    // STARTCONDITION.
    ASSERT_TRUE(dir.WriteLines(QStringLiteral("DATA/zizazoz_e.ini"),
        QStringList {
            QStringLiteral("[GENERAL]"), QStringLiteral("NumButtonInLine=12"), QStringLiteral("[STARTCONDITION]") }
            + keys));
}

// Each row writes its own options file and compares the message boxes it leads to, in order. No
// answers are scripted, and the start must go on in every row, with or without questions.
TEST(StartConditions, WhichQuestionsAreAskedAndWithWhichTitle)
{
    // What one message box must show. The text includes the line end that is added after each
    // question.
    struct Asked
    {
        QString title;
        QString text;
    };
    // One options file with the questions expected from it; an empty `asked` means that the start
    // goes on without a single box.
    struct Case
    {
        const char* name;
        // In a text, "&#" comes out as two line ends and "#&" as one, so "раз&#два#&три" is shown
        // on four lines, the second of them empty.
        QStringList keys;
        // The number of questions is limited by both the count and the unbroken run of texts: a
        // count of 3 with only Send1 gives one. Titles do not limit it beyond the first: with Cap2
        // missing, Cap3 is not reached and questions 2 and 3 carry the application's title.
        std::vector<Asked> asked;
    } cases[] = {
        { "two in order",
            { "StartSendsEnable=True", "NumStartSends=2", "Cap1=Первый", "Cap2=Второй", "Send1=Люки закрыты?",
                "Send2=Люди ушли?" },
            { { "Первый", "Люки закрыты?\n" }, { "Второй", "Люди ушли?\n" } } },
        { "only the first keys of three", { "StartSendsEnable=True", "NumStartSends=3", "Cap1=А", "Send1=Б" },
            { { "А", "Б\n" } } },
        // Titles are read up to the first gap, texts to theirs.
        { "title 2 missing",
            { "StartSendsEnable=-1", "NumStartSends=3", "Cap1=А", "Cap3=В", "Send1=1", "Send2=2", "Send3=3" },
            { { "А", "1\n" }, { ApplicationTitle, "2\n" }, { ApplicationTitle, "3\n" } } },
        { "parts and marked parts", { "StartSendsEnable=True", "NumStartSends=1", "Cap1=А", "Send1=раз&#два#&три" },
            { { "А", "раз\n\nдва\nтри\n" } } },
        { "switch off", { "StartSendsEnable=False", "NumStartSends=1", "Cap1=А", "Send1=Б" }, {} },
        { "no switch", { "NumStartSends=1", "Cap1=А", "Send1=Б" }, {} },
        { "count 0", { "StartSendsEnable=True", "NumStartSends=0", "Cap1=А", "Send1=Б" }, {} },
        { "count not a number", { "StartSendsEnable=True", "NumStartSends=два", "Cap1=А", "Send1=Б" }, {} },
        { "no first title", { "StartSendsEnable=True", "NumStartSends=2", "Cap2=А", "Send1=Б" }, {} },
        { "no first text", { "StartSendsEnable=True", "NumStartSends=2", "Cap1=А", "Send2=Б" }, {} },
        // More keys than questions: the extra ones are not asked.
        { "keys past the count",
            { "StartSendsEnable=True", "NumStartSends=1", "Cap1=А", "Cap2=Б", "Send1=1", "Send2=2" },
            { { "А", "1\n" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so no keys are left over from the row before.
        test::TempStation dir;
        WriteConditions(dir, c.keys);
        test::ScriptedDialogService dialogs;
        test::RecordingProgramEnd end;
        EXPECT_TRUE(AskStartConditions(dir.Path(), dialogs, end));
        // Guards the indexing below; a wrong count ends the whole test, and the remaining rows are
        // not run.
        ASSERT_EQ(dialogs.Count(), int(c.asked.size()));
        for (size_t k = 0; k < c.asked.size(); ++k) {
            EXPECT_EQ(dialogs.Messages()[k].title, c.asked[k].title);
            EXPECT_EQ(dialogs.Messages()[k].text, c.asked[k].text);
            EXPECT_EQ(dialogs.Messages()[k].buttons, DialogButtons::YesNo);
            EXPECT_EQ(dialogs.Messages()[k].icon, DialogIcon::Question);
        }
        EXPECT_FALSE(end.Ended());
    }
}

// A missing options file works like a missing switch: nothing is asked and the result is still
// true.
TEST(StartConditions, NoStationOptionsFileAsksNothing)
{
    test::TempStation dir;
    test::ScriptedDialogService dialogs;
    test::RecordingProgramEnd end;
    EXPECT_TRUE(AskStartConditions(dir.Path(), dialogs, end));
    EXPECT_EQ(dialogs.Count(), 0);
}

// The splash window is given the dialogs and the program end from here. Each test makes it as a
// local, so it is gone before these members are destroyed.
class SplashWindow : public ::testing::Test
{
protected:
    // Qt needs the application object before a widget is created, so it is obtained before the
    // test body runs.
    SplashWindow() { test::TestApp(); }

    void WriteTwoQuestions()
    {
        // Cap2 is left out on purpose: the second question has to fall back to the application's
        // title.
        WriteConditions(dir,
            { QStringLiteral("StartSendsEnable=True"), QStringLiteral("NumStartSends=2"), QStringLiteral("Cap1=Пуск"),
                QStringLiteral("Send1=Люки закрыты?"), QStringLiteral("Send2=Люди ушли?") });
    }

    test::TempStation dir;
    test::ScriptedDialogService dialogs;
    test::RecordingProgramEnd end;
};

TEST_F(SplashWindow, NoToTheSecondQuestionEndsTheProgram)
{
    WriteTwoQuestions();
    // Answers are used up in the order given, Yes for the first question and No for the second.
    dialogs.Answer(DialogResult::Yes);
    dialogs.Answer(DialogResult::No);
    frmSplash1 splash(dir.Path(), dialogs, end);
    splash.Form_Load(QStringLiteral("СИСТЕМА УПРАВЛЕНИЯ ЭЛЕВАТОРОМ"), QStringLiteral("Элеватор №1"));
    splash.show();
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("Form2"));
    EXPECT_EQ(splash.ProductName(), QStringLiteral("СИСТЕМА УПРАВЛЕНИЯ ЭЛЕВАТОРОМ"));
    EXPECT_EQ(splash.FaktoryName(), QStringLiteral("Элеватор №1"));
    EXPECT_EQ(splash.Version(), QStringLiteral("ВЕРСИЯ ") + QStringLiteral(GRANARY_VERSION));

    // The questions come from the window's own timer, shortly after it is shown.
    EXPECT_EQ(dialogs.Count(), 0);
    // Waiting here runs the event loop, which lets the window's timer fire; both questions are
    // then answered from the script, and the No ends the program.
    QTRY_VERIFY_WITH_TIMEOUT(end.Ended(), test::EventWaitMs);
    EXPECT_EQ(dialogs.Texts(), (QStringList { QStringLiteral("Люки закрыты?\n"), QStringLiteral("Люди ушли?\n") }));
    EXPECT_EQ(dialogs.Messages()[1].title, ApplicationTitle);
    // A refused condition is an ordinary end of the program, not an error, so the exit code is 0.
    EXPECT_EQ(end.ExitCode(), 0);
    EXPECT_FALSE(splash.timStartDialog().isActive());
}

// Calls the timer's handler directly, without showing the window or running the event loop, so the
// result does not depend on timing.
TEST_F(SplashWindow, QuestionsAreAskedOnceAndYesGoesOn)
{
    WriteTwoQuestions();
    frmSplash1 splash(dir.Path(), dialogs, end);
    splash.Form_Load(QStringLiteral("Т"), QStringLiteral("С"));
    EXPECT_TRUE(splash.timStartDialog_Timer());
    // The second call must still report that the start may go on, but without asking again: the
    // count below stays at 2, where asking afresh would make it 4.
    EXPECT_TRUE(splash.timStartDialog_Timer());
    // The window's own timer is stopped, so it asks no third question.
    EXPECT_FALSE(splash.timStartDialog().isActive());
    EXPECT_EQ(dialogs.Count(), 2);
    EXPECT_FALSE(end.Ended());
}

}  // namespace
}  // namespace granary
