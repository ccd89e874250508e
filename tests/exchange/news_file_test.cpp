// The repair notice to the other stations: record 1 of news.bin, replaced
// whole, the rest of the file kept.
#include "exchange/news_file.h"

#include "model/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(PostNews, RecordOneIsReplacedAndTheRestKept)
{
    QTemporaryDir dir;
    Settings settings;
    settings.CommutPath = dir.path() + QStringLiteral("/");
    settings.StationNumber = 2;
    const QString path = settings.CommutPath + QStringLiteral("news.bin");

    ASSERT_TRUE(PostNews(settings, 0, 0, 300));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray::fromHex("0200000000002c01"));
    file.close();

    // A file other stations left longer keeps its further records.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromHex("0100000001000500aabbccddeeff0011"));
    file.close();
    ASSERT_TRUE(PostNews(settings, 0, 1, 7));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray::fromHex("0200000001000700aabbccddeeff0011"));
    file.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("news.bin") })
        << "no temporary file left behind";

    settings.CommutPath.clear();
    EXPECT_FALSE(PostNews(settings, 0, 0, 1));
}

}  // namespace
}  // namespace granary
