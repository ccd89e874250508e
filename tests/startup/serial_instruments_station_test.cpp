// The demonstration station with its DCON and Modbus ASCII links on
// pseudo-terminals: a DCON module and a Modbus ASCII node played on the far
// ends answer the links' polls, and after the next scan the moisture value
// and the scale's text field show what they answered. With the links off the
// two elements rest at 0 and show nothing.
#include "engine/engine.h"
#include "fieldbus/field_bus_images.h"
#include "fieldbus/link_windows.h"
#include "link/hex_ascii_frame.h"
#include "mimic/element_display.h"
#include "startup/proc_polling.h"
#include "startup/project_description.h"
#include "startup/project_writer.h"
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

// Both indices here and in the tests below count from 0: device 5, channel 1 is read as
// ModbusAscValues(4, 0), and request 1, channel 2 as DconValues(0, 1).
constexpr int ScaleText = 71;  // Modbus ASCII device 5, channel 1
constexpr int Moisture = 72;  // DCON request 1, channel 2
constexpr int DconPort = 4;
constexpr int AsciiPort = 6;

// Turns the demonstration description into a real folder and starts a station from it. The
// services are declared before station and startup, so they are built first and destroyed last,
// after the objects that were constructed with them.
struct DemoStation
{
    explicit DemoStation(const std::function<void(StationProject&)>& configure)
    {
        // The application object has to exist before the station and its timers are built.
        test::TestApp();
        StationProject project;
        QString error;
        EXPECT_TRUE(ReadProjectDescription(test::DemoDescription(), project, &error)) << qPrintable(error);
        // The changes must fall between reading and writing: the station is given only the folder
        // path, so a change made after WriteStationFolder would not reach it.
        configure(project);
        EXPECT_TRUE(WriteStationFolder(folder.Path(), project, &error)) << qPrintable(error);
        station = std::make_unique<Station>(folder.Path(), dialogs, clock, programEnd);
        startup = std::make_unique<frmProcPolling>(*station);
        // The result is kept instead of asserted because ASSERT macros return from the function
        // and cannot be used in a constructor. Each test checks loaded before it goes on.
        loaded = startup->Form_Load();
    }
    const QString& Caption(int index) { return station->runtime.engine.Context().mimic.Element(index)->Caption; }
    // Runs one scan by hand. The clock moves on by exactly one timer interval before the tick, so
    // the engine sees the time it would see if its timer had fired.
    void Scan()
    {
        Engine& engine = station->runtime.engine;
        clock.Advance(engine.Timer1Interval());
        engine.Timer1_Timer();
    }

    test::TempStation folder;
    test::ScriptedDialogService dialogs;
    test::SettableClock clock { QDateTime(QDate(2026, 12, 13), QTime(9, 0, 0)) };
    test::RecordingProgramEnd programEnd;
    std::unique_ptr<Station> station;
    std::unique_ptr<frmProcPolling> startup;
    bool loaded = false;
};

TEST(SerialInstrumentsStation, WithTheLinksOffTheValuesRestAtZero)
{
    DemoStation s([](StationProject&) {});
    ASSERT_TRUE(s.loaded);
    EXPECT_FALSE(s.station->fieldBus.dcon.Loaded());
    EXPECT_FALSE(s.station->fieldBus.modbusAsc.Loaded());
    for (int k = 0; k < 3; ++k)
        s.Scan();
    // Nothing came, so nothing changed: the tables read 0 and no caption is written.
    const FieldBusImages& bus = s.station->runtime.busImages;
    // The two tables rest differently: a DCON value that never arrived is not valid, while a
    // Modbus ASCII value is a plain 0.0. The wait in the next test uses the same two conditions to
    // tell that an answer has come.
    EXPECT_FALSE(bus.DconValues(0, 1).isValid());
    EXPECT_EQ(bus.ModbusAscValues(4, 0), 0.0);
    EXPECT_EQ(s.Caption(Moisture), QString());
    EXPECT_EQ(s.Caption(ScaleText), QString());
}

TEST(SerialInstrumentsStation, PolledValuesReachTheMimicOnTheNextScan)
{
    // Declared before the station so that the lines outlive it: the links hold the far ends open
    // until the station is destroyed.
    test::PtyPair dconLine;
    test::PtyPair asciiLine;
    ASSERT_TRUE(dconLine.IsValid() && asciiLine.IsValid());
    DemoStation s([&](StationProject& project) {
        QStringList& ini = project.TextFiles[project.DataFolder + QStringLiteral("/zizazoz_e.ini")];
        const auto set = [&](const char* section, const char* key, const QString& value) {
            SetIniValue(ini, QString::fromLatin1(section), QString::fromLatin1(key), value);
        };
        set("DCON", "Enabled", "True");
        set("DCON", "CommPort", QString::number(DconPort));
        set("DCON", "Settings", "9600,n,8,1");
        set("DCON", "Period", "300");
        set("DCON", "req1", "#01");
        set("ModbusASCII", "Enabled", "True");
        set("ModbusASCII", "TypeCommunication", "CommPort");
        set("ModbusASCII", "CommPort", QString::number(AsciiPort));
        set("ModbusASCII", "CommSets", "9600,n,8,1");
        set("ModbusASCII", "SSNumNodes", "1");
        set("ModbusASCII", "SSRequestNode", "5,4,2,0,1");
        set("ModbusASCII", "SSPeriodicity", "400");
        // Maps the port numbers to the pseudo-terminals. CommPort 4 in the DCON section leads to
        // the line "4=" with the slave name of dconLine, and 6 leads in the same way to asciiLine.
        project.TextFiles[QStringLiteral("comports.ini")] = { QStringLiteral("[COM]"),
            QStringLiteral("%1=%2").arg(DconPort).arg(dconLine.SlaveName()),
            QStringLiteral("%1=%2").arg(AsciiPort).arg(asciiLine.SlaveName()) };
    });
    ASSERT_TRUE(s.loaded);
    ASSERT_FALSE(s.station->settings.WorkMode) << "polls run in demonstration mode too";
    ASSERT_TRUE(s.station->fieldBus.dcon.Loaded()) << s.station->fieldBus.dcon.LastError().toStdString();
    ASSERT_TRUE(s.station->fieldBus.modbusAsc.Loaded()) << s.station->fieldBus.modbusAsc.LastError().toStdString();

    // The devices: the DCON module answers its analog read with two channels,
    // the Modbus ASCII node its value request with 12 345 kg.
    QByteArray dconSeen;
    // What arrives is collected and never cleared, since one request may come in several pieces
    // and a single read could miss it.
    QByteArray asciiSeen;
    bool dconAnswered = false;
    bool asciiAnswered = false;
    FieldBusImages& bus = s.station->runtime.busImages;
    // qWaitFor processes events between calls of the condition, which lets the links poll while
    // the condition itself plays both devices.
    const bool answered = QTest::qWaitFor(
        [&] {
            dconSeen += dconLine.ReadAvailable();
            asciiSeen += asciiLine.ReadAvailable();
            // The flag takes the result of Write, so the module answers one poll only, but a
            // failed write is tried again on the next pass because the request is still in
            // dconSeen.
            if (!dconAnswered && dconSeen.contains("#01\r"))
                dconAnswered = dconLine.Write(">+00.500+14.250\r");
            // Only the start of the request is compared: the colon, node 5 and function 4 as two
            // hex digits each, then 0001. The rest of the frame is not checked.
            if (!asciiAnswered && asciiSeen.contains(":05040001")) {
                // The weight lies in the first bytes, low byte first: 39 30 is 0x3039, which is
                // 12345.
                const QByteArray value = QByteArray::fromHex("39300000010000");
                asciiAnswered = asciiLine.Write(BuildAsciiFrame(5, 4, int(value.size()), value));
            }
            return bus.DconValues(0, 1).isValid() && bus.ModbusAscValues(4, 0) != 0.0;
        },
        test::EventWaitMs);
    ASSERT_TRUE(answered) << dconSeen.toStdString() << " | " << asciiSeen.toStdString();
    // The answers have so far reached only the bus images. It takes a scan to carry them into the
    // captions.
    s.Scan();
    // The second channel, +14.250, is shown with a decimal comma and without its last zero.
    EXPECT_EQ(s.Caption(Moisture), QStringLiteral("14,25"));
    EXPECT_EQ(s.Caption(ScaleText), QStringLiteral("12345"));
}

}  // namespace
}  // namespace granary
