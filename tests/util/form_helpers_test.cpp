#include "util/form_helpers.h"

#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>
#include <vector>

namespace granary {
namespace {

TEST(FormHelpers, PopupsStayOnTheScreen)
{
    struct Case
    {
        const char* name;
        QPoint at;
        QSize size;
        QPoint expected;
    };
    const QSize screen(1024, 768);
    // Each axis is settled by itself. At x 924 a width of 300 would end at 1224, past 1024, so the
    // popup opens left at 924 - 300 = 624. From x 200 a width of 900 fits neither way, so it goes
    // to 1024 - 900 = 124. Ending exactly on the edge still fits.
    const Case cases[] = {
        { "fits", { 100, 100 }, { 300, 200 }, { 100, 100 } },
        { "touches the right edge", { 724, 568 }, { 300, 200 }, { 724, 568 } },
        { "100 px from the right edge opens left", { 924, 100 }, { 300, 200 }, { 624, 100 } },
        { "near the bottom opens above", { 100, 700 }, { 300, 200 }, { 100, 500 } },
        { "no room on the left either: against the right edge", { 200, 10 }, { 900, 50 }, { 124, 10 } },
        { "wider than the screen: at 0", { 500, 10 }, { 1200, 50 }, { 0, 10 } },
        { "taller than the screen: at 0", { 10, 400 }, { 50, 900 }, { 10, 0 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampPopupPosition(c.at, c.size, screen), c.expected) << c.name;
}

TEST(FormHelpers, CentredAtFractionsOfTheScreen)
{
    EXPECT_EQ(CenteredTopLeft({ 1024, 768 }, { 300, 200 }, 0.5f, 0.5f), QPoint(362, 284));
    // The fraction places the window's centre, not its share of the free space: 1000 * 0.25 - 201
    // / 2 = 149.5.
    EXPECT_EQ(CenteredTopLeft({ 1000, 800 }, { 201, 100 }, 0.25f, 0.75f), QPoint(150, 550));  // 149.5 to even
}

// A guarded window that records what the guard asked of it.
struct RecordingWindow : GuardedWindow
{
    // Kept in order, because the order of activating and giving up topmost is part of what is
    // checked.
    std::vector<QString> calls;
    bool topmost = false;
    void SetTopmost(bool on) override
    {
        topmost = on;
        calls.push_back(on ? QStringLiteral("top") : QStringLiteral("untop"));
    }
    void PostActivate() override { calls.push_back(QStringLiteral("activate")); }
};

TEST(FormHelpers, NestedGuardsRememberOneLevel)
{
    RecordingWindow w;
    BeginModalGuard(w);
    EXPECT_TRUE(w.topmost);
    EXPECT_TRUE(w.isNotAllowUnload);
    BeginModalGuard(w);
    // The inner guard found the window already guarded, so its end activates the window but leaves
    // the flag and topmost for the outer end to clear.
    EndModalGuard(w);
    EXPECT_TRUE(w.topmost);
    EXPECT_TRUE(w.isNotAllowUnload);
    EndModalGuard(w);
    EXPECT_FALSE(w.topmost);
    EXPECT_FALSE(w.isNotAllowUnload);
    // Both begins ask for topmost and both ends activate; the outer end then adds untop as the
    // last call.
    EXPECT_EQ(w.calls,
        (std::vector<QString> { QStringLiteral("top"), QStringLiteral("top"), QStringLiteral("activate"),
            QStringLiteral("activate"), QStringLiteral("untop") }));
}

TEST(FormHelpers, AGuardOnAWindowKeptOpenByItsOwnerLeavesItOpen)
{
    RecordingWindow w;
    // Set before any guard begins, so the outermost end must put back true and not simply clear
    // the flag. Topmost stays on along with it.
    w.isNotAllowUnload = true;
    BeginModalGuard(w);
    BeginModalGuard(w);
    EndModalGuard(w);
    EndModalGuard(w);
    EXPECT_TRUE(w.isNotAllowUnload);
    EXPECT_TRUE(w.topmost);
}

TEST(FormHelpers, AnEndWithoutABeginChangesNothing)
{
    RecordingWindow w;
    EndModalGuard(w);
    // Not even an activation is posted when no guard is open.
    EXPECT_TRUE(w.calls.empty());
    BeginModalGuard(w);
    EndModalGuard(w);
    EndModalGuard(w);
    EXPECT_FALSE(w.isNotAllowUnload);
    EXPECT_EQ(w.calls.size(), 3u);  // top, activate, untop
}

// Stands in for the password dialog, taking its entries from a list. It refers to the window under
// test to see whether the guard is on at the moment of asking, so that window must outlive it.
class ScriptedPrompt : public PasswordPrompt
{
public:
    explicit ScriptedPrompt(RecordingWindow& window)
        : window_(window)
    {
    }
    std::vector<QString> entries;  // typed, in order; nothing left: cancelled
    std::vector<QString> titles;
    std::vector<bool> guardedWhileAsked;

    bool Request(const QString& validPassword, const QString& title) override
    {
        titles.push_back(title);
        // Looked at here because the guard is gone again once ConfirmByPassword returns.
        guardedWhileAsked.push_back(window_.isNotAllowUnload && window_.topmost);
        if (entries.empty())
            return false;
        const QString entry = entries.front();
        entries.erase(entries.begin());
        // The entry is judged by the real comparison, so trimming and letter case are tested along
        // with the confirmation.
        return PasswordEntryAccepted(entry, validPassword);
    }

private:
    RecordingWindow& window_;
};

TEST(FormHelpers, ConfirmByPasswordKeepsAFlagNotThePassword)
{
    RecordingWindow w;
    ScriptedPrompt prompt(w);
    const QString chief = QStringLiteral("Шеф42");

    // Spaces around the entry are ignored, while the letter case still counts, as the second
    // window below shows.
    prompt.entries = { QStringLiteral("  Шеф42 ") };
    EXPECT_TRUE(ConfirmByPassword(w, prompt, chief));
    EXPECT_TRUE(w.PasswordConfirmed);
    EXPECT_FALSE(w.isNotAllowUnload);
    EXPECT_FALSE(w.topmost);

    // The same window asks once: a later command is confirmed without the prompt.
    EXPECT_TRUE(ConfirmByPassword(w, prompt, chief));
    EXPECT_TRUE(w.PasswordConfirmed);

    // A new window asks again; a wrong or differently cased entry is refused.
    RecordingWindow other;
    ScriptedPrompt wrong(other);
    wrong.entries = { QStringLiteral("шеф42") };
    EXPECT_FALSE(ConfirmByPassword(other, wrong, chief));
    EXPECT_FALSE(other.PasswordConfirmed);
    EXPECT_EQ(wrong.titles.size(), 1u);

    // Still one title after two confirmations: the second was answered from the window's flag.
    ASSERT_EQ(prompt.titles.size(), 1u);
    EXPECT_EQ(prompt.titles[0], QStringLiteral("Разрешить выполнение команды"));
    EXPECT_EQ(prompt.guardedWhileAsked, (std::vector<bool> { true }));
}

TEST(FormHelpers, NoChiefPasswordConfirmsNothing)
{
    RecordingWindow w;
    ScriptedPrompt prompt(w);
    // An empty entry would equal the empty password, so a plain comparison would let the command
    // through. The refusal has to come before the prompt and before the guard, which is why the
    // window records no calls either.
    prompt.entries = { QString() };
    EXPECT_FALSE(ConfirmByPassword(w, prompt, QString()));
    EXPECT_TRUE(prompt.titles.empty());  // not even asked
    EXPECT_TRUE(w.calls.empty());
    EXPECT_FALSE(w.PasswordConfirmed);

    // With the dialogs given, the refusal names the setting and its file.
    test::ScriptedDialogService dialogs;
    // The file named in the message is built from the name passed last: elevator gives
    // elevator_Devices.ini.
    EXPECT_FALSE(ConfirmByPassword(w, prompt, QString(), &dialogs, QStringLiteral("elevator")));
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_TRUE(dialogs.Messages()[0].text.contains(QStringLiteral("ChiefPassword")));
    EXPECT_TRUE(dialogs.Messages()[0].text.contains(QStringLiteral("[Common]")));
    EXPECT_TRUE(dialogs.Messages()[0].text.endsWith(QStringLiteral("elevator_Devices.ini")));
    EXPECT_TRUE(prompt.titles.empty());
    EXPECT_FALSE(w.PasswordConfirmed);

    // A window confirmed earlier does not outlive a password taken away.
    w.PasswordConfirmed = true;
    // The missing password is checked ahead of the flag, so an earlier confirmation does not help.
    EXPECT_FALSE(ConfirmByPassword(w, prompt, QString()));

    // The comparison also refuses an empty password by itself, including for blanks that trim down
    // to nothing.
    EXPECT_FALSE(PasswordEntryAccepted(QString(), QString()));
    EXPECT_FALSE(PasswordEntryAccepted(QStringLiteral("  "), QString()));
}

TEST(FormHelpers, MessagesGoThroughTheDialogService)
{
    test::ScriptedDialogService dialogs;
    ShowMessage(dialogs, QStringLiteral("Силос не может быть выбран или отменен!"), QStringLiteral("T"));
    ShowMessageModeless(dialogs, QStringLiteral("x"), QStringLiteral("#Внутреннее предупреждение#"));
    ShowMessageWhileActive(dialogs, QStringLiteral("Устройство находится в состоянии ремонта!"), QString());
    ASSERT_EQ(dialogs.Count(), 3);
    // Of the three ways to show a message, ShowMessage is the modal one; the other two let the
    // caller carry on.
    EXPECT_TRUE(dialogs.Messages()[0].modal);
    EXPECT_EQ(dialogs.Messages()[0].title, QStringLiteral("T"));
    EXPECT_FALSE(dialogs.Messages()[1].modal);
    EXPECT_EQ(dialogs.Messages()[1].title, QStringLiteral("#Внутреннее предупреждение#"));
    EXPECT_FALSE(dialogs.Messages()[2].modal);
}

TEST(FormHelpers, MsgBoxStylesAndTheApplicationTitle)
{
    test::ScriptedDialogService dialogs;
    // One answer is queued and the first box uses it up; the boxes after it get the default for
    // their buttons.
    dialogs.Answer(DialogResult::No);
    QString title;
    // The style is a sum of the classic message box values: 36 is 4 for Yes/No plus 32 for the
    // question icon. The result is the plain number 7 for No.
    EXPECT_EQ(MsgBoxActive(dialogs, QStringLiteral("Выйти?"), title, 36), 7);
    EXPECT_EQ(title, QStringLiteral("Granary"));  // also in the caller's variable
    QString given = QStringLiteral("Внимание!");
    // Style 16 is the critical icon with nothing added for the buttons, which leaves a lone Ok,
    // answered by 1.
    EXPECT_EQ(MsgBoxTopmost(dialogs, QStringLiteral("Введен неверный пароль!"), given, 16), 1);
    // 292 is 36 + 256; the added 256 must not disturb how the buttons and the icon are read from
    // the rest.
    EXPECT_EQ(MsgBoxActive(dialogs, QStringLiteral("q"), given, 292), 6);  // default answer of Yes/No
    ASSERT_EQ(dialogs.Count(), 3);
    const auto& m = dialogs.Messages();
    EXPECT_EQ(m[0].buttons, DialogButtons::YesNo);
    EXPECT_EQ(m[0].icon, DialogIcon::Question);
    EXPECT_EQ(m[0].title, QStringLiteral("Granary"));
    EXPECT_EQ(m[1].buttons, DialogButtons::Ok);
    EXPECT_EQ(m[1].icon, DialogIcon::Critical);
    EXPECT_EQ(m[1].title, QStringLiteral("Внимание!"));
    EXPECT_EQ(m[2].buttons, DialogButtons::YesNo);
    EXPECT_EQ(m[2].icon, DialogIcon::Question);
}

}  // namespace
}  // namespace granary
