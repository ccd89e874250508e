// The demonstration station with an M2000 terminal on COM 3: the start-up
// opens the terminal's port, the terminal sends its weight unasked, and the
// next scan shows it on the station's M2000 text field.
#include "mimic/element_display.h"
#include "model/images.h"
#include "startup/project_description.h"
#include "startup/project_writer.h"
#include "startup/proc_polling.h"
#include "startup/station.h"
#include "support/demo_description.h"
#include "support/event_wait.h"
#include "support/pty_pair.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"
#include "support/test_app.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace granary {
namespace {

// The number links three places: COM_Param(1) names it as the terminal's port, comports.ini uses
// it as the key of the device, and ScaleData is indexed by it less one, so port 3 is looked up at
// 2.
constexpr int TerminalPort = 3;
constexpr int M2000Field = 52;  // "Весы M2000" of the demonstration elevator

TEST(M2000Station, TerminalWeightReachesItsFieldOnTheNextScan)
{
    test::TestApp();
    test::PtyPair terminal;
    ASSERT_TRUE(terminal.IsValid());
    test::TempStation folder;
    StationProject project;
    QString error;
    ASSERT_TRUE(ReadProjectDescription(test::DemoDescription(), project, &error)) << qPrintable(error);
    QStringList& settings = project.TextFiles[project.DataFolder + QStringLiteral("/zizazoz_e.ini")];
    SetIniValue(settings, QStringLiteral("M2000"), QStringLiteral("NumScales"), QStringLiteral("1"));
    SetIniValue(settings, QStringLiteral("M2000"), QStringLiteral("COM_Param(1)"),
        QStringLiteral("%1;9600,n,8,1").arg(TerminalPort));
    // COM 3 is mapped to the slave end of the pseudo-terminal, so the station opens that end while
    // the test writes on the other. The entry has to be in the project before WriteStationFolder
    // puts it on disk.
    project.TextFiles[QStringLiteral("comports.ini")]
        = { QStringLiteral("[COM]"), QStringLiteral("%1=%2").arg(TerminalPort).arg(terminal.SlaveName()) };
    ASSERT_TRUE(WriteStationFolder(folder.Path(), project, &error)) << qPrintable(error);

    test::ScriptedDialogService dialogs;
    test::SettableClock clock(QDateTime(QDate(2026, 12, 13), QTime(9, 0, 0)));
    test::RecordingProgramEnd programEnd;
    auto s = std::make_unique<Station>(folder.Path(), dialogs, clock, programEnd);
    frmProcPolling startup(*s);
    ASSERT_TRUE(startup.Form_Load());
    ASSERT_TRUE(s->fieldBus.m2000.Loaded()) << qPrintable(s->fieldBus.m2000.LastError());
    ASSERT_TRUE(s->fieldBus.m2000.PortOpen(1));
    EXPECT_FALSE(s->fieldBus.aswik.Loaded());  // the demonstration has no terminals of the other type
    EXPECT_FALSE(s->fieldBus.oleWgt.Loaded());

    Engine& engine = s->runtime.engine;
    PlantContext& plant = engine.Context();
    ASSERT_EQ(s->tables.Equip[M2000Field].Name.trimmed(), QStringLiteral("Весы M2000"));
    const auto caption = [&] { return plant.mimic.Element(M2000Field)->Caption; };
    // A scan before the terminal has sent anything proves that the field does not show 1250
    // already, so the last check can only pass through the message.
    engine.RouteCycleTick();
    EXPECT_NE(caption(), QStringLiteral("1250"));

    // The space after \x02 also ends the hex escape; a digit placed directly there would be taken
    // into it.
    ASSERT_TRUE(terminal.Write(QByteArrayLiteral("\x02  1250 kg\r\n")));
    // Waiting here runs the event loop, which lets the port's bytes arrive and be decoded.
    // Scanning without the wait could come before the weight is in the image.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return s->tables.Images.ScaleData.At(TerminalPort - 1, 0, 5) == QVariant(1250.0); }, test::EventWaitMs));
    engine.RouteCycleTick();
    EXPECT_EQ(caption(), QStringLiteral("1250"));
}

}  // namespace
}  // namespace granary
