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

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*=false"));
        process.setProcessEnvironment(env);
        // The first second after the start-up.
        process.start(QStringLiteral(GRANARY_BINARY),
            { QStringLiteral("--station"), dir.Path(), QStringLiteral("--exit-after"), QStringLiteral("1000") });
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the program did not end";
            continue;
        }
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_FALSE(line.ReadAvailable().isEmpty()) << "the controller line stayed silent";
    }
}

}  // namespace
}  // namespace granary
