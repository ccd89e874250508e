// The day's scale report file of DALSK, made each time a route enters its
// working state.
#include "routes/sequencing/route_working.h"
#include "sites/ob_dalsk.h"
#include "sites/site_station.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

using test::SiteStation;

TEST(DalskSite, TheDayFileIsNamedWithoutLeadingZeros)
{
    const struct
    {
        QDate day;
        const char* name;
    } cases[] = {
        { QDate(2015, 3, 5), "01_1535.txt" },
        { QDate(2015, 11, 12), "01_151112.txt" },
        { QDate(2009, 12, 31), "01_091231.txt" },
        // Two days share a name; outside programs look for exactly that one.
        { QDate(2015, 11, 1), "01_15111.txt" },
        { QDate(2015, 1, 11), "01_15111.txt" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DalskSite::ScaleReportName(c.day), QString::fromLatin1(c.name)) << c.name;
}

struct Dalsk : SiteStation
{
    QString DayFile() const
    {
        return QDir(DalskSite::ScaleReportFolder(folder.Path())).filePath(DalskSite::ScaleReportName(clock.Now().date()));
    }
    qint16 Status() const { return s->tables.Routes[0].Status; }
};

TEST(DalskSite, ARouteEnteringItsWorkingStateMakesTheDayFileOnce)
{
    Dalsk d;
    ASSERT_TRUE(d.Start(QStringLiteral("dalsk")));
    d.clock.SetNow(QDateTime(QDate(2015, 3, 5), QTime(10, 0, 0)));
    ASSERT_FALSE(QFile::exists(d.DayFile()));
    SetRouteWorking(*d.plant, 0);
    EXPECT_TRUE(d.DayFile().endsWith(QStringLiteral("/BELMAROT/SCALE1/01_1535.txt")));
    QFile file(d.DayFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), 0);
    file.close();
    // An outside program wrote into it: the next route of the day keeps that.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12500\r\n");
    file.close();
    SetRouteWorking(*d.plant, 0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("12500\r\n"));
    EXPECT_EQ(d.Status(), 4);
}

TEST(DalskSite, AFolderThatCannotBeMadeIsLoggedAndTheRouteWorksAllTheSame)
{
    Dalsk d;
    ASSERT_TRUE(d.Start(QStringLiteral("dalsk")));
    // A file where the scale folder's parent should be.
    QFile blocker(QDir(d.folder.Path()).filePath(QStringLiteral("BELMAROT")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SetRouteWorking(*d.plant, 0);
    EXPECT_EQ(d.Status(), 4);
    EXPECT_FALSE(QFile::exists(d.DayFile()));
    const QStringList lines = d.LogLines();
    ASSERT_EQ(lines.filter(QStringLiteral("Не создан файл весов")).size(), 1) << lines.join('\n').toStdString();
}

TEST(DalskSite, OtherProjectsMakeNoFolder)
{
    Dalsk d;
    ASSERT_TRUE(d.Start(QStringLiteral("dalsk"), QStringLiteral("DALSK2")));
    SetRouteWorking(*d.plant, 0);
    EXPECT_EQ(d.Status(), 4);
    EXPECT_FALSE(QDir(d.folder.Path()).exists(QStringLiteral("BELMAROT")));
}

}  // namespace
}  // namespace granary
