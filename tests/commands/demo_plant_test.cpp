// The demonstration plant end to end: a station started from its folder in
// demonstration mode, whose scan sees a machine, a flap and a gate react to
// their commands and logs and archives the machine's start and stop.
#include "commands/equip_commands.h"
#include "support/test_app.h"

#include "alarms/daily_log.h"
#include "alarms/equip_event_archive.h"
#include "plant/element_modes.h"
#include "engine/processors/motor.h"
#include "model/equip_kinds.h"
#include "startup/proc_polling.h"
#include "startup/station.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/station_builder.h"
#include "support/temp_station.h"
#include "util/cp1251.h"
#include "util/file_lookup.h"

#include <gtest/gtest.h>

#include <memory>

namespace granary::test {
namespace {

constexpr int Conveyor = 2;
constexpr int Flap = 3;
constexpr int Gate = 4;

class DemoPlant : public ::testing::Test
{
protected:
    DemoPlant()
    {
        TestApp();
        EquipRecord& conveyor
            = builder.AddPictureSlot(Conveyor, PictureKind::Conveyor, QStringLiteral("конвейер.bmp"), 900, 600);
        conveyor.ChanMask = 3;
        conveyor.Chan[0] = { 0, 1, 1, 1 };  // control
        conveyor.Chan[1] = { 0, 1, 2, 1 };  // feedback
        conveyor.StartDelay = 3;
        EquipRecord& flap = builder.AddSlot(Flap, ElementMode::Flap1, PictureKind::Flap, 900, 1800);
        flap.ChanMask = 15;
        flap.Chan[2] = { 0, 1, 3, 1 };  // left
        flap.Chan[3] = { 0, 1, 3, 2 };  // right
        EquipRecord& gate = builder.AddSlot(Gate, ElementMode::Gate, PictureKind::Gate, 900, 3000);
        gate.ChanMask = 15;
        gate.Chan[2] = { 0, 1, 4, 1 };  // closed
        gate.Chan[3] = { 0, 1, 4, 2 };  // open
    }

    bool Start()
    {
        EXPECT_TRUE(builder.Write(dir.Path())) << qPrintable(builder.Error());
        station = std::make_unique<Station>(dir.Path(), dialogs, clock, end);
        frmProcPolling polling(*station);
        return polling.Form_Load();
    }
    Engine& engine() { return station->runtime.engine; }
    // Scans for `ms` of cycle time (the project's tick is 200 ms).
    void RunFor(int ms)
    {
        for (int elapsed = 0; elapsed < ms; elapsed += engine().Timer1Interval())
            engine().Timer1_Timer();
    }
    const EquipStateRecord& State(int index) const { return station->tables.EquipState.at(static_cast<size_t>(index)); }
    // Today's daily log, line by line.
    QStringList LogLines() const
    {
        QFile file(JoinPath(station->settings.LogPath, DailyLogName(clock.Now().date())));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return FromCp1251(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // Today's equipment events of item `index`.
    std::vector<qint16> Events(int index) const
    {
        std::vector<qint16> events;
        for (const EquipEventRecord& r :
            ReadEquipEvents(JoinPath(station->settings.ArchivePath, EquipEventArchiveName(clock.Now().date()))))
            if (r.Equip == index)
                events.push_back(r.Event);
        return events;
    }

    TempStation dir;
    StationBuilder builder { QStringLiteral("elev") };
    ScriptedDialogService dialogs;
    SettableClock clock;
    RecordingProgramEnd end;
    std::unique_ptr<Station> station;
};

TEST_F(DemoPlant, SwitchedMachineIsLoggedAndArchivedAndPositionsFollow)
{
    ASSERT_TRUE(Start());
    ASSERT_FALSE(station->settings.WorkMode);
    engine().Timer1_Timer();  // the first scan lays the simulated inputs out
    engine().Timer1_Timer();  // and the next one reads them
    EXPECT_EQ(State(Gate).InBits[2], 1) << "every gate starts closed";
    EXPECT_EQ(State(Gate).InBits[3], 0);

    PlantContext& ctx = engine().Context();
    WriteEquipCommand(ctx, Conveyor, 255, 3000);
    FlapRight(ctx, Flap);
    StartEquipOutputs(ctx, Gate);
    RunFor(3200);  // the run-up time the command gave
    EXPECT_EQ(State(Conveyor).InBits[0], 1);
    EXPECT_EQ(State(Conveyor).InBits[1], 1);
    EXPECT_EQ(State(Flap).InBits[2], 0);
    EXPECT_EQ(State(Flap).InBits[3], 1);
    EXPECT_EQ(State(Gate).InBits[2], 0);
    EXPECT_EQ(State(Gate).InBits[3], 1);

    const QString name = QStringLiteral("ЭЛЕМЕНТ 2").leftJustified(32);
    EXPECT_EQ(LogLines().filter(name + QStringLiteral("включено(ДИСТАНЦИОННО)")).size(), 1);
    const qsizetype offLines = LogLines().filter(name + QStringLiteral("выключено")).size();  // the entry state

    WriteEquipCommand(ctx, Conveyor, 0, 2000);
    FlapLeft(ctx, Flap);
    RunFor(2200);
    EXPECT_EQ(State(Conveyor).InBits[0], 0);
    EXPECT_EQ(State(Conveyor).InBits[1], 0);
    EXPECT_EQ(LogLines().filter(name + QStringLiteral("выключено")).size(), offLines + 1);
    EXPECT_EQ(Events(Conveyor), (std::vector<qint16> { MachineEvent::OnRemotely, MachineEvent::Off }));
    EXPECT_EQ(State(Flap).InBits[2], 1);
    EXPECT_EQ(State(Flap).InBits[3], 0);
    EXPECT_EQ(station->link.TxQueue.Count(), 0) << "demonstration sends nothing to the controllers";
}

}  // namespace
}  // namespace granary::test
