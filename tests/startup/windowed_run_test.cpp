// The real program with windows (offscreen) on a station in work mode whose
// RouterCommand.xml is damaged: the start-up shows its message without
// waiting for "Ok", the controller line is polled, and --exit-after ends the
// run though nobody answers.
#include "support/pty_pair.h"
#include "support/station_builder.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

namespace granary {
namespace {

// However busy the machine, the program starts and polls well within this.
constexpr int RunBoundMs = 60000;

void StartWithWindows(QProcess& process, const QString& folder, int exitAfterMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*=false"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(GRANARY_BINARY),
        { QStringLiteral("--station"), folder, QStringLiteral("--exit-after"), QString::number(exitAfterMs) });
}

TEST(WindowedRun, ADamagedRouterCommandFileHoldsNeitherThePollNorTheEnd)
{
    const struct
    {
        const char* name;
        QByteArray content;
    } cases[] = {
        { "empty", QByteArray() },
        { "cut", QByteArray("<Project><RouterCommand><Command><Name>A</Na") },
        { "random bytes", QByteArray::fromHex("9f00c3ff1a2b7e0d0a41fe") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::PtyPair line;
        ASSERT_TRUE(line.IsValid());
        test::TempStation dir;
        test::StationBuilder builder(QStringLiteral("elev"));
        builder.SetControl(QStringLiteral("[РАБОЧИЙ_РЕЖИМ]"), QStringLiteral("1;0"));
        builder.SetControl(QStringLiteral("[КОМПОРТ]"), QStringLiteral("1"));
        builder.SetText(QStringLiteral("comports.ini"), { QStringLiteral("[COM]"), "1=" + line.SlaveName() });
        ASSERT_TRUE(builder.Write(dir.Path())) << qPrintable(builder.Error());
        ASSERT_TRUE(dir.WriteBytes(QStringLiteral("DATA/RouterCommand.xml"), c.content));

        // The end: a second after the start-up, the message still unanswered.
        {
            QProcess process;
            StartWithWindows(process, dir.Path(), 1000);
            if (process.waitForFinished(RunBoundMs)) {
                EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
                EXPECT_EQ(process.exitCode(), 0);
            } else {
                process.kill();
                process.waitForFinished();
                ADD_FAILURE() << "the program did not end";
            }
        }

        // The poll: the first bytes on the line, however long a busy machine
        // takes to come to them. The long --exit-after only ends a program
        // this test could not end itself.
        line.ReadAvailable();  // the run above polled too
        QProcess process;
        StartWithWindows(process, dir.Path(), 10 * RunBoundMs);
        ASSERT_TRUE(process.waitForStarted(RunBoundMs));
        const QByteArray heard = line.WaitReadable(RunBoundMs) ? line.ReadAvailable() : QByteArray();
        EXPECT_EQ(process.state(), QProcess::Running) << "the program ended before it was told to";
        EXPECT_FALSE(heard.isEmpty()) << "the controller line stayed silent";
        // Stopped as a service manager stops it: a normal end.
        process.terminate();
        if (!process.waitForFinished(RunBoundMs)) {
            process.kill();
            process.waitForFinished();
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }
}

}  // namespace
}  // namespace granary
