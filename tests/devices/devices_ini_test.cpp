// The process devices' settings file: defaults written back, the numbers'
// text forms and the private-profile rules.
#include "devices/devices_ini.h"
#include "util/cp1251.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

// Exercises DevicesINIFile on a real file in a temporary folder from two sides: getters and
// writers go through the object, while File and Write touch the bytes on disk directly. The last
// argument of a getter decides whether a default that had to be used is written back. Since Write
// changes the file without telling the object, the getters must notice new contents by themselves.
// The constructor names the project first, because the file's path is derived from it.
class DevicesIni : public ::testing::Test
{
protected:
    DevicesIni() { ini.ProjectName(dir.path() + QStringLiteral("/demo")); }

    QByteArray File() const
    {
        QFile file(ini.name());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void Write(const QByteArray& bytes)
    {
        QFile file(ini.name());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
    DevicesINIFile ini;
};

TEST_F(DevicesIni, TheFileIsNamedAfterTheProject)
{
    EXPECT_EQ(ini.name(), dir.path() + QStringLiteral("/demo_Devices.ini"));
}

TEST_F(DevicesIni, AMissingLongIsWrittenBackWithItsDefault)
{
    EXPECT_EQ(ini.GetIniLong(QStringLiteral("CommandPort"), QStringLiteral("Port"), 3500, true), 3500);
    EXPECT_EQ(File(), QByteArray("[CommandPort]\r\nPort=3500\r\n"));
    // The different default shows where the value comes from: the key is in the file by now, so
    // 3500 is read and the file stays the same.
    EXPECT_EQ(ini.GetIniLong(QStringLiteral("CommandPort"), QStringLiteral("Port"), 1, true), 3500);
    EXPECT_EQ(File(), QByteArray("[CommandPort]\r\nPort=3500\r\n"));
    Write("[CommandPort]\r\nPort=4100\r\n");
    // Section and key names match regardless of case.
    EXPECT_EQ(ini.GetIniLong(QStringLiteral("commandport"), QStringLiteral("PORT"), 3500, true), 4100);
}

TEST_F(DevicesIni, EmptyTextsTakeTheDefault)
{
    // A missing string with an empty default writes nothing.
    EXPECT_EQ(ini.GetIniString(QStringLiteral("Common"), QStringLiteral("SocketHostName"), {}, true), QString());
    EXPECT_FALSE(QFile::exists(ini.name()));
    // A blank value and two quotation marks count as empty.
    Write("[Common]\r\nLogDBPath=   \r\nLogDBUserName=\"\"\r\n");
    EXPECT_EQ(ini.GetIniString(QStringLiteral("Common"), QStringLiteral("LogDBPath"), QStringLiteral("x.db"), true),
        QStringLiteral("x.db"));
    EXPECT_EQ(ini.GetIniLong(QStringLiteral("Common"), QStringLiteral("LogDBUserName"), 7, false), 7);
    EXPECT_TRUE(File().contains("LogDBPath=x.db\r\n"));
    EXPECT_TRUE(File().contains("LogDBUserName=\"\"\r\n"));  // not asked to write
}

TEST_F(DevicesIni, NumbersAreWrittenAndReadInTheirTextForms)
{
    const QString s = QStringLiteral("Common");
    ini.WriteIniSingle(s, QStringLiteral("A"), 1.5f);
    ini.WriteIniSingle(s, QStringLiteral("B"), 0.25f);
    ini.WriteIniDouble(s, QStringLiteral("C"), -0.5);
    ini.WriteIniSingle(s, QStringLiteral("D"), 1e20f);
    ini.WriteIniBool(s, QStringLiteral("E"), true);
    ini.WriteIniLong(s, QStringLiteral("F"), -12);
    // No zero stands before the point, in negative numbers too, and the exponent has a capital E
    // and a sign.
    EXPECT_EQ(File(), QByteArray("[Common]\r\nA=1.5\r\nB=.25\r\nC=-.5\r\nD=1E+20\r\nE=True\r\nF=-12\r\n"));
    EXPECT_FLOAT_EQ(ini.GetIniSingle(s, QStringLiteral("B"), 9, false), 0.25f);

    const struct
    {
        const char* text;
        // A number is read as far as the text allows, so 12abc gives 12 and abc gives 0, not the
        // default 99. Halves go to the even neighbour: 2.5 becomes 2, 3.5 becomes 4.
        qint32 whole;
    } longs[] = { { "12abc", 12 }, { "2.5", 2 }, { "3.5", 4 }, { "-2.5", -2 }, { "abc", 0 } };
    for (const auto& c : longs) {
        Write(QByteArray("[Common]\r\nN=") + c.text + "\r\n");
        EXPECT_EQ(ini.GetIniLong(s, QStringLiteral("N"), 99, true), c.whole) << c.text;
    }
    const struct
    {
        const char* text;
        bool value;
    } bools[] = { { "1", true }, { "0", false }, { "true", true }, { "FALSE", false }, { "-1", true } };
    for (const auto& c : bools) {
        Write(QByteArray("[Common]\r\nB=") + c.text + "\r\n");
        // The default is the opposite of the expected value, so falling back to it would fail the
        // check.
        EXPECT_EQ(ini.GetIniBool(s, QStringLiteral("B"), !c.value, true), c.value) << c.text;
        EXPECT_FALSE(ini.LastError()) << c.text;
    }
}

TEST_F(DevicesIni, AValueThatDoesNotConvertIsAnErrorAndGivesTheDefault)
{
    Write("[Common]\r\nB=maybe\r\nN=99999999999\r\n");
    EXPECT_TRUE(ini.GetIniBool(QStringLiteral("Common"), QStringLiteral("B"), true, true));
    EXPECT_TRUE(ini.LastError());
    // 99999999999 is beyond the 32-bit maximum of 2147483647.
    EXPECT_EQ(ini.GetIniLong(QStringLiteral("Common"), QStringLiteral("N"), 5, true), 5);
    EXPECT_TRUE(ini.LastError());
    EXPECT_EQ(ini.GetIniLong(QStringLiteral("Common"), QStringLiteral("Missing"), 5, true), 5);
    // LastError speaks of the latest call: a missing key is no error and clears the one before.
    EXPECT_FALSE(ini.LastError());
}

TEST_F(DevicesIni, CyrillicNamesAndValuesRoundTripInCp1251)
{
    const QString section = QStringLiteral("Увлажнитель 1");
    ini.WriteIniString(section, QStringLiteral("Имя"), QStringLiteral("Значение"));
    EXPECT_TRUE(File().contains(ToCp1251(QStringLiteral("[Увлажнитель 1]"))));
    // Ignoring case has to work for Cyrillic letters too, as both names are asked for in lower
    // case.
    EXPECT_EQ(ini.GetIniString(QStringLiteral("увлажнитель 1"), QStringLiteral("имя"), {}, false),
        QStringLiteral("Значение"));
}

TEST_F(DevicesIni, LongValuesAreCutAt259Characters)
{
    // Written directly, so the file does hold 300 characters and the cut happens on reading.
    Write("[Common]\r\nK=" + QByteArray(300, 'a') + "\r\n");
    EXPECT_EQ(ini.GetIniString(QStringLiteral("Common"), QStringLiteral("K"), {}, false).size(), 259);
}

}  // namespace
}  // namespace granary::test
