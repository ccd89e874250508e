// One operator on duty for every record the station writes: the login, a
// shift start and a shift end change whom the next archive record names, and
// the route commands, the route sequencer and the program's entry and exit
// read the same name.
#include "alarms/route_archive.h"
#include "routes/building/route_commands.h"
#include "routes/sequencing/route_stop.h"
#include "startup/input_password.h"
#include "startup/password_list.h"
#include "startup/shift_registration.h"
#include "startup/station.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/station_builder.h"
#include "support/temp_station.h"
#include "util/cp1251.h"
#include "support/test_app.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <memory>

namespace granary {
namespace {

class OperatorOnDuty : public ::testing::Test
{
protected:
    OperatorOnDuty()
    {
        test::TestApp();
        EXPECT_TRUE(builder.Write(dir.Path())) << qPrintable(builder.Error());
        EXPECT_TRUE(WritePasswordList(list,
            { QStringLiteral("Иванов,7,IVANOV"), QStringLiteral("Петров,8,PETROV") }, PasswordListKey(dir.Path())));
    }

    // The login with `typed`; the station is running afterwards.
    void LogIn(const QString& typed)
    {
        station = std::make_unique<Station>(dir.Path(), dialogs, clock, end);
        frmInputPassw login(*station, StartupWindows {});
        ASSERT_TRUE(login.Form_Load());
        ASSERT_TRUE(login.WaitsForPassword());
        ASSERT_EQ(login.CheckPassword(typed), frmInputPassw::Check::Started);
    }

    ShiftRegistration::Result Shift(const QString& typed, bool start)
    {
        ShiftRegistration shift(*station, [this](const QString& t) {
            return FindUserPassword(list, t, PasswordListKey(dir.Path()));
        });
        shift.Form_Load();
        return shift.RegisterShift(typed, start);
    }

    // The planned stop of route 1 confirmed in the route command window:
    // the operator's command as the route archive keeps it.
    QString PlannedStopRecord()
    {
        RouteCommandState command;
        command.RouteCommand = 2;
        StartStopForm form;
        // The window is filled for route 1 as it stands, then answered.
        StartStopLoad(station->runtime.engine.Context(), command, form, 1);
        StartStopYes(station->runtime.engine.Context(), command, form, 1);
        return LastRecord();
    }

    QString LastRecord() const
    {
        const QByteArray file = dir.ReadBytes(QStringLiteral("ARJ/") + RouteArchiveName(clock.Now().date()));
        if (file.size() < 2)
            return {};
        const qint16 count = qFromLittleEndian<qint16>(file.constData());
        return FromCp1251(file.mid(qsizetype(count) * ArchiveRecordSize, ArchiveRecordSize)).trimmed();
    }

    test::TempStation dir;
    test::StationBuilder builder { QStringLiteral("elev") };
    QString list = dir.FilePath(QStringLiteral("pwl.pwl"));
    test::ScriptedDialogService dialogs;
    test::SettableClock clock { QDateTime(QDate(2026, 12, 13), QTime(9, 0, 0)) };
    test::RecordingProgramEnd end;
    std::unique_ptr<Station> station;
};

TEST_F(OperatorOnDuty, TheLoginAShiftStartAndAShiftEndNameTheNextRecords)
{
    LogIn(QStringLiteral("ivanov"));
    EXPECT_TRUE(LastRecord().startsWith(QStringLiteral("ВХОД В ПРОГРАММУ:/"))) << qPrintable(LastRecord());
    EXPECT_TRUE(LastRecord().endsWith(QStringLiteral("/Иванов"))) << qPrintable(LastRecord());
    QString record = PlannedStopRecord();
    EXPECT_TRUE(record.startsWith(QStringLiteral("КОМАНДА:ПЛАНОВАЯ ОСТАНОВКА МАРШ1:/"))) << qPrintable(record);
    EXPECT_TRUE(record.endsWith(QStringLiteral("/Иванов"))) << qPrintable(record);

    // Another operator takes the shift: the sequencer's records name him too.
    ASSERT_EQ(Shift(QStringLiteral("petrov"), true), ShiftRegistration::Result::Started);
    record = PlannedStopRecord();
    EXPECT_TRUE(record.endsWith(QStringLiteral("/Петров"))) << qPrintable(record);
    station->tables.Routes[0].Status = 4;
    StopRouteNow(station->runtime.engine.Context(), 0);
    record = LastRecord();
    EXPECT_TRUE(record.startsWith(QStringLiteral("СТОП(НЕМЕДЛЕННЫЙ):/"))) << qPrintable(record);
    EXPECT_TRUE(record.endsWith(QStringLiteral("/Петров"))) << qPrintable(record);

    // He ends his shift: nobody is named any more, not the operator who left.
    ASSERT_EQ(Shift(QStringLiteral("petrov"), false), ShiftRegistration::Result::Ended);
    record = PlannedStopRecord();
    EXPECT_TRUE(record.endsWith(QStringLiteral("/"))) << qPrintable(record);
    EXPECT_FALSE(record.contains(QStringLiteral("Петров"))) << qPrintable(record);
    end.End(0);
    EXPECT_TRUE(LastRecord().startsWith(QStringLiteral("ВЫХОД ИЗ ПРОГРАММЫ:/"))) << qPrintable(LastRecord());
    EXPECT_TRUE(LastRecord().endsWith(QStringLiteral("/"))) << qPrintable(LastRecord());
}

TEST_F(OperatorOnDuty, AnOpenShiftReplacesTheLoginAtStartUp)
{
    builder.SetText(builder.DataFile(QStringLiteral("shift.txt")), { QStringLiteral("Петров"), QStringLiteral("8") });
    ASSERT_TRUE(builder.Write(dir.Path()));
    LogIn(QStringLiteral("ivanov"));
    EXPECT_EQ(station->tables.Operator.Name, QStringLiteral("Петров"));
    EXPECT_EQ(station->tables.Operator.Code, QStringLiteral("8"));
    const QString record = PlannedStopRecord();
    EXPECT_TRUE(record.endsWith(QStringLiteral("/Петров"))) << qPrintable(record);
    // The shift's own operator may close it after the restart.
    EXPECT_EQ(Shift(QStringLiteral("petrov"), false), ShiftRegistration::Result::Ended);
    EXPECT_TRUE(station->tables.Operator.Name.isEmpty());
}

}  // namespace
}  // namespace granary
