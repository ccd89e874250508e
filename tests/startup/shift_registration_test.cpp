/*
 * Follows an operator's shift from start to end, first on ShiftRegistration itself and then
 * through its password window. A lookup function passed in by the test turns the typed password
 * into an operator record. A start keeps name and code in the station's tables, writes the shift
 * file and turns the button green; an end by the same operator takes all of this back. Form_Load
 * restores a running shift from the file, and the blinking message is driven by calling its timer
 * handler by hand.
 */
#include "startup/shift_registration.h"

#include "startup/station.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"
#include "ui/operator/passw_window.h"
#include "util/test_app.h"
#include "util/vb_color.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace granary {
namespace {

class ShiftRegistrationTest : public ::testing::Test
{
protected:
    ShiftRegistrationTest()
        : station(folder.Path(), dialogs, clock, end)
    {
        // The path carries its closing slash, and the directory is made so that the shift file has
        // a place to go.
        station.settings.DataPath = folder.FilePath(QStringLiteral("DATA")) + QLatin1Char('/');
        folder.MakeDir(QStringLiteral("DATA"));
    }

    // Two operators of the password list, found by their passwords.
    static QString Find(const QString& typed)
    {
        // A record holds name, code and password, then free text that may contain commas itself,
        // as this one does. The second operator has no such text, so both forms are covered.
        if (typed == QStringLiteral("111"))
            return QStringLiteral("Иванов И.И.,17,111,цех 2, смена А");
        if (typed == QStringLiteral("222"))
            return QStringLiteral("Петров,18,222");
        // An unknown password gives an empty record, which ends in a refusal with the
        // wrong-password message.
        return QString();
    }

    // The application object comes before the station's timers.
    QApplication* app = test::TestApp();
    test::TempStation folder;
    test::ScriptedDialogService dialogs;
    test::SettableClock clock;
    test::RecordingProgramEnd end;
    // Declared last because its constructor takes the folder and the services above, which must
    // already be built.
    Station station;
};

TEST_F(ShiftRegistrationTest, StartWritesTheShiftFileAndEndByTheSameOperatorRemovesIt)
{
    ShiftRegistration shift(station, Find);
    // There is no shift file yet, so nothing is restored.
    EXPECT_FALSE(shift.Form_Load());
    EXPECT_EQ(shift.RegisterShift(QStringLiteral("111"), true), ShiftRegistration::Result::Started);
    // The file holds two lines ending in CR LF, the name in Windows-1251 and the code. The
    // password and the free text are not stored.
    EXPECT_EQ(folder.ReadBytes(QStringLiteral("DATA/shift.txt")),
        QByteArray("\xC8\xE2\xE0\xED\xEE\xE2 \xC8.\xC8.\r\n17\r\n"));
    EXPECT_EQ(station.runtime.mainControls.cmdRegistrBackColor, VbRgb(0, 255, 0));

    // A restart reads the operator back.
    station.tables.Operator.Name.clear();
    ShiftRegistration again(station, Find);
    EXPECT_TRUE(again.Form_Load());
    EXPECT_EQ(station.tables.Operator.Name, QStringLiteral("Иванов И.И."));
    EXPECT_EQ(station.tables.Operator.Code, QStringLiteral("17"));

    // This object did not start the shift. It accepts the end because the operator restored from
    // the file matches the one found by the password.
    EXPECT_EQ(again.RegisterShift(QStringLiteral("111"), false), ShiftRegistration::Result::Ended);
    EXPECT_FALSE(folder.Exists(QStringLiteral("DATA/shift.txt")));
    EXPECT_TRUE(station.tables.Operator.Name.isEmpty());
    EXPECT_EQ(station.runtime.mainControls.cmdRegistrBackColor, VbRgb(192, 192, 192));
}

TEST_F(ShiftRegistrationTest, EndByAnotherOperatorBlinksForSixSeconds)
{
    ShiftRegistration shift(station, Find);
    ASSERT_EQ(shift.RegisterShift(QStringLiteral("111"), true), ShiftRegistration::Result::Started);
    EXPECT_EQ(shift.RegisterShift(QStringLiteral("222"), false), ShiftRegistration::Result::Refused);
    EXPECT_EQ(shift.Message(), QStringLiteral("Не было регистрации начала смены!"));
    // A refused end leaves the running shift as it was, both the file and the green button.
    EXPECT_TRUE(folder.Exists(QStringLiteral("DATA/shift.txt")));
    EXPECT_EQ(station.runtime.mainControls.cmdRegistrBackColor, VbRgb(0, 255, 0));
    int shown = 0;
    int ticks = 0;
    // The limit of 100 ends the loop if the blinking never stops, and the tick count below then
    // fails.
    while (shift.Blinking() && ticks < 100) {
        shift.Timer1_Timer();
        ++ticks;
        // Visibility is sampled after each tick. The message alternates, so 12 ticks show it 6
        // times.
        shown += shift.MessageVisible() ? 1 : 0;
    }
    EXPECT_EQ(ticks, 12) << "6000 ms at 500 ms";
    EXPECT_EQ(shown, 6);
    EXPECT_FALSE(shift.MessageVisible());

    EXPECT_EQ(shift.RegisterShift(QStringLiteral("999"), true), ShiftRegistration::Result::Refused);
    EXPECT_EQ(shift.Message(), QStringLiteral("Неверно набран пароль!"));
}

TEST_F(ShiftRegistrationTest, WindowConfirmsWithEnterAndEmptiesTheBoxOnRefusal)
{
    auto* window = new frmPassw(station, Find);
    QSignalSpy changed(window, &frmPassw::ShiftChanged);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("РЕГИСТРАЦИЯ СМЕНЫ"));
    // The window opens with the start of a shift selected, so the passwords typed below register a
    // start.
    EXPECT_TRUE(window->optPassw1()->isChecked());
    QTest::keyClicks(window->txtPassw(), QStringLiteral("999"));
    QTest::keyClick(window->txtPassw(), Qt::Key_Return);
    EXPECT_TRUE(window->txtPassw()->text().isEmpty());
    EXPECT_EQ(window->lblPassw1()->text(), QStringLiteral("Неверно набран пароль!"));
    // The refusal has emptied the box, so these digits are not appended to 999.
    QTest::keyClicks(window->txtPassw(), QStringLiteral("222"));
    QTest::mouseClick(window->OKButton(), Qt::LeftButton);
    // One signal for two attempts: the refused one did not report a change.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(station.tables.Operator.Name, QStringLiteral("Петров"));
}

}  // namespace
}  // namespace granary
