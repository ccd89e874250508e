#pragma once
// A station of one plant with site hooks, started in process from a small
// description beside these tests (tests/sites/<name>.txt) with a settable
// clock, its main tick run by hand.
#include "alarms/daily_log.h"
#include "alarms/equip_event_archive.h"
#include "engine/engine.h"
#include "plant/plant_context.h"
#include "startup/proc_polling.h"
#include "startup/project_description.h"
#include "startup/station.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"
#include "support/test_app.h"
#include "util/cp1251.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <ostream>
#include <string>
#include <vector>
#include <memory>

namespace granary::test {

inline QString SiteDescription(const QString& name)
{
    QString source = qEnvironmentVariable("GRANARY_SOURCE_DIR");
    if (source.isEmpty())
        source = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../.."));
    QFile file(source + QStringLiteral("/tests/sites/") + name + QStringLiteral(".txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A command a hook gave, as the command layer received it: "switch"
// (SwitchEquip), "demo" (WriteEquipCommand), "open" (GateOpen), "right"
// (FlapRight), "output" (WriteOutput: index is the node, value the value,
// ms module * 100 + channel).
struct SiteCommand
{
    std::string what;
    int index = 0;
    int value = 0;
    qint32 ms = 0;
    friend bool operator==(const SiteCommand&, const SiteCommand&) = default;
    friend std::ostream& operator<<(std::ostream& os, const SiteCommand& c)
    {
        return os << c.what << "(" << c.index << ", " << c.value << ", " << c.ms << ")";
    }
};
inline std::vector<SiteCommand>& SiteCommands()
{
    static std::vector<SiteCommand> commands;
    return commands;
}

struct SiteStation
{
    TempStation folder;
    ScriptedDialogService dialogs;
    SettableClock clock { QDateTime(QDate(2026, 12, 13), QTime(9, 0, 0)) };
    RecordingProgramEnd programEnd;
    std::unique_ptr<Station> s;
    PlantContext* plant = nullptr;

    // `project` names the station in place of the description's own name;
    // `edit` changes the project before it is written (work mode, the
    // controllers' port).
    bool Start(const QString& description, const QString& projectName = {},
        const std::function<void(StationProject&)>& edit = {})
    {
        TestApp();
        QString text = SiteDescription(description);
        if (!projectName.isEmpty())
            text.replace(QRegularExpression(QStringLiteral("^project \\S+"), QRegularExpression::MultilineOption),
                QStringLiteral("project ") + projectName);
        StationProject project;
        QString error;
        if (!ReadProjectDescription(text, project, &error)) {
            ADD_FAILURE() << qPrintable(error);
            return false;
        }
        if (edit)
            edit(project);
        if (!WriteStationFolder(folder.Path(), project, &error)) {
            ADD_FAILURE() << qPrintable(error);
            return false;
        }
        s = std::make_unique<Station>(folder.Path(), dialogs, clock, programEnd);
        frmProcPolling startup(*s);
        if (!startup.Form_Load())
            return false;
        plant = &s->runtime.engine.Context();
        Tick();  // the first scan
        return true;
    }
    void Tick()
    {
        clock.Advance(s->runtime.engine.Timer1Interval());
        s->runtime.engine.Timer1_Timer();
    }
    void RunFor(qint64 ms)
    {
        for (qint64 t = 0; t < ms; t += s->runtime.engine.Timer1Interval())
            Tick();
    }
    // Records the commands in place of the command layer.
    void RecordCommands()
    {
        SiteCommands().clear();
        CommandSlots& c = plant->commandSlots;
        c.switchEquip = [](PlantContext&, int index, int state, qint32 ms) {
            SiteCommands().push_back({ "switch", index, state, ms });
        };
        c.writeEquipCommand = [](PlantContext& p, int index, quint8 on, qint32 ms) {
            SiteCommands().push_back({ "demo", index, on, ms });
            p.tables.EquipState[size_t(index)].Countdown = ms;
        };
        c.gateOpen = [](PlantContext&, int index, int timeWord, quint8 code) {
            SiteCommands().push_back({ "open", index, timeWord, code });
        };
        c.flapRight = [](PlantContext&, int index) { SiteCommands().push_back({ "right", index, 0, 0 }); };
        c.writeOutput = [](PlantContext&, int node, int module, int channel, int value, int) {
            SiteCommands().push_back({ "output", node, value, module * 100 + channel });
        };
    }
    EquipStateRecord& St(int index) { return s->tables.EquipState[size_t(index)]; }
    // The demonstration plant's answer to a command: the machine's feedback
    // follows on the next scans.
    void Switch(int index, bool on)
    {
        St(index).Countdown = 0;
        plant->commandSlots.WriteEquipCommand(*plant, index, on ? 255 : 0, 0);
        for (int k = 0; k < 5; ++k)
            Tick();
    }
    QStringList LogLines() const
    {
        QFile file(QDir(s->settings.LogPath).filePath(DailyLogName(clock.Now().date())));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return FromCp1251(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    std::vector<EquipEventRecord> Events() const
    {
        return ReadEquipEvents(QDir(s->settings.ArchivePath).filePath(EquipEventArchiveName(clock.Now().date())));
    }
};

}  // namespace granary::test
