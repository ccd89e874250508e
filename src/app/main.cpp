// The operator station program.
//
//   granary [--station DIR] [--headless] [--exit-after MS]
//
// --station names the station folder (default: the current folder).
// --headless runs without windows: every message box text goes to standard
// error as one line and is answered with its default button.
// --exit-after ends the run MS milliseconds after the start-up (for scripts
// and tests; exit code 0); a start-up still waiting MS milliseconds after the
// program started is ended then.
//
// SIGTERM, SIGINT and SIGHUP end the run as the main window's exit does after
// its question is answered "yes" (exit code 0); one that comes during the
// start-up ends it as soon as the start-up waits for something or is through.
#include "ui/main/splash_window.h"
#include "startup/station.h"
#include "ui/main/general_window.h"
#include "ui/operator/bell_failure_ui.h"
#include "startup/input_password.h"
#include "startup/password_list.h"
#include "ui/operator/input_password_window.h"
#include "util/clock.h"
#include "alarms/daily_log.h"
#include "controls/qt_translation.h"
#include "controls/widget_dialog_service.h"
#include "util/dialog_service.h"
#include "util/file_lookup.h"
#include "util/program_end.h"
#include "util/sound_service.h"
#include "util/single_instance.h"
#include "util/stop_signals.h"
#include "status_area_wiring.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

bool HasFlag(int argc, char* argv[], const char* flag)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], flag) == 0)
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    using namespace granary;

    // Caught before anything else: a stop asked while the program starts
    // waits in the pipe until the event loop reads it.
    StopSignals stopSignals;

    // The application object decides whether windows exist at all, so the
    // switch is looked at before it is made.
    const bool headless = HasFlag(argc, argv, "--headless");
    std::unique_ptr<QCoreApplication> app;
    if (headless)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    // Diagnostics carry their category, so that a script reading standard
    // error tells them from the message box lines of a headless run.
    qSetMessagePattern(QStringLiteral("[%{category}] %{message}"));
    QCoreApplication::setApplicationName(QStringLiteral("granary"));
    QCoreApplication::setApplicationVersion(QStringLiteral(GRANARY_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Operator station of a grain-handling plant."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption stationOption(QStringLiteral("station"),
        QStringLiteral("Station folder (default: the current folder)."), QStringLiteral("DIR"), QStringLiteral("."));
    const QCommandLineOption headlessOption(QStringLiteral("headless"),
        QStringLiteral("No windows: message boxes go to standard error, answered with their default button."));
    const QCommandLineOption exitAfterOption(QStringLiteral("exit-after"),
        QStringLiteral("End the run MS milliseconds after the start-up."), QStringLiteral("MS"));
    parser.addOption(stationOption);
    parser.addOption(headlessOption);
    parser.addOption(exitAfterOption);
    parser.process(*app);
    // After the command line, whose help and errors stay in the language of
    // its option texts; before any window or message box.
    InstallQtTranslation(*app);

    const QString folder = parser.value(stationOption);
    if (!QDir(folder).exists()) {
        std::fprintf(stderr, "granary: no station folder %s\n", qPrintable(folder));
        return 2;
    }
    bool exitAfterOk = true;
    const int exitAfterMs = parser.isSet(exitAfterOption) ? parser.value(exitAfterOption).toInt(&exitAfterOk) : -1;
    if (!exitAfterOk || (parser.isSet(exitAfterOption) && exitAfterMs < 0)) {
        std::fprintf(stderr, "granary: --exit-after takes milliseconds\n");
        return 2;
    }

    // One station per folder: a second copy ends silently, before any window.
    // A lock file that cannot be written only loses the process number; a
    // copy that cannot take the lock cannot tell whether it would run beside
    // a station, and does not start.
    SingleInstance instance;
    switch (instance.Acquire(QDir(folder).absolutePath())) {
    case SingleInstance::Outcome::HeldElsewhere:
        return 0;
    case SingleInstance::Outcome::NotHeld:
        std::fprintf(stderr, "granary: %s; the station does not start\n", qPrintable(instance.Problem()));
        return 1;
    case SingleInstance::Outcome::Held:
        if (!instance.Problem().isEmpty())
            std::fprintf(stderr, "granary: %s; the station starts all the same\n", qPrintable(instance.Problem()));
        break;
    }

    // The lock file's name is looked at every second while the station runs:
    // one removed or replaced is made anew, and what keeps that from being
    // done is told on standard error and, once the start-up is through, in
    // the daily log.
    bool logReady = false;
    QStringList untold;
    std::function<void(const QString&)> logLine;
    QTimer lockWatch;
    QObject::connect(&lockWatch, &QTimer::timeout, [&] {
        const QString tell = instance.Keep();
        if (tell.isEmpty())
            return;
        std::fprintf(stderr, "granary: %s\n", qPrintable(tell));
        if (logReady)
            logLine(tell);
        else
            untold << tell;
    });
    lockWatch.start(1000);

    // Armed before the start-up: a start-up that waits for something (a
    // question, a message box) is ended all the same, and a script's run
    // always ends. Armed again once the start-up is through, so that a slow
    // start-up still leaves the run its whole time.
    ProcessProgramEnd programEnd;
    // Ended from outside (the run's time is over, a stop signal) rather than
    // by the start-up itself: a normal end, whatever the start-up was doing.
    bool endAsked = false;
    const auto askEnd = [&programEnd, &endAsked] {
        if (programEnd.Ended())
            return;
        endAsked = true;
        programEnd.End(0);
    };
    QTimer exitTimer;
    exitTimer.setSingleShot(true);
    QObject::connect(&exitTimer, &QTimer::timeout, askEnd);
    if (exitAfterMs >= 0)
        exitTimer.start(exitAfterMs);
    stopSignals.Listen(askEnd);

    std::unique_ptr<DialogService> dialogs;
    if (headless)
        dialogs = std::make_unique<HeadlessDialogService>();
    else
        dialogs = std::make_unique<WidgetDialogService>();
    SystemClock clock;
    Station station(folder, *dialogs, clock, programEnd);
    SystemSoundPlayer sound;
    station.runtime.bellSignals.sound = &sound;

    std::unique_ptr<frmGeneral1> mainWindow;
    std::unique_ptr<frmSplash1> splash;
    StartupWindows windows;
    if (!headless) {
        // The shift registration asks the operator password list.
        windows = MainWindowSteps(station, programEnd, mainWindow, [&] {
            InstallStatusArea(*mainWindow, station, [&station](const QString& typed) {
                return FindUserPassword(
                    FindFileCaseInsensitive(station.settings.PasswordPath + QStringLiteral("pwl.pwl")), typed,
                    PasswordListKey(station.ProgramFolder()));
            });
        });
        windows.splash.show = [&] {
            splash = std::make_unique<frmSplash1>(station.ProgramFolder(), *dialogs, programEnd);
            splash->Form_Load(station.settings.SplashTitle, station.settings.SplashSiteName);
            splash->show();
        };
        windows.splash.ask = [&] { return splash ? splash->timStartDialog_Timer() : true; };
        windows.splash.unload = [&] { splash.reset(); };
    }

    // The bell-failure window asks for the routes; headless, its question goes
    // to the dialog service.
    std::unique_ptr<frmBellFailure> bellFailure;
    if (!headless)
        bellFailure = std::make_unique<frmBellFailure>(station.runtime.engine.Context());

    // The splash goes with the start-up even when the plan held no equipment.
    windows.started = [&] { splash.reset(); };
    frmInputPassw login(station, std::move(windows));
    // A start-up that ended the program has left already, unless the end was
    // only recorded: then there is nothing to run. --exit-after or a stop
    // signal may have come while the start-up waited for an answer; that end
    // is a normal one.
    const bool started = login.Form_Load();
    if (programEnd.Ended())
        return endAsked ? 0 : 1;
    if (!started)
        return 1;
    logLine = [&station](const QString& line) { WriteLogLine(station.runtime.engine.Context(), line, 1); };
    logReady = true;
    for (const QString& line : std::as_const(untold))
        logLine(line);
    if (exitTimer.isActive())
        exitTimer.start();
    std::unique_ptr<frmInputPasswWindow> loginWindow;
    if (login.WaitsForPassword()) {
        if (headless) {
            // Nobody can type the password without a window.
            std::fprintf(stderr, "granary: the station asks for an operator password; start it with windows\n");
            return 1;
        }
        loginWindow = std::make_unique<frmInputPasswWindow>(login, programEnd);
        loginWindow->show();
    }

    return app->exec();
}
