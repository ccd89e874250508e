// RouteOn.txt: the lines of a route composed with its variant and of one
// composed through marked points, written whole in cp1251.
#include "exchange/route_on_file.h"

#include "util/cp1251.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(RouteOnFile, LinesOfBothWritersAndTheFileReplacedWhole)
{
    const QString names = QStringLiteral(";Нория 1;Конвейер 2");
    EXPECT_EQ(RouteOnLines(std::nullopt, names),
        (QStringList { QString(), QStringLiteral("Нория 1"), QStringLiteral("Конвейер 2") }));
    EXPECT_EQ(RouteOnLines(3, names),
        (QStringList { QStringLiteral(" 3 "), QString(), QStringLiteral("Нория 1"), QStringLiteral("Конвейер 2") }));

    QTemporaryDir dir;
    ASSERT_TRUE(WriteRouteOnFile(dir.path(), RouteOnLines(std::nullopt, names)));
    ASSERT_TRUE(WriteRouteOnFile(dir.path(), RouteOnLines(std::nullopt, QStringLiteral(";Нория 1"))));
    QFile file(dir.path() + QStringLiteral("/RouteOn.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), ToCp1251(QStringLiteral("\r\nНория 1\r\n")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

}  // namespace
}  // namespace granary
