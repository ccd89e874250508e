/*
 * Writes a small ini file into a temporary station folder, runs ReadControlMIni and then
 * ReadDebugSettings, and checks the settings they leave behind. Each case builds a new harness, so
 * no setting or log file carries over from the case before. The cases cover an absent file, a full
 * one, refused values and a panel section whose bad link number ends the reading early. The load
 * requests and LogOut.txt are checked along with the plain settings.
 */
#include "startup/station_options.h"

#include "startup/station.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

// Members are initialised in the order they are declared: station takes the folder, dialogs, clock
// and program end, and s refers into station, so neither may move above what it uses.
struct OptionsHarness
{
    // Writes DATA/zizazoz_e.ini unless `lines` is empty, then runs both readers.
    void Read(const QStringList& lines, quint8 mnemoControllers = 0)
    {
        if (!lines.isEmpty())
            folder.WriteLines(QStringLiteral("DATA/zizazoz_e.ini"), lines);
        // Set before the readers run because the panel setting depends on it: with no file, a
        // count of 0 gives no panel and a count of 1 gives one.
        station.settings.MnemoControllerCount = mnemoControllers;
        ReadControlMIni(station);
        ReadDebugSettings(station);
    }

    test::TempStation folder;
    test::ScriptedDialogService dialogs;
    test::SettableClock clock;
    test::RecordingProgramEnd end;
    Station station { folder.Path(), dialogs, clock, end };
    const Settings& s = station.settings;
};

TEST(StationOptions, MissingFileGivesDefaults)
{
    for (quint8 panels : { 0, 1 }) {
        OptionsHarness h;
        h.Read({}, panels);
        EXPECT_EQ(h.s.MnemoPresence, panels > 0);
        EXPECT_EQ(h.s.ScaleBasePath, "C:\\BASE");
        EXPECT_TRUE(h.s.requests.loadShiftSchedule);
        EXPECT_EQ(h.s.ShortLogFile_Num, 10);
        EXPECT_EQ(h.s.NumButtonInLine, 12);
        EXPECT_FALSE(h.s.LogFile_Out);
        EXPECT_EQ(h.dialogs.Count(), 0);
    }
}

TEST(StationOptions, AllKeysRead)
{
    OptionsHarness h;
    // Written before the read so that the later checks can tell an emptied log from one that was
    // never touched: the file must still exist and hold no bytes.
    h.folder.WriteText(QStringLiteral("LogOut.txt"), QStringLiteral("05 03 00 04 0D old run\r\n"));
    h.Read({
        "[GENERAL]",
        "ListOfRepairs=True",
        "NumButtonInLine=8",
        "[MNEMOBOARD]",
        "MnemoPresence=1",
        "MnemoDedicatedComm=true",
        "MnemoCommunType=1",
        "HostNameMnemo=panel-host",
        "RemotePortMnemo=5001",
        "[SCALES]",
        "PathToScaleBase=D:\\SCALES",
        "[LOG_FILES]",
        "LogFile_Out=True",
        "ShortLogFile_Num=25",
        "ShortLogFile_ResetDisable=True",
        "[INVERTORS_BL064]",
        "ListControllersBLM64=3,5,7",
        "[DEBUG]",
        "Log_Enable=True",
        "Log_StartRoute=True",
    });
    EXPECT_TRUE(h.s.ListOfRepairs);
    EXPECT_EQ(h.s.NumButtonInLine, 8);
    EXPECT_TRUE(h.s.MnemoPresence);
    EXPECT_TRUE(h.s.MnemoDedicatedComm);
    EXPECT_EQ(h.s.MnemoCommunType, 1);
    EXPECT_EQ(h.s.HostNameMnemo, "panel-host");
    EXPECT_EQ(h.s.RemotePortMnemo, 5001);
    EXPECT_TRUE(h.s.requests.loadWinSoc2);
    EXPECT_EQ(h.s.ScaleBasePath, "D:\\SCALES");
    EXPECT_TRUE(h.s.requests.loadShiftSchedule);
    EXPECT_TRUE(h.s.LogFile_Out);
    EXPECT_TRUE(h.folder.Exists(QStringLiteral("LogOut.txt")));
    EXPECT_TRUE(h.folder.ReadBytes(QStringLiteral("LogOut.txt")).isEmpty());  // emptied for this run
    EXPECT_EQ(h.s.ShortLogFile_Num, 25);
    EXPECT_TRUE(h.s.ShortLogFile_ResetDisable);
    EXPECT_EQ(h.s.BLM64ControllerCount, 3);
    EXPECT_EQ(h.s.BLM64Controllers[2], 7);
    EXPECT_TRUE(h.s.Log_StartRoute);
}

TEST(StationOptions, PanelFollowsTheProjectFileWhenSwitchedOff)
{
    OptionsHarness h;
    // The controller count of 1 outweighs the False in the file.
    h.Read({ "[MNEMOBOARD]", "MnemoPresence=False", "MnemoDedicatedComm=True" }, 1);
    EXPECT_TRUE(h.s.MnemoPresence);
    EXPECT_FALSE(h.s.MnemoDedicatedComm);  // the rest of the section is not read
}

TEST(StationOptions, MissingLinkNumberStopsTheReader)
{
    // These values differ from the defaults, so a reader that went on past the bad panel section
    // would show up in the checks: 20 against 10, one controller against none.
    const QStringList later = { "[SCALES]", "PathToScaleBase=D:\\S", "[LOG_FILES]", "LogFile_Out=True",
        "ShortLogFile_Num=20", "[INVERTORS_BL064]", "ListControllersBLM64=3" };
    const QStringList panels[] = {
        { "[MNEMOBOARD]", "MnemoPresence=True", "MnemoDedicatedComm=True" },  // no link kind
        { "[MNEMOBOARD]", "MnemoPresence=True", "MnemoDedicatedComm=True", "MnemoCommunType=x" },
        { "[MNEMOBOARD]", "MnemoPresence=True", "MnemoDedicatedComm=True", "MnemoCommunType=1",
            "HostNameMnemo=panel" },  // no port
    };
    for (const QStringList& panel : panels) {
        SCOPED_TRACE(panel.last().toStdString());
        OptionsHarness h;
        h.Read(panel + later);
        EXPECT_EQ(h.s.ScaleBasePath, "C:\\BASE");
        EXPECT_FALSE(h.s.LogFile_Out);
        EXPECT_EQ(h.s.ShortLogFile_Num, 10);
        EXPECT_EQ(h.s.BLM64ControllerCount, 0);
        // A missing file does request the schedule, so false here shows that the reader left
        // before it reached that request.
        EXPECT_FALSE(h.s.requests.loadShiftSchedule);
        EXPECT_FALSE(h.s.requests.loadWinSoc2);
        EXPECT_FALSE(h.folder.Exists(QStringLiteral("LogOut.txt")));
    }
}

TEST(StationOptions, ScaleBaseSwitches)
{
    struct Case
    {
        const char* name;
        QStringList lines;
        QString path;
        bool schedule;
    };
    const Case cases[] = {
        { "Nothing switches it off", { "[SCALES]", "PathToScaleBase=Nothing" }, "", false },
        { "missing key", { "[GENERAL]", "ListOfRepairs=0" }, "", true },
    };
    for (const Case& c : cases) {
        OptionsHarness h;
        h.Read(c.lines);
        EXPECT_EQ(h.s.ScaleBasePath, c.path) << c.name;
        EXPECT_EQ(h.s.requests.loadShiftSchedule, c.schedule) << c.name;
    }
}

TEST(StationOptions, ExtendedPollList)
{
    struct Case
    {
        QString list;
        qint16 count;
    };
    QString many;
    // Thirty-three entries: 0 to 30, then 0 and 1 again. None is above 31, so the refusal of this
    // list cannot be put down to a number that is too large, as with 40.
    for (int k = 0; k < 33; ++k)
        many += (k ? "," : "") + QString::number(k % 31);
    // One bad entry refuses the whole list rather than shortening it: 3,40,7 gives 0, not 2. Both
    // 0 and 31 are accepted, and so is a blank after the comma.
    const Case cases[] = {
        { "3,5,7", 3 },
        { "3,40,7", 0 },
        { "", 0 },
        { "3,-1", 0 },
        { "31, 0", 2 },
        { many, 0 },
    };
    for (const Case& c : cases) {
        OptionsHarness h;
        h.Read({ "[INVERTORS_BL064]", "ListControllersBLM64=" + c.list });
        EXPECT_EQ(h.s.BLM64ControllerCount, c.count) << c.list.toStdString();
    }
}

TEST(StationOptions, NumbersThatAreNotNumbersKeepDefaults)
{
    OptionsHarness h;
    h.Read({ "[GENERAL]", "NumButtonInLine=twelve", "[LOG_FILES]", "ShortLogFile_Num=ten", "[DEBUG]",
        "Log_Enable=False", "Log_StartRoute=True" });
    // Text that does not parse leaves the value a missing file gives, whereas in MnemoCommunType
    // it stops the reader.
    EXPECT_EQ(h.s.NumButtonInLine, 12);
    EXPECT_EQ(h.s.ShortLogFile_Num, 10);
    EXPECT_FALSE(h.s.Log_StartRoute);  // gated by Log_Enable
}

}  // namespace
}  // namespace granary
