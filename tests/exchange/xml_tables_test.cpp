// The XML tables of the main window's load.
#include "exchange/xml_tables.h"

#include "support/temp_station.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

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
    LoadNotBellXml(dir.FilePath(QStringLiteral("Data/NotBell.xml")), notBell);
    EXPECT_TRUE(notBell.NotBellLoaded);
    EXPECT_EQ(notBell.DeviceStopCommands.size(), 2);
    EXPECT_EQ(notBell.DeviceStopCommands.value(5), QStringLiteral("ВЫКЛ."));

    ASSERT_TRUE(dir.WriteText(QStringLiteral("Data/MotoSens.xml"),
        QStringLiteral("<Project><Device><DeviceId>3</DeviceId><SensorNorma>1</SensorNorma></Device></Project>")));
    LoadMotoSensXml(dir.FilePath(QStringLiteral("Data/MotoSens.xml")), moto);
    EXPECT_TRUE(moto.MotoSensLoaded);
    EXPECT_EQ(moto.MotoSensNorma.value(3), 1);

    ASSERT_TRUE(dir.WriteText(QStringLiteral("Data/MotoSens.xml"), QStringLiteral("<Project><Device>")));
    LoadMotoSensXml(dir.FilePath(QStringLiteral("Data/MotoSens.xml")), moto);
    EXPECT_FALSE(moto.MotoSensLoaded);
    EXPECT_TRUE(moto.MotoSensNorma.isEmpty());
}

TEST(XmlTables, RouterCommandRows)
{
    test::TempStation dir;
    RemoteReport remote;
    QString reason;
    EXPECT_TRUE(LoadRouterCommandXml(dir.FilePath(QStringLiteral("Data/RouterCommand.xml")), remote, &reason));
    EXPECT_TRUE(remote.RouterCommands2.empty());
    ASSERT_TRUE(dir.WriteText(QStringLiteral("Data/RouterCommand.xml"),
        QStringLiteral("<Project><NoriyaCommand><Command><Name>Н1</Name><Addres>A1</Addres></Command>"
                       "<Command><Name>Н2</Name></Command><Command><Name>Н3</Name><Addres>A3</Addres></Command>"
                       "</NoriyaCommand></Project>")));
    EXPECT_TRUE(LoadRouterCommandXml(dir.FilePath(QStringLiteral("Data/RouterCommand.xml")), remote, &reason));
    ASSERT_EQ(remote.RouterCommands2.size(), 1u);
    EXPECT_EQ(remote.RouterCommands2[0].Address, QStringLiteral("A1"));
    ASSERT_TRUE(dir.WriteText(QStringLiteral("Data/RouterCommand.xml"), QStringLiteral("<Project><")));
    EXPECT_FALSE(LoadRouterCommandXml(dir.FilePath(QStringLiteral("Data/RouterCommand.xml")), remote, &reason));
    EXPECT_FALSE(reason.isEmpty());
}

}  // namespace
}  // namespace granary
