// The route purge time.
#include "support/temp_station.h"
#include "model/blast_time.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(BlastTime, FirstLineInSeconds)
{
    struct Case
    {
        // No value means that no file is written, while an empty list writes a file without lines;
        // both leave the seconds as they were.
        std::optional<QStringList> lines;
        qint32 seconds;  // from 99 before
    } cases[] = {
        { QStringList { " 30 ", "45" }, 30 },
        { QStringList { "-5" }, -5 },
        { QStringList { "тридцать" }, 99 },
        { QStringList {}, 99 },
        { std::nullopt, 99 },
    };
    for (const Case& c : cases) {
        // A station of its own for each case, so the file of an earlier case cannot stand in for
        // the missing one.
        test::TempStation dir;
        if (c.lines) {
            ASSERT_TRUE(dir.WriteLines(QStringLiteral("DATA/TimeOfBlast.txt"), *c.lines));
        }
        BlastTime blast { 99 };
        ReadTimeOfBlast(dir.Path(), blast);
        EXPECT_EQ(blast.BlastSeconds, c.seconds) << qPrintable(c.lines ? c.lines->join(QLatin1Char('|')) : "none");
    }
}

}  // namespace
}  // namespace granary
