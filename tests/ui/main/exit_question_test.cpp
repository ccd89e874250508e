// The exit question of the main window, in the station's own message box and
// with Qt's texts translated as the program installs them: its buttons read
// "Да" and "Нет", and only "Да" ends the program. No window of the station
// covers it, not even one kept on top.
#include "ui/main/general_window.h"

#include "controls/qt_translation.h"
#include "controls/widget_dialog_service.h"
#include "startup/input_password.h"
#include "startup/main_window_load.h"
#include "startup/project_description.h"
#include "startup/project_writer.h"
#include "startup/station.h"
#include "support/demo_description.h"
#include "support/demo_main_window.h"
#include "support/loopback_peer.h"
#include "support/next_message_box.h"
#include "support/recording_program_end.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"
#include "support/test_app.h"
#include "ui/main/route_toolbar_ui.h"
#include "ui/operator/start_stop_ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>

namespace granary {
namespace {

TEST(ExitQuestion, ClosingTheMainWindowAsksWithRussianButtonsAndOnlyYesEnds)
{
    QApplication* app = test::TestApp();
    // Deleted at the end, it leaves the application: Qt's English comes back.
    std::unique_ptr<QTranslator> russian(InstallQtTranslation(*app));
    ASSERT_NE(russian, nullptr) << "qtbase_ru is installed by tools/install-deps";

    // The demonstration station with the program's own dialog service.
    test::TempStation folder;
    StationProject project;
    QString error;
    ASSERT_TRUE(ReadProjectDescription(test::DemoDescription(), project, &error)) << qPrintable(error);
    ASSERT_TRUE(WriteStationFolder(folder.Path(), project, &error)) << qPrintable(error);
    WidgetDialogService dialogs;
    test::SettableClock clock;
    test::RecordingProgramEnd programEnd;
    Station station(folder.Path(), dialogs, clock, programEnd);
    std::unique_ptr<frmGeneral1> window;
    StartupWindows windows;
    windows.loadMainWindow = [&] {
        window = std::make_unique<frmGeneral1>(station.runtime.elements, programEnd);
        window->AttachStation(station);
    };
    windows.showMainWindow = [&] {
        window->ShowStation(station.settings.MainWindowCaption);
        window->show();
    };
    frmInputPassw login(station, std::move(windows));
    ASSERT_TRUE(login.Form_Load());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    // Closes the window and answers the question with the button reading `answer`.
    QStringList buttons;
    auto closeAnswering = [&](const QString& answer) {
        QTimer::singleShot(0, [&buttons, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), ExitQuestion());
            buttons.clear();
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                const QString text = b->text().remove(QLatin1Char('&'));
                buttons << text;
                if (text == answer)
                    chosen = b;
            }
            if (!chosen) {
                ADD_FAILURE() << "no button " << qPrintable(answer);
                box->reject();
                return;
            }
            QTest::mouseClick(chosen, Qt::LeftButton);
        });
        window->close();
    };

    closeAnswering(QStringLiteral("Нет"));
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList { QStringLiteral("Да"), QStringLiteral("Нет") }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(programEnd.Ended());

    closeAnswering(QStringLiteral("Да"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(programEnd.ExitCode(), 0);
}

// The route start confirmation is kept on top; the operator, working in it,
// closes the main window.
class ExitQuestionOverTheConfirmation : public test::DemoRouteWindowTest
{
protected:
    void SetUp() override
    {
        programBoxes = true;
        DemoRouteWindowTest::SetUp();
    }
};

TEST_F(ExitQuestionOverTheConfirmation, TheQuestionIsOwnedByTheActiveWindowAndKeptAboveEveryWindow)
{
    PrepareRoute(1, 1, 18, {}, QStringLiteral("1"));  // the intake pit to silo 1
    ASSERT_FALSE(HasFatalFailure());
    Press("tbr1Start");
    frmStartStop* confirm = bar->StartStopWindow();
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(confirm));
    EXPECT_TRUE(confirm->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    confirm->activateWindow();
    ASSERT_TRUE(test::WaitFor([&] { return QApplication::activeWindow() == confirm; }, 30000));

    const auto seen = test::AnswerNextBox(QMessageBox::No);
    window->close();
    ASSERT_TRUE(seen->shown) << "no exit question";
    EXPECT_EQ(seen->text, ExitQuestion());
    EXPECT_EQ(seen->owner, confirm->windowHandle());
    EXPECT_TRUE(seen->keptOnTop);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(programEnd.Ended());
}

}  // namespace
}  // namespace granary
