// The chief-password prompt of the device commands: the entry is compared
// trimmed and case-sensitively, a wrong one is told and offered for
// retyping, and "Отмена" and "Выход" refuse whatever was typed.
#include "ui/operator/input_password_ui.h"

#include "support/scripted_dialogs.h"
#include "support/test_app.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

const QString Title = QStringLiteral("Разрешить выполнение команды");

// Widgets need the application before the fixture's prompt is made.
struct WidgetApp
{
    WidgetApp() { TestApp(); }
};

class InputPassword : public ::testing::Test, public WidgetApp
{
protected:
    // Request for "pw" with `operate` run on the shown prompt.
    bool Ask(const std::function<void()>& operate, const QString& title = Title)
    {
        QTimer::singleShot(0, &prompt, operate);
        return prompt.Request(QStringLiteral("pw"), title);
    }
    void Type(const QString& text)
    {
        prompt.txtEnter()->clear();
        QTest::keyClicks(prompt.txtEnter(), text);
    }

    ScriptedDialogService dialogs;
    frmInputPassword prompt { dialogs };
};

TEST_F(InputPassword, TheTrimmedEntryMustEqualThePasswordExactly)
{
    struct Case
    {
        const char* typed;
        bool accepted;
    };
    const Case cases[] = { { " pw ", true }, { "pw", true }, { "PW", false }, { "p w", false }, { "  ", false } };
    for (const Case& c : cases) {
        dialogs.Clear();
        const QString typed = QString::fromLatin1(c.typed);
        bool open = false;
        QString selected;
        const bool accepted = Ask([&] {
            Type(typed);
            QTest::mouseClick(prompt.cmdYes(), Qt::LeftButton);
            open = prompt.isVisible();
            selected = prompt.txtEnter()->selectedText();
            if (open)
                QTest::mouseClick(prompt.cmdNo(), Qt::LeftButton);
        });
        EXPECT_EQ(accepted, c.accepted) << c.typed;
        EXPECT_EQ(open, !c.accepted) << c.typed;
        if (c.accepted) {
            EXPECT_EQ(dialogs.Count(), 0) << c.typed;
            continue;
        }
        // Told, and the text stands selected for typing over.
        ASSERT_EQ(dialogs.Count(), 1) << c.typed;
        EXPECT_EQ(dialogs.Messages()[0].text, QStringLiteral("Введен неверный пароль!"));
        EXPECT_EQ(dialogs.Messages()[0].title, QStringLiteral("Внимание!"));
        EXPECT_EQ(dialogs.Messages()[0].icon, DialogIcon::Critical);
        EXPECT_EQ(selected, typed) << c.typed;
    }
}

TEST_F(InputPassword, AWrongEntryMayBeRetriedAndCancelOrQuitRefuse)
{
    EXPECT_TRUE(Ask([this] {
        Type(QStringLiteral("PW"));
        QTest::mouseClick(prompt.cmdYes(), Qt::LeftButton);
        Type(QStringLiteral("pw"));
        QTest::mouseClick(prompt.cmdYes(), Qt::LeftButton);
    }));
    EXPECT_EQ(dialogs.Count(), 1);

    for (QPushButton* button : { prompt.cmdNo(), prompt.cmdQuit() }) {
        QString entry = QStringLiteral("unset");
        EXPECT_FALSE(Ask([&] {
            entry = prompt.txtEnter()->text();  // a new request starts empty
            Type(QStringLiteral("pw"));
            QTest::mouseClick(button, Qt::LeftButton);
        })) << button->text().toStdString();
        EXPECT_EQ(entry, QString());
    }
    EXPECT_EQ(prompt.cmdNo()->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(prompt.cmdQuit()->text(), QStringLiteral("Выход"));
    // Nothing of the entry stays behind, and it never showed in clear.
    EXPECT_EQ(prompt.txtEnter()->text(), QString());
    EXPECT_EQ(prompt.txtEnter()->echoMode(), QLineEdit::Password);
}

TEST_F(InputPassword, ABlankTitleKeepsTheCaption)
{
    QString caption;
    Ask(
        [&] {
            caption = prompt.windowTitle();
            QTest::mouseClick(prompt.cmdQuit(), Qt::LeftButton);
        },
        QStringLiteral("   "));
    EXPECT_EQ(caption, Title);
    Ask(
        [&] {
            caption = prompt.windowTitle();
            prompt.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/frmInputPassword.png"));
            QTest::mouseClick(prompt.cmdQuit(), Qt::LeftButton);
        },
        QStringLiteral("Другая"));
    EXPECT_EQ(caption, QStringLiteral("Другая"));
}

}  // namespace
}  // namespace granary::test
