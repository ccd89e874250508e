// The login on a station with an operator password list: a wrong password
// keeps the window, the right one starts the station with the operator named.
#include "ui/operator/input_password_window.h"

#include "alarms/route_archive.h"
#include "startup/password_list.h"
#include "startup/station.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/station_builder.h"
#include "support/temp_station.h"
#include "ui/main/general_window.h"
#include "util/cp1251.h"
#include "util/dialog_service.h"
#include "util/test_app.h"

#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

#include <memory>

namespace granary {
namespace {

// Runs the station's start from login to exit in a temporary folder. Load builds the station and
// gives the login two callbacks, one that makes the main window and one that shows it; the login
// runs them at once without a password list, or after a correct password with one. A list must
// therefore be written before Load, and a null window means that the start has not gone through.
// Dialog answers, the clock and the program's end are test doubles, so a test can close the
// program and then read the day's archive.
struct Login : ::testing::Test
{
    Login()
    {
        test::TestApp();
        // A constructor cannot use the fatal ASSERT macros, so a failed write is reported and the
        // test goes on.
        EXPECT_TRUE(builder.Write(dir.Path())) << qPrintable(builder.Error());
    }

    void Load()
    {
        station = std::make_unique<Station>(dir.Path(), dialogs, clock, end);
        StartupWindows windows;
        windows.loadMainWindow = [this] {
            window = std::make_unique<frmGeneral1>(station->runtime.elements, end);
            // The window gets its station here, before showMainWindow calls ShowStation on it.
            window->AttachStation(*station);
        };
        windows.showMainWindow = [this] {
            window->ShowStation(station->settings.MainWindowCaption);
            window->show();
        };
        login = std::make_unique<frmInputPassw>(*station, std::move(windows));
        ASSERT_TRUE(login->Form_Load());
    }

    // Reads the archive of the clock's current day. The file starts with a 16-bit little-endian
    // count that takes up a whole record slot, so record k begins at k * ArchiveRecordSize and the
    // first text record is number 1. A file too short for the count gives an empty list.
    QStringList ArchiveRecords() const
    {
        const QByteArray file = dir.ReadBytes(QStringLiteral("ARJ/") + RouteArchiveName(clock.Now().date()));
        QStringList records;
        if (file.size() < 2)
            return records;
        const qint16 count = qFromLittleEndian<qint16>(file.constData());
        for (int k = 1; k <= count; ++k)
            records << FromCp1251(file.mid(qsizetype(k) * ArchiveRecordSize, ArchiveRecordSize));
        return records;
    }

    test::TempStation dir;
    test::StationBuilder builder { QStringLiteral("elev") };
    test::ScriptedDialogService dialogs;
    test::SettableClock clock;
    test::RecordingProgramEnd end;
    // Members are destroyed in reverse order, so login and window go before the station they were
    // built on.
    std::unique_ptr<Station> station;
    std::unique_ptr<frmGeneral1> window;
    std::unique_ptr<frmInputPassw> login;
};

TEST_F(Login, WithoutAListTheMainWindowShowsAtOnce)
{
    Load();
    EXPECT_FALSE(login->WaitsForPassword());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(Login, OnlyAnOperatorOfTheListStartsTheStation)
{
    // In each entry the first field is the name that later appears as the operator, and the third
    // is the password.
    ASSERT_TRUE(WritePasswordList(dir.FilePath(QStringLiteral("pwl.pwl")),
        { QStringLiteral("Петров,7,SECRET"), QStringLiteral("Иванов,8,PAROL") }, "507386"));
    Load();
    ASSERT_TRUE(login->WaitsForPassword());
    EXPECT_FALSE(window);
    frmInputPasswWindow w(*login, end);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ВВОД ПАРОЛЯ"));
    EXPECT_EQ(w.Label1()->text(), QStringLiteral("ВВЕДИТЕ ПАРОЛЬ !"));

    // QTest types Latin keys only; Cyrillic passwords are covered by the list tests.
    QTest::keyClicks(w.txtPassw(), QStringLiteral("wrong"));
    QTest::mouseClick(w.cmdYES(), Qt::LeftButton);
    EXPECT_EQ(w.Label1()->text(), QStringLiteral("Неверно набран пароль!"));
    EXPECT_TRUE(w.txtPassw()->text().isEmpty());
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(window);

    // Accepted against the stored PAROL, so surrounding spaces and letter case do not count.
    // Return does the work of cmdYES.
    QTest::keyClicks(w.txtPassw(), QStringLiteral(" parol "));
    QTest::keyClick(w.txtPassw(), Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    // The login window closes here too, but after a correct password that must not end the
    // program.
    EXPECT_FALSE(end.Ended());
    EXPECT_EQ(station->tables.Operator.Name, QStringLiteral("Иванов"));
    const QStringList records = ArchiveRecords();
    // Fatal, because first() on an empty list is not allowed.
    ASSERT_FALSE(records.isEmpty());
    EXPECT_TRUE(records.first().startsWith(QStringLiteral("ВХОД В ПРОГРАММУ:"))) << qPrintable(records.first());
    EXPECT_TRUE(records.first().contains(QStringLiteral("Иванов"))) << qPrintable(records.first());
}

TEST_F(Login, ClosingTheLoginEndsTheProgram)
{
    // One entry is enough to make the login wait for a password.
    ASSERT_TRUE(WritePasswordList(dir.FilePath(QStringLiteral("pwl.pwl")), { QStringLiteral("А,1,Б") }, "507386"));
    Load();
    frmInputPasswWindow w(*login, end);
    w.show();
    QTest::mouseClick(w.cmdNO(), Qt::LeftButton);
    // The program's end is only recorded, so the test can go on and check that no main window was
    // made.
    EXPECT_TRUE(end.Ended());
    EXPECT_FALSE(window);
}

TEST_F(Login, TheMainWindowAsksBeforeItEndsAndSavesBeforeTheExitLine)
{
    Load();
    ASSERT_TRUE(window);
    // The answer is queued before close(), which asks its question while it runs.
    dialogs.Answer(DialogResult::No);
    window->close();
    EXPECT_FALSE(end.Ended());
    EXPECT_EQ(dialogs.Messages().back().text,
        QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ МОЖЕТ ПРИВЕСТИ К НАРУШЕНИЮ РАБОТЫ МАРШРУТОВ!\r\nВЫХОДИТЬ ИЗ ПРОГРАММЫ?"));
    EXPECT_EQ(dialogs.Messages().back().buttons, DialogButtons::YesNo);
    dialogs.Answer(DialogResult::Yes);
    window->close();
    EXPECT_TRUE(end.Ended());
    const QStringList records = ArchiveRecords();
    // Exactly two records, with the exit line last, so nothing may be archived after it.
    ASSERT_EQ(records.size(), 2);
    EXPECT_TRUE(records.last().startsWith(QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ:")));
}

}  // namespace
}  // namespace granary
