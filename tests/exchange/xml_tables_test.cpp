// The XML tables of the main window's load.
#include "exchange/xml_tables.h"

#include "support/temp_station.h"

#include <gtest/gtest.h>

#include <QFile>

namespace granary {
namespace {

// Writes small XML files into a temporary folder, loads them into the device and router command
// tables, and checks what was kept. The device loaders report through a loaded flag in the table,
// the router command loader through its return value and a reason text. Content that is well
// formed but ends early, by a repeated key or a missing field, keeps what was read up to there. A
// missing or broken file leaves the tables empty, even if an earlier load had filled them.
TEST(XmlTables, DevicesUntilARepeatedIdAndNothingFromAMissingOrBrokenFile)
{
    test::TempStation dir;
    NotBellTable notBell;
    MotoSensTable moto;
    LoadNotBellXml(dir.FilePath(QStringLiteral("Data/NotBell.xml")), notBell);
    LoadMotoSensXml(dir.FilePath(QStringLiteral("Data/MotoSens.xml")), moto);
    EXPECT_FALSE(notBell.NotBellLoaded);
    EXPECT_FALSE(moto.MotoSensLoaded);

    ASSERT_TRUE(dir.WriteText(QStringLiteral("Data/NotBell.xml"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?><Project>"
                       "<Device><DeviceId>5</DeviceId><DeviceStopCommand>ВЫКЛ.</DeviceStopCommand></Device>"
                       "<Device><DeviceId>7</DeviceId><DeviceStopCommand>СТОП</DeviceStopCommand></Device>"
                       "<Device><DeviceId>5</DeviceId><DeviceStopCommand>X</DeviceStopCommand></Device>"
                       "<Device><DeviceId>9</DeviceId><DeviceStopCommand>Y</DeviceStopCommand></Device></Project>")));
    // The second device 5 ends the reading, so 5 and 7 are kept and 9 is never reached; skipping
    // just the duplicate would give three entries. The first text for 5 stays, and the table still
    // counts as loaded.
    LoadNotBellXml(dir.FilePath(QStringLiteral("Data/NotBell.xml")), notBell);
    EXPECT_TRUE(notBell.NotBellLoaded);
    EXPECT_EQ(notBell.DeviceStopCommands.size(), 2);
    EXPECT_EQ(notBell.DeviceStopCommands.value(5), QStringLiteral("ВЫКЛ."));

    ASSERT_TRUE(dir.WriteText(QStringLiteral("Data/MotoSens.xml"),
        QStringLiteral("<Project><Device><DeviceId>3</DeviceId><SensorNorma>1</SensorNorma></Device></Project>")));
    LoadMotoSensXml(dir.FilePath(QStringLiteral("Data/MotoSens.xml")), moto);
    EXPECT_TRUE(moto.MotoSensLoaded);
    EXPECT_EQ(moto.MotoSensNorma.value(3), 1);

    // The unclosed elements make this file broken. The norm loaded for device 3 a moment ago must
    // go as well, so no values from the previous file remain in use.
    ASSERT_TRUE(dir.WriteText(QStringLiteral("Data/MotoSens.xml"), QStringLiteral("<Project><Device>")));
    LoadMotoSensXml(dir.FilePath(QStringLiteral("Data/MotoSens.xml")), moto);
    EXPECT_FALSE(moto.MotoSensLoaded);
    EXPECT_TRUE(moto.MotoSensNorma.isEmpty());
}

TEST(XmlTables, RouterCommandTables)
{
    test::TempStation dir;
    const QString path = dir.FilePath(QStringLiteral("Data/RouterCommand.xml"));
    const QString router = QStringLiteral("<RouterCommand><Command><Name>Силос 5</Name><ListRouter>0,1</ListRouter></Command>"
                                          "<Command><Name>Яма</Name><ListRouter>2</ListRouter></Command></RouterCommand>");
    const QString noriya = QStringLiteral("<NoriyaCommand><Command><Name>Н1</Name><Addres>A1</Addres></Command>"
                                          "</NoriyaCommand>");
    // Builds one complete Auto entry. Both texts go into a single arg call, which fills the places
    // at once, so a percent sign in the first could not be taken for a place of the second.
    const auto autoEntry = [](const char* index, const char* name) {
        return QStringLiteral("<Command><Index>%1</Index><NameAuto>%2</NameAuto><SensorPlat>0</SensorPlat>"
                              "<SensorStateWork>1</SensorStateWork></Command>")
            .arg(QString::fromUtf8(index), QString::fromUtf8(name));
    };
    struct Case
    {
        const char* name;
        QString body;
        // Expected table sizes, in the order the tables are read: a reading that stops early
        // leaves the later ones at 0.
        size_t router, noriya, autos;
    };
    const Case cases[] = {
        { "all three", router + noriya + QStringLiteral("<Auto>") + autoEntry("7", "Силос 5") + autoEntry("9", "Яма")
              + QStringLiteral("</Auto>"),
            2, 1, 2 },
        // A site file without NoriyaCommand never had its Auto entries read.
        { "no NoriyaCommand", router + QStringLiteral("<Auto>") + autoEntry("7", "Силос 5") + QStringLiteral("</Auto>"),
            2, 0, 0 },
        { "a repeated name ends Auto", router + noriya + QStringLiteral("<Auto>") + autoEntry("7", "Яма")
              + autoEntry("9", "Яма") + autoEntry("10", "Другая") + QStringLiteral("</Auto>"),
            2, 1, 1 },
        // A command short of a field ends the reading there, later tables too.
        { "a command without its list ends the reading",
            QStringLiteral("<RouterCommand><Command><Name>A</Name><ListRouter>0</ListRouter></Command>"
                           "<Command><Name>B</Name></Command><Command><Name>C</Name><ListRouter>1</ListRouter>"
                           "</Command></RouterCommand>")
                + noriya,
            1, 0, 0 },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(dir.WriteText(QStringLiteral("Data/RouterCommand.xml"),
            QStringLiteral("<Project>") + c.body + QStringLiteral("</Project>")));
        // A new report for each case keeps the counts free of entries from the case before.
        RemoteReport remote;
        // Loading succeeds even where the reading stopped early; the table sizes are the sole sign
        // of it here. In the last case A is kept, B has no list, and neither C nor the
        // NoriyaCommand table is read.
        EXPECT_TRUE(LoadRouterCommandXml(path, remote)) << c.name;
        EXPECT_EQ(remote.RouterCommands.size(), c.router) << c.name;
        EXPECT_EQ(remote.RouterCommands2.size(), c.noriya) << c.name;
        EXPECT_EQ(remote.Auto.size(), c.autos) << c.name;
    }
    // This report stays in use below: the failing loads get it filled, so empty tables there prove
    // that the loader clears them.
    RemoteReport remote;
    ASSERT_TRUE(dir.WriteText(QStringLiteral("Data/RouterCommand.xml"),
        QStringLiteral("<Project>") + router + noriya + QStringLiteral("<Auto>") + autoEntry("7", "Силос 5")
            + QStringLiteral("</Auto></Project>")));
    ASSERT_TRUE(LoadRouterCommandXml(path, remote));
    // The list is kept as text and is not split at the comma.
    EXPECT_EQ(remote.RouterCommands[0].ListRouter, QStringLiteral("0,1"));
    EXPECT_EQ(remote.RouterCommands2[0].Address, QStringLiteral("A1"));
    // The lookup goes from the entry's name to its index, which is also text.
    EXPECT_EQ(remote.AutoIndex(QStringLiteral("Силос 5")), QStringLiteral("7"));
    EXPECT_EQ(remote.Auto[0].SensorStateWork, QStringLiteral("1"));

    // Missing or broken: no tables, and the reason for the operator's message.
    for (const QString& text : { QString(), QStringLiteral("<Project><") }) {
        // The file of the previous step must go first, or the missing case would load it.
        QFile::remove(path);
        if (!text.isEmpty()) {
            ASSERT_TRUE(dir.WriteText(QStringLiteral("Data/RouterCommand.xml"), text));
        }
        // Declared anew for each load, so a text in it comes from this failure.
        QString reason;
        EXPECT_FALSE(LoadRouterCommandXml(path, remote, &reason));
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_TRUE(remote.RouterCommands.empty() && remote.RouterCommands2.empty() && remote.Auto.empty());
    }
}

}  // namespace
}  // namespace granary
