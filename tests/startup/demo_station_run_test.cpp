// The demonstration station as tools/demo starts it: a fresh folder written
// from demo/elevator.txt and the real program run on it, with windows
// (offscreen) and without. A link the demonstration leaves off says so once,
// as information; nothing the demonstration describes may give a warning,
// however long the station runs.
#include "startup/project_description.h"
#include "startup/project_writer.h"
#include "support/demo_description.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace granary {
namespace {

// However busy the machine, the run ends well within this.
constexpr int RunBoundMs = 60000;

// Long enough for the main window's timers (the inverter read-back asks
// every two seconds) to tick several times after the start-up.
constexpr int RunMs = 8000;

// What the machine around the program prints: the offscreen window system's
// remark, and a port that another program running alongside holds.
bool FromTheMachine(const QString& line)
{
    return line.contains(QStringLiteral("This plugin does not support propagateSizeHints()"))
        || line.contains(QStringLiteral("cannot listen"));
}

TEST(DemoStationRun, TheWindowedAndHeadlessStartsPrintNoWarning)
{
    QString description = test::DemoDescription();
    ASSERT_FALSE(description.isEmpty()) << "demo/elevator.txt not found";
    // The remote command server listens on its fixed port; on an address of
    // its own in the loopback range no other test's client reaches it.
    description += QStringLiteral("\nini controllers.ini RemoteServer BindAddress \"127.0.0.77\"\n");
    for (const bool headless : { false, true }) {
        SCOPED_TRACE(headless ? "headless" : "windowed");
        StationProject project;
        QString error;
        ASSERT_TRUE(ReadProjectDescription(description, project, &error)) << qPrintable(error);
        test::TempStation folder;
        ASSERT_TRUE(WriteStationFolder(folder.Path(), project, &error)) << qPrintable(error);

        QTemporaryDir runtimeDir;  // the window system's own folder, so it has nothing to say about it
        ASSERT_TRUE(runtimeDir.isValid());
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
        // Warnings only: the links that are off report it as information.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false;*.info=false;qt.*=false"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args { QStringLiteral("--station"), folder.Path(), QStringLiteral("--exit-after"),
            QString::number(RunMs) };
        if (headless)
            args << QStringLiteral("--headless");
        process.start(QStringLiteral(GRANARY_BINARY), args);
        if (!process.waitForFinished(RunBoundMs)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the program did not end";
            continue;
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);

        QStringList printed;
        for (const QString& line : QString::fromUtf8(process.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!FromTheMachine(line))
                printed << line;
        EXPECT_TRUE(printed.isEmpty()) << qPrintable(printed.join(QLatin1Char('\n')));
    }
}

}  // namespace
}  // namespace granary
