// The settings of the process devices: every missing key is written back
// with its default, and the values the station derives from them.
#include "devices/device_settings.h"
#include "model/settings.h"
#include "support/log_capture.h"
#include "support/recording_file_writes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Runs LoadDevicesSettings against a real file in a temporary folder and checks both results: the
// values put into the two settings structures, and the text the file holds afterwards. A test puts
// a starting file in place with Write, or leaves it out, then loads and compares. The path is
// spelled out here from base rather than taken from the ini object, so the file's name is checked
// as well. GoogleTest builds a new fixture for each test, so no file or setting carries over from
// one test to another.
class DeviceSettingsFile : public ::testing::Test
{
protected:
    // QFile creates a file but not its folder, so Data has to exist before Write opens a file in
    // it.
    DeviceSettingsFile() { QDir().mkpath(dir.path() + QStringLiteral("/Data")); }

    // Gives an empty array when the file cannot be opened, so a file that was not written fails
    // the checks for its lines.
    QByteArray File() const
    {
        QFile file(base + QStringLiteral("_Devices.ini"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void Write(const QByteArray& text)
    {
        // WriteOnly truncates, so the text replaces the whole file. The QFile closes on return,
        // which hands the bytes over before the next reading.
        QFile file(base + QStringLiteral("_Devices.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    void Load() { LoadDevicesSettings(ini, base, settings, common); }

    QTemporaryDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in declaration
    // order.
    QString base = dir.path() + QStringLiteral("/Data/demo");
    DevicesINIFile ini;
    DeviceSettings settings;
    DeviceCommonSettings common;
};

TEST_F(DeviceSettingsFile, AMissingFileGainsEveryKeyWithItsDefault)
{
    Load();
    const QByteArray file = File();
    for (const char* line : { "HardwareTimeout=70\r\n", "MinAnswerWaitingPeriod=-1\r\n", "DevicesInterval=1000\r\n",
             "SequentialRequestsInterval=200\r\n", "MinTheSameDeviceInterval=5000\r\n", "DevicesTries=2\r\n",
             "MaxNoConnectTime=-1\r\n", "MinGrainStream=-2147483648\r\n", "WriteLogInterval=60\r\n",
             "DevicesDisplayLabelWidth=860\r\n", "LogDBPath=\"\"\r\n", "LogDBPassword=\"\"\r\n",
             "HumidifiersLogDBWriteInterval=90\r\n", "InformAboutHumidityInstabilityChangeLimit=1.5\r\n",
             "[CommandPort]\r\nSocketFlag=False\r\n", "DevicesExchangeLoopLogFlag=False\r\n",
             "DevicesForLogDBLogFlag=False\r\n", "TestCommandEquip=169\r\n" })
        EXPECT_TRUE(file.contains(line)) << line;
    // Keys without a default, and keys read only under a flag, stay out.
    for (const char* key :
        { "ChiefPassword", "BackgroundImageFileName", "HumidArchiveInterval", "MillingBlendEquip", "SocketHostName" })
        EXPECT_FALSE(file.contains(key)) << key;
    // The file keeps -1 while the setting holds -1000: the value is multiplied by 1000 on the way
    // in, even when negative.
    EXPECT_EQ(settings.MaxNoConnectTime, -1000);
    EXPECT_EQ(settings.LogFolder, dir.path() + QStringLiteral("/Data/LogFiles"));
    EXPECT_FALSE(settings.LogDBOpenAtStart);
    EXPECT_TRUE(settings.LogDBParams.isEmpty());
}

// The keys a reading gives their defaults go into the file in one
// replacement; a file that holds every key (its empty texts as "" among
// them) is read and left as it is.
TEST_F(DeviceSettingsFile, AReadingWritesTheFileOnceAndACompleteFileNotAtAll)
{
    const QString path = base + QStringLiteral("_Devices.ini");
    const struct
    {
        const char* name;
        QByteArray before;  // empty: no file
        int writes;
    } cases[] = {
        { "no file", {}, 1 },
        { "a few keys", "[Common]\r\nChiefPassword=chief\r\nMillingBlendFlag=True\r\n", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        if (!c.before.isEmpty())
            Write(c.before);
        {
            // This recorder ends with the block, so the one below counts the second reading alone.
            RecordingFileWrites writes;
            DevicesINIFile first;
            LoadDevicesSettings(first, base, settings, common);
            EXPECT_EQ(writes.Writes(path), c.writes);
            EXPECT_TRUE(writes.failed.isEmpty());
        }
        const QByteArray complete = File();
        EXPECT_TRUE(complete.contains("HardwareTimeout=70\r\n"));
        EXPECT_TRUE(complete.contains("LogDBUserName=\"\"\r\n"));
        EXPECT_TRUE(complete.contains("TestCommandEquip=169\r\n"));
        // This key gets into the file only under MillingBlendFlag, which just the second case
        // sets; a non-empty starting text stands for that flag here.
        EXPECT_EQ(complete.contains("MillingBlendLineMaxStream=5000\r\n"), !c.before.isEmpty());

        RecordingFileWrites writes;
        // A new ini object, so the second reading has to come from the file rather than from
        // anything the first object kept.
        DevicesINIFile later;
        LoadDevicesSettings(later, base, settings, common);
        EXPECT_EQ(writes.Writes(path), 0);
        EXPECT_EQ(File(), complete);
        EXPECT_EQ(settings.MinTheSameDeviceInterval, 5000);
        // The setting holds the two quotation marks themselves, not an empty text.
        EXPECT_EQ(settings.LogDBUserName, QStringLiteral("\"\""));
    }
}

TEST_F(DeviceSettingsFile, ValuesOfTheFileAndWhatIsDerivedFromThem)
{
    Write("[Common]\r\nDevicesInterval=0\r\nWriteLogInterval=150\r\nIsWriteLogFlag=True\r\nLogDBOn=True\r\n"
          "LogDBPath=d.db\r\nLogDBUserName=\"\"\r\nLogDBPassword=pw\r\nMillingBlendFlag=True\r\n"
          "MillingBlendEquip=1,2,3,4\r\nShowRichExpressionsFlag=True\r\nChiefPassword=chief\r\n"
          "InformAboutHumidityInstabilityChangeLimit=1,5\r\nDevicesTries=bad\r\n");
    Load();
    // An interval of 0 is raised to 1.
    EXPECT_EQ(settings.DevicesInterval, 1);
    EXPECT_EQ(settings.WriteLogInterval, 150000);
    EXPECT_TRUE(settings.DeviceLogOn);
    EXPECT_TRUE(settings.LogDBOpenAtStart);
    // A user name of two quotation marks counts as empty, so its entry is left out.
    EXPECT_EQ(settings.LogDBParams, QStringLiteral("password=pw"));
    EXPECT_EQ(settings.MillingBlendEquip, (std::array<int, 4> { 1, 2, 3, 4 }));
    EXPECT_EQ(settings.MillingBlendLineMaxStream, 5000);
    // The decimal sign is a point; the comma ends the number, so 1,5 is read as 1.
    EXPECT_FLOAT_EQ(settings.InformAboutHumidityInstabilityChangeLimit, 1.0f);
    EXPECT_EQ(settings.DevicesTries, 0);  // "bad" reads as the number 0
    // The windows outside the devices read their keys from the same reading.
    EXPECT_TRUE(common.ShowRichExpressionsFlag);
    EXPECT_TRUE(common.LogDBOn);
    EXPECT_EQ(common.ChiefPassword, QStringLiteral("chief"));
}

TEST_F(DeviceSettingsFile, TheMillingBlendKeepsItsBuiltInRegulatorsByDefault)
{
    Write("[Common]\r\nMillingBlendFlag=True\r\nLogDBUserName=u\r\nLogDBPassword=p\r\n");
    Load();
    EXPECT_EQ(settings.MillingBlendEquip, (std::array<int, 4> { 169, 61, 62, 64 }));
    EXPECT_TRUE(File().contains("MillingBlendEquip=169,61,62,64\r\n"));
    EXPECT_EQ(settings.LogDBParams, QStringLiteral("user_name=u\r\npassword=p"));
    EXPECT_TRUE(SaveMillingBlendMaxStream(ini, 7000));
    EXPECT_TRUE(File().contains("MillingBlendLineMaxStream=7000\r\n"));
    // Saving goes to the file; the settings already loaded keep 5000.
    EXPECT_EQ(settings.MillingBlendLineMaxStream, 5000);
}

TEST_F(DeviceSettingsFile, AValueThatDoesNotConvertTakesItsDefaultAndTheRestIsRead)
{
    Write("[Common]\r\nHumidArchiveGettingFlag=True\r\nHumidArchiveInterval=99999999999\r\n"
          "DevicesTries=70000\r\nIsWriteLogFlag=maybe\r\nWriteLogInterval=5\r\nLogDBUserName=\r\n"
          "LogDBPassword=abc\r\nSuspensionsLogDBWriteInterval=0\r\nChiefPassword=secret\r\n"
          "[CommandPort]\r\nSocketFlag=True\r\n");
    LogCapture log("granary.devices");
    Load();
    EXPECT_EQ(settings.HumidArchiveInterval, 60000);
    // 70000 is a number but does not fit 16 bits, so the default 2 applies, unlike the text "bad"
    // in the test above, which reads as 0.
    EXPECT_EQ(settings.DevicesTries, 2);
    EXPECT_FALSE(settings.IsWriteLogFlag);
    EXPECT_FALSE(settings.DeviceLogOn);
    // Later keys are still read.
    EXPECT_EQ(settings.WriteLogInterval, 5000);
    // Here too 0 becomes 1.
    EXPECT_EQ(settings.SuspensionsLogDBWriteInterval, 1);
    EXPECT_TRUE(settings.SocketFlag);
    EXPECT_EQ(settings.LogDBParams, QStringLiteral("password=abc"));
    // One line per bad key, naming its section and key, never a secret.
    ASSERT_EQ(log.Lines().size(), 3) << log.Lines().join(QLatin1Char('|')).toStdString();
    // The order is not that of the file, where HumidArchiveInterval stands before DevicesTries.
    EXPECT_TRUE(log.Lines()[0].contains(QStringLiteral("[Common] DevicesTries")));
    EXPECT_TRUE(log.Lines()[1].contains(QStringLiteral("[Common] HumidArchiveInterval")));
    EXPECT_TRUE(log.Lines()[2].contains(QStringLiteral("[Common] IsWriteLogFlag")));
    for (const QString& line : log.Lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("abc")));
        EXPECT_FALSE(line.contains(QStringLiteral("secret")));
    }
}

}  // namespace
}  // namespace granary::test
