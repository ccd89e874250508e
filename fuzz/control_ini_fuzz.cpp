// control.ini from arbitrary bytes, in memory: the reader either accepts the
// file or shows exactly one message and ends the program, and what it keeps
// stays inside the tables it fills.
#include "startup/control_ini.h"
#include "startup/path_ini.h"
#include "startup/station.h"
#include "util/clock.h"
#include "util/dialog_service.h"
#include "util/program_end.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

using namespace granary;

namespace {

void Require(bool ok)
{
    if (!ok)
        std::abort();
}

class CountingDialogs : public DialogService
{
public:
    DialogResult MsgBox(const QString&, DialogButtons, DialogIcon, const QString&) override
    {
        ++shown;
        return DialogResult::Ok;
    }
    void Notify(const QString&, DialogIcon, const QString&) override { ++shown; }
    int shown = 0;
};

class RecordingEnd : public ProgramEnd
{
public:
    void End(int) override { ++calls; }
    bool Ended() const override { return calls > 0; }
    int calls = 0;
};

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The station folder holds only the two files the reader looks up on disk,
// the plan of project "elev" and the alarm sound. It is made once and never
// written after, so no input leaves anything behind for the next.
class StationFolder
{
public:
    StationFolder()
    {
        made_ = dir_.isValid() && QDir().mkpath(dir_.path() + QStringLiteral("/DATA"))
            && WriteFile(dir_.path() + QStringLiteral("/DATA/elev.pln11"), "plan")
            && WriteFile(dir_.path() + QStringLiteral("/DATA/") + QStringLiteral("тревога.wav"), "RIFF");
    }
    bool Made() const { return made_; }
    QString Path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool made_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const StationFolder folder;
    if (!folder.Made())
        return 0;

    CountingDialogs dialogs;
    SystemClock clock;
    RecordingEnd end;
    auto station = std::make_unique<Station>(folder.Path(), dialogs, clock, end);
    // No path.ini: the data folder is <station>/DATA/.
    ReadPathIniBytes(station->ProgramFolder(), {}, station->settings);
    const bool accepted
        = ReadControlIniBytes(*station, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));

    const Settings& s = station->settings;
    if (accepted) {
        Require(dialogs.shown == 0 && end.calls == 0);
        Require(s.MainTickMs >= 100 && s.MainTickMs <= 500);
        Require(s.PollMode >= 1);
    } else {
        Require(dialogs.shown == 1 && end.calls == 1);
    }
    Require(s.MnemoControllerCount <= s.MnemoControllers.size());
    Require(s.AnalogPollCount >= 0 && size_t(s.AnalogPollCount) <= s.AnalogPollPairs.size());
    Require(s.ProjectBase.isEmpty() || s.ProjectBase.startsWith(s.DataPath));
    Require(!s.ProjectName.contains(QLatin1Char('/')) && !s.ProjectName.contains(QLatin1String("..")));
    const size_t routes = s.RouteCount > 0 ? size_t(s.RouteCount) + 1 : 0;
    Require(station->tables.Routes.size() == routes);
    return 0;
}
