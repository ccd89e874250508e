/*
 * Drives the reader of control.ini from whole files down to single values. Sections are kept as
 * header and value pairs, changed in one place, written to a temporary station folder and read
 * through a Harness that holds the station with scripted dialogs and a recorded program end.
 * Accepted input is judged by the settings it leaves, refused input by its one message, the ended
 * program and the field-bus windows that stay unloaded. The reader goes through the sections in a
 * fixed order, so a position in the list identifies a section throughout. The same approach covers
 * the byte-array entry points, the .pre file and the site profile.
 */
#include "startup/control_ini.h"

#include "startup/path_ini.h"
#include "startup/station.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace granary {
namespace {

using Sections = std::vector<std::pair<QString, QString>>;

// The fourteen required sections with plain values.
Sections Required()
{
    // The tests address these pairs by position, 0 to 13, and the reader expects them in this
    // order. Inserting or moving one shifts the section numbers in the case tables.
    return {
        { QStringLiteral("[ЭЛЕВАТОР]"), QStringLiteral("elev;3") },
        { QStringLiteral("[МАРШРУТОВ]"), QStringLiteral("24") },
        { QStringLiteral("[КОМПОРТ]"), QStringLiteral("1") },
        { QStringLiteral("[ЗВОНОК_ПУСКОВОЙ]"), QStringLiteral("5000") },
        { QStringLiteral("[РАБОЧИЙ_РЕЖИМ]"), QStringLiteral("1") },
        { QStringLiteral("[ДЛИТЕЛЬНОСТЬ_ЦИКЛА]"), QStringLiteral("250") },
        { QStringLiteral("[ИНТЕРВАЛ]"), QStringLiteral("3") },
        { QStringLiteral("[ДИСКРЕТНОСЬ_ПРИ_РАБОТЕ_ЗАДВИЖКАМИ_100МС]"), QStringLiteral("7") },
        { QStringLiteral("[СОВМЕСТНАЯ_ПОДАЧА_В_ОДИН_СИЛОС]"), QStringLiteral("0") },
        { QStringLiteral("[НОМЕР_КОНТРОЛЛЕРА_МНЕМОСХ]"), QStringLiteral("0") },
        { QStringLiteral("[НАЛИЧИЕ_ЗВОНКА]"), QStringLiteral("1") },
        { QStringLiteral("[КОЛИЧЕСТВО_КОНТРОЛЛЕРОВ]"), QStringLiteral("4") },
        { QStringLiteral("[НАДПИСЬ_НА_ЗАСТАВКЕ]"), QStringLiteral("A;B;C") },
        { QStringLiteral("[ПОДАЧА АВАРИЙНЫХ ЗВОНКОВ]"), QStringLiteral("0") },
    };
}

// Required sections followed by the optional ones.
Sections Full()
{
    // The optional sections take positions 14 to 21, so the positions of the required ones hold
    // for both lists.
    Sections s = Required();
    s.insert(s.end(),
        {
            { QStringLiteral("[ЗАПРОСЫ СОСТОЯНИЙ]"), QStringLiteral("2") },
            { QStringLiteral("[АНАЛОГОВЫЕ КАНАЛЫ]"), QStringLiteral("1,2;") },
            { QStringLiteral("[ИМЯ КОМПЬЮТЕРА]"), QStringLiteral("plc-host") },
            { QStringLiteral("[КОНТРОЛЬ_СБРАСЫВАЮЩИХ_ТЕЛЕЖЕК]"), QStringLiteral("0") },
            { QStringLiteral("[УПРАВЛЕНИЕ-КОНТРОЛЬ ПО TCP]"), QStringLiteral("0") },
            { QStringLiteral("[КОМПОРТ2]"), QStringLiteral("0") },
            { QStringLiteral("[ОПЕРАЦИИ]"), QStringLiteral("0") },
            { QStringLiteral("[COM2-ПРОТОКОЛ2]"), QStringLiteral("") },
        });
    return s;
}

// A section is exactly two lines, header then value. An empty value still writes its line,
// otherwise the next header would be read as the value.
QStringList ToLines(const Sections& sections)
{
    QStringList lines;
    for (const auto& [header, value] : sections)
        lines << header << value;
    return lines;
}

// A station folder with the plan file of project "elev" and no path.ini, so
// the data folder is <station>/DATA/.
struct Harness
{
    Harness()
    {
        // ReadControlIni refuses a project without its plan file, so the file has to exist before
        // the first Read.
        folder.WriteBytes(QStringLiteral("DATA/elev.pln11"), "plan");
        // This settles the data folder in the settings, and ReadControlIni looks for the project's
        // files there, so it must run first.
        ReadPathIni(station.ProgramFolder(), station.settings);
    }
    bool Read(const QStringList& lines)
    {
        // Each call writes control.ini again, so one harness can read several files in turn with
        // the same station.
        folder.WriteLines(QStringLiteral("control.ini"), lines);
        return ReadControlIni(station);
    }
    bool Read(const Sections& sections) { return Read(ToLines(sections)); }
    QString DataPath() const { return folder.Path() + QStringLiteral("/DATA/"); }

    // Members are built in the order they are declared: the station takes the folder path and the
    // three test doubles, so they stand before it, and on destruction they outlive it.
    test::TempStation folder;
    test::ScriptedDialogService dialogs;
    test::SettableClock clock;
    test::RecordingProgramEnd end;
    Station station { folder.Path(), dialogs, clock, end };
    // A reference, not a copy: after each Read it shows the settings as the station then has them.
    const Settings& s = station.settings;
};

struct ValueCase
{
    const char* name;
    // Position in the base list handed to RunValueCases. From 14 on it exists only in Full().
    int section;  // 0-based
    QString value;
    std::function<void(const Settings&)> check;
};

// Changes a single value in an otherwise valid file and expects it to be accepted silently. Values
// that must be refused belong in the fault tests, because a dialog or an ended program fails the
// case here.
void RunValueCases(const Sections& base, const std::vector<ValueCase>& cases)
{
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new station for each case, so that defaults are seen as defaults and not as remains of
        // the case before.
        Harness h;
        Sections sections = base;
        sections[size_t(c.section)].second = c.value;
        // On a refusal the message shown by the reader is printed, which names the section at
        // fault.
        ASSERT_TRUE(h.Read(sections)) << h.dialogs.Texts().join('|').toStdString();
        EXPECT_EQ(h.dialogs.Count(), 0);
        EXPECT_FALSE(h.end.Ended());
        c.check(h.s);
    }
}

TEST(ControlIni, RequiredSectionValues)
{
    RunValueCases(Required(),
        {
            { "name and station", 0, "elev;3",
                [](const Settings& s) {
                    EXPECT_EQ(s.ProjectName, "elev");
                    EXPECT_EQ(s.StationNumber, 3);
                    EXPECT_TRUE(s.ProjectBase.endsWith("/DATA/elev"));
                    EXPECT_TRUE(s.AlarmSoundFile.endsWith("/DATA/тревога.wav"));
                } },
            { "name in blanks", 0, "  elev  ",
                [](const Settings& s) {
                    // Blanks around the name are cut, which matters because the name also becomes
                    // part of file paths.
                    EXPECT_EQ(s.ProjectName, "elev");
                    // Without a semicolon there is no station part, and the number is 0, the same
                    // as for the unreadable "x" in the next case.
                    EXPECT_EQ(s.StationNumber, 0);
                } },
            { "station not numeric", 0, "elev;x", [](const Settings& s) { EXPECT_EQ(s.StationNumber, 0); } },
            { "routes only", 1, "24",
                [](const Settings& s) {
                    EXPECT_EQ(s.RouteCount, 24);
                    EXPECT_FALSE(
                        s.ShowRoutePoints || s.RouteEditEnabled || s.RoutePropsOnRebuild || s.RestartRouteOnFailure);
                } },
            { "routes with crop and flags", 1, "24;1;Пшеница;1;0;1;0",
                [](const Settings& s) {
                    // The pieces after the crop are four flags, 1;0;1;0, checked below in the
                    // order in which they stand in the line.
                    EXPECT_EQ(s.DefaultRouteCrop, "Пшеница");
                    EXPECT_TRUE(s.ShowRoutePoints);
                    EXPECT_FALSE(s.RouteEditEnabled);
                    EXPECT_TRUE(s.RoutePropsOnRebuild);
                    EXPECT_FALSE(s.RestartRouteOnFailure);
                } },
            { "bell duration only", 3, "5000",
                [](const Settings& s) {
                    EXPECT_EQ(s.StartBellDuration, 5000);
                    // With no value of its own the element bell takes the start bell's duration:
                    // 5000 ms are 50 tenths of a second.
                    EXPECT_EQ(s.EquipBellTime100ms, 50);
                } },
            { "element bell needs two semicolons", 3, "5000;3000",
                [](const Settings& s) { EXPECT_EQ(s.EquipBellTime100ms, 50); } },
            { "element bell", 3, "5000;3000;",
                [](const Settings& s) {
                    // 3000 ms / 100 = 30. The third piece, which enables the start bell, is absent
                    // and leaves it off.
                    EXPECT_EQ(s.EquipBellTime100ms, 30);
                    EXPECT_FALSE(s.StartBellEnabled);
                } },
            { "element bell rounds halves to even", 3, "5000;250;",
                [](const Settings& s) { EXPECT_EQ(s.EquipBellTime100ms, 2); } },
            { "bell enabled", 3, "5000;3000;1;", [](const Settings& s) { EXPECT_TRUE(s.StartBellEnabled); } },
            { "empty bell line", 3, "",
                [](const Settings& s) {
                    // An empty line is accepted as 0, while text such as "abc" in the same place
                    // ends the program.
                    EXPECT_EQ(s.StartBellDuration, 0);
                    EXPECT_EQ(s.EquipBellTime100ms, 0);
                } },
            { "demonstration with open port and lamps", 4, "-1;1",
                [](const Settings& s) {
                    // The number is kept as written besides the flag derived from it, so a
                    // negative mode stays distinguishable from 0 although WorkMode is false.
                    EXPECT_EQ(s.WorkModeValue, -1);
                    EXPECT_FALSE(s.WorkMode);
                    EXPECT_TRUE(s.LineLampsOn);
                } },
            { "work mode", 4, "2", [](const Settings& s) { EXPECT_TRUE(s.WorkMode); } },
            { "tick above range", 5, "1000", [](const Settings& s) { EXPECT_EQ(s.MainTickMs, 500); } },
            { "tick below range", 5, "50", [](const Settings& s) { EXPECT_EQ(s.MainTickMs, 100); } },
            { "tick in range", 5, "250", [](const Settings& s) { EXPECT_EQ(s.MainTickMs, 250); } },
            { "joint feed, third value needs three semicolons", 8, "1;2;3",
                [](const Settings& s) {
                    EXPECT_EQ(s.JointFeedCreate, 1);
                    EXPECT_EQ(s.JointFeedMark, 2);
                    // The 3 has no semicolon after it, so the third value keeps its default. The
                    // next case adds the semicolon and gets it.
                    EXPECT_EQ(s.JointFeedVariant, 0);
                } },
            { "joint feed, all three", 8, "1;2;3;", [](const Settings& s) { EXPECT_EQ(s.JointFeedVariant, 3); } },
            { "no panel controller", 9, "0", [](const Settings& s) { EXPECT_EQ(s.MnemoControllerCount, 0); } },
            { "one panel controller", 9, "5",
                [](const Settings& s) {
                    EXPECT_EQ(s.MnemoControllerCount, 1);
                    // The controllers fill the table from entry 0 in the order of the line.
                    EXPECT_EQ(s.MnemoControllers[0], 5);
                } },
            { "trailing semicolon counts an empty piece", 9, "5;",
                [](const Settings& s) {
                    // The count follows the number of semicolons, so "5;" has two pieces, and the
                    // empty one is stored as controller 0 instead of being refused.
                    EXPECT_EQ(s.MnemoControllerCount, 2);
                    EXPECT_EQ(s.MnemoControllers[0], 5);
                    EXPECT_EQ(s.MnemoControllers[1], 0);
                } },
            { "two panel controllers", 9, "5;6",
                [](const Settings& s) {
                    EXPECT_EQ(s.MnemoControllerCount, 2);
                    EXPECT_EQ(s.MnemoControllers[1], 6);
                } },
            { "more panel controllers than the table holds", 9, "1;2;3;4;5;6;7;8;9;10",
                [](const Settings& s) {
                    // Ten numbers are given but both the table and the count stop at 8, so a loop
                    // up to the count stays within the table. The 9 and 10 are dropped without a
                    // message.
                    EXPECT_EQ(s.MnemoControllerCount, 8);
                    EXPECT_EQ(s.MnemoControllers[7], 8);
                } },
            { "bell at start", 10, "2",
                [](const Settings& s) {
                    EXPECT_TRUE(s.BellPresent);
                    // The value 2 sets both flags, whereas 1 in the next case means a bell that is
                    // not used at start.
                    EXPECT_TRUE(s.BellAtStart);
                } },
            { "bell without start", 10, "1", [](const Settings& s) { EXPECT_FALSE(s.BellAtStart); } },
            { "splash, three texts", 12, "A;B;C",
                [](const Settings& s) {
                    EXPECT_EQ(s.SplashTitle, "A");
                    EXPECT_EQ(s.SplashSiteName, "B");
                    EXPECT_EQ(s.MainWindowCaption, "C");
                } },
            { "splash, title only", 12, "A",
                [](const Settings& s) {
                    EXPECT_EQ(s.SplashTitle, "A");
                    // An absent site name becomes a single blank, not an empty text, and an absent
                    // caption gets a fixed word.
                    EXPECT_EQ(s.SplashSiteName, " ");
                    EXPECT_EQ(s.MainWindowCaption, "УПРАВЛЕНИЕ");
                } },
            { "splash, too many texts", 12, "A;B;C;D;E",
                [](const Settings& s) {
                    // With five pieces none of the texts is taken, yet the line is no fault: the
                    // read goes on and the texts stay empty.
                    EXPECT_TRUE(s.SplashTitle.isEmpty());
                    EXPECT_TRUE(s.MainWindowCaption.isEmpty());
                } },
            { "alarm bits 0 and 2", 13, "5",
                [](const Settings& s) {
                    // 5 is binary 101: bit 0 switches the bell outputs, bit 1 (clear here) the
                    // alarm sound and bit 2 the choice of bell codes.
                    EXPECT_TRUE(s.AlarmBellOutputs);
                    EXPECT_FALSE(s.AlarmSoundOn);
                    EXPECT_TRUE(s.BellCodeSelect);
                } },
        });
}

TEST(ControlIni, HeadersMatchExactlyWithAnOptionalComment)
{
    Harness ok;
    Sections sections = Required();
    // The comment must start directly after the closing bracket. The same header with a blank
    // before the slashes is refused further down.
    sections[2].first = QStringLiteral("[КОМПОРТ]//порт контроллеров");
    // This other header is also accepted in the eighth place. Its value line is then not used as
    // the gate step, so text there does no harm.
    sections[7].first = QStringLiteral("[ЦВЕТ_ЛИНИЙ]");
    sections[7].second = QStringLiteral("not a number");
    EXPECT_TRUE(ok.Read(sections));
    // The step is 5 and not the 7 that Required() carries for the usual header.
    EXPECT_EQ(ok.s.GateStep100ms, 5);

    for (const QString& header : { QStringLiteral("[КОМПОРТ] //порт"), QStringLiteral("[компорт]") }) {
        Harness h;
        sections = Required();
        sections[2].first = header;
        EXPECT_FALSE(h.Read(sections));
        EXPECT_EQ(h.dialogs.Texts(), QStringList { "ОШИБКА В ФАЙЛЕ control.ini !НОМЕР COM-ПОРТА?" });
    }
}

TEST(ControlIni, FaultsShowTheirMessageAndEndTheProgram)
{
    struct Case
    {
        const char* name;
        // Breaks one thing in the full list. It gets the whole list because some cases change a
        // header, some a value and one the length of the file.
        std::function<void(Sections&)> change;
        QString message;
    };
    // One entry per check of the reader, roughly in file order. Several messages differ only in
    // small details, such as a bracket or blank, and they are compared as whole texts.
    const std::vector<Case> cases = {
        { "project header", [](Sections& s) { s[0].first = "[ELEVATOR]"; },
            "ОШИБКА В ФАЙЛЕ control.ini ! РАБОТА НЕВОЗМОЖНА!" },
        { "project name leaving the data folder", [](Sections& s) { s[0].second = "../elev"; },
            "ОШИБКА В ФАЙЛЕ control.ini ! РАБОТА НЕВОЗМОЖНА!" },
        { "route count", [](Sections& s) { s[1].second = "many"; }, "ОШИБКА В ФАЙЛЕ control.ini ! РАБОТА НЕВОЗМОЖНА!" },
        { "com port", [](Sections& s) { s[2].second = "COM1"; }, "ОШИБКА В ФАЙЛЕ control.ini !НОМЕР COM-ПОРТА?" },
        { "bell", [](Sections& s) { s[3].second = "abc"; },
            "ОШИБКА В ФАЙЛЕ control.ini !ДЛИТЕЛЬНОСТЬ СТАРТОВ.ЗВОНКА?" },
        { "work mode", [](Sections& s) { s[4].second = ";1"; }, "ОШИБКА В ФАЙЛЕ control.ini !РАБОЧИЙ_РЕЖИМ?" },
        { "cycle", [](Sections& s) { s[5].second = "abc"; }, "ОШИБКА В ФАЙЛЕ control.ini ![ДЛИТЕЛЬНОСТЬ_ЦИКЛА]?" },
        { "interval", [](Sections& s) { s[6].second = ""; }, "ОШИБКА В ФАЙЛЕ control.ini ![ИНТЕРВАЛ]?" },
        { "gate step header", [](Sections& s) { s[7].first = "[ДИСКРЕТНОСТЬ]"; },
            "ОШИБКА В ФАЙЛЕ control.ini !ДИСКРЕТНОСЬ_ПРИ_РАБОТЕ]?" },
        { "gate step value", [](Sections& s) { s[7].second = "x"; },
            "ОШИБКА В ФАЙЛЕ control.ini ![ДИСКРЕТНОСЬ_ПРИ_РАБОТЕ]?" },
        { "joint feed second value", [](Sections& s) { s[8].second = "1;x;"; },
            "ОШИБКА В ФАЙЛЕ control.ini ![СОВМЕСТНАЯ_ПОДАЧА]?" },
        { "panel header", [](Sections& s) { s[9].first = "[МНЕМОСХЕМА]"; },
            "ОШИБКА В ФАЙЛЕ control.ini ![НОМЕР_КОНТРОЛЛЕРА_МНЕМОСХ]?" },
        { "bell setting", [](Sections& s) { s[10].second = "да"; }, "ОШИБКА В ФАЙЛЕ control.ini ![НАЛИЧИЕ_ЗВОНКА]?" },
        { "controller count", [](Sections& s) { s[11].second = "x"; },
            "ОШИБКА В ФАЙЛЕ control.ini ![КОЛИЧЕСТВО_КОНТРОЛЛЕРОВ]?" },
        { "splash header", [](Sections& s) { s[12].first = "[ЗАСТАВКА]"; },
            "ОШИБКА В ФАЙЛЕ control.ini ![НАДПИСЬ_НА_ЗАСТАВКЕ]?" },
        { "alarm bits", [](Sections& s) { s[13].second = "x"; },
            "ОШИБКА В ФАЙЛЕ control.ini ![ПОДАЧА АВАРИЙНЫХ ЗВОНКОВ]?" },
        // the previous value line is read again as the missing header
        { "file ends after section 7", [](Sections& s) { s.resize(7); },
            "ОШИБКА В ФАЙЛЕ control.ini !ДИСКРЕТНОСЬ_ПРИ_РАБОТЕ]?" },
        { "poll header", [](Sections& s) { s[14].first = "[ЗАПРОСЫ]"; },
            "ОШИБКА В ФАЙЛЕ control.ini ![ЗАПРОСЫ СОСТОЯНИЙ]?" },
        { "poll value", [](Sections& s) { s[14].second = "x"; }, "ОШИБКА В ФАЙЛЕ control.ini ![ЗАПРОСЫ СОСТОЯНИЙ]?" },
        { "analog header", [](Sections& s) { s[15].first = "x"; }, "ОШИБКА В ФАЙЛЕ control.ini ![АНАЛОГОВЫЕ КАНАЛЫ]?" },
        { "host header", [](Sections& s) { s[16].first = "x"; }, "ОШИБКА В ФАЙЛЕ control.ini ![ИМЯ КОМПЬЮТЕРА]?" },
        { "tripper header", [](Sections& s) { s[17].first = "x"; },
            "ОШИБКА В ФАЙЛЕ control.ini ![КОНТРОЛЬ_СБРАСЫВАЮЩИХ_ТЕЛЕЖЕК]?" },
        { "tcp header", [](Sections& s) { s[18].first = "x"; },
            "ОШИБКА В ФАЙЛЕ control.ini ![УПРАВЛЕНИЕ-КОНТРОЛЬ ПО TCP]?" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        // Full() is needed for the cases from section 14 on, and it shows that earlier faults stop
        // the read even when the rest is valid.
        Sections sections = Full();
        c.change(sections);
        EXPECT_FALSE(h.Read(sections));
        // Comparing the whole list of texts also proves that the reader stops at the first fault
        // and shows no second message.
        EXPECT_EQ(h.dialogs.Texts(), QStringList { c.message });
        EXPECT_EQ(h.dialogs.Messages().at(0).buttons, DialogButtons::Ok);
        EXPECT_EQ(h.end.Calls(), 1);
        // The field-bus windows load only after the last section was accepted, so a refused file
        // must leave them untouched.
        EXPECT_FALSE(h.station.fieldBus.modbusAsc.Loaded());
    }
}

TEST(ControlIni, MissingFilesEndTheProgram)
{
    {
        Harness h;
        // Called directly because Harness::Read would write the file whose absence is tested.
        EXPECT_FALSE(ReadControlIni(h.station));
        EXPECT_EQ(h.dialogs.Texts(), QStringList { "ОТСУТСТВУЕТ ФАЙЛ CONTROL.INI! РАБОТА НЕВОЗМОЖНА!" });
        EXPECT_EQ(h.end.Calls(), 1);
    }
    {
        Harness h;
        Sections sections = Required();
        // The harness holds a plan file for "elev" alone, so a well-formed line with another name
        // fails on the missing plan. The message gives the path without an extension.
        sections[0].second = QStringLiteral("other;1");
        EXPECT_FALSE(h.Read(sections));
        EXPECT_EQ(h.dialogs.Texts(), QStringList { "ОТСУТСТВУЕТ ФАЙЛ" + h.DataPath() + "other РАБОТА НЕВОЗМОЖНА!" });
        EXPECT_EQ(h.end.Calls(), 1);
    }
    {
        Harness h;
        Sections sections = Required();
        // 2 is bit 1 alone, the alarm sound, and only that bit makes the sound file a condition
        // for starting.
        sections[13].second = QStringLiteral("2");
        EXPECT_FALSE(h.Read(sections));
        EXPECT_EQ(h.dialogs.Texts(), QStringList { "ОТСУТСТВУЕТ ФАЙЛ " + h.DataPath() + "тревога.wav" });
        EXPECT_EQ(h.end.Calls(), 1);
    }
    {
        // with the sound file present the same line is accepted
        Harness h;
        h.folder.WriteBytes(QStringLiteral("DATA/тревога.wav"), "RIFF");
        Sections sections = Required();
        sections[13].second = QStringLiteral("2");
        EXPECT_TRUE(h.Read(sections));
        EXPECT_TRUE(h.s.AlarmSoundOn);
    }
}

TEST(ControlIni, FileMayEndAfterTheRequiredSections)
{
    // The read ends after section 14 without a dialog, so each setting checked below shows the
    // default of an optional section.
    Harness h;
    // A configured Modbus ASCII link shows that the field-bus windows loaded
    // (its server is never reached here).
    ASSERT_TRUE(h.folder.WriteLines(QStringLiteral("DATA/zizazoz_e.ini"),
        { "[ModbusASCII]", "Enabled=True", "TypeCommunication=SocetServer", "SSHostName=127.0.0.1", "SSRemotePort=9" }));
    EXPECT_TRUE(h.Read(Required()));
    EXPECT_EQ(h.s.PollMode, 1);
    EXPECT_EQ(h.s.AnalogPollCount, 0);
    EXPECT_TRUE(h.s.TcpHostName.isEmpty());
    EXPECT_FALSE(h.s.TripperControl);
    EXPECT_FALSE(h.s.TcpControlEnabled);
    // The TCP window is requested only by its own section, while the serial receiver and
    // loadWinSoc3 are requested even by this short file.
    EXPECT_FALSE(h.s.requests.loadWinSoc);
    EXPECT_TRUE(h.s.requests.createRs232Rx);
    // field-bus windows load after a successful read; the analog output
    // window only for its site in work mode
    EXPECT_TRUE(h.station.fieldBus.modbusAsc.Loaded());
    // the weighing terminals' window reads the project's own file: without
    // one it unloads itself, with one it stays
    EXPECT_FALSE(h.station.fieldBus.aswik.Loaded());
    Harness withTerminals;
    // The file name starts with the project name, so it must follow "elev" from Required(). The
    // Modbus file above has a name that does not depend on the project.
    withTerminals.folder.WriteLines(QStringLiteral("DATA/elev_ASWIK.ini"),
        { QStringLiteral("[COMMON]"), QStringLiteral("TypeCommunication=SocetServer"), QStringLiteral("[NODE_CONFIG]"),
            QStringLiteral("SSNumNodes=0"), QStringLiteral("SSPeriodicity=1000") });
    EXPECT_TRUE(withTerminals.Read(Required()));
    EXPECT_TRUE(withTerminals.station.fieldBus.aswik.Loaded());
    EXPECT_TRUE(h.s.requests.loadWinSoc3);
    // This window needs the site "tavelunka" as well as the work mode, and the project here is
    // "elev".
    EXPECT_FALSE(h.station.fieldBus.icpCon.Loaded());

    // a header as the last line: that section keeps its defaults
    Harness last;
    QStringList lines = ToLines(Required());
    // The header matches but the file ends before its value. That is treated like an absent
    // section, not like the unreadable value that ends the program.
    lines << QStringLiteral("[ЗАПРОСЫ СОСТОЯНИЙ]");
    EXPECT_TRUE(last.Read(lines));
    EXPECT_EQ(last.s.PollMode, 1);
}

TEST(ControlIni, OptionalSectionValues)
{
    // The base is Full(), so the sections around the changed one are present and no header is read
    // in the wrong place.
    RunValueCases(Full(),
        {
            { "poll mode", 14, "3", [](const Settings& s) { EXPECT_EQ(s.PollMode, 3); } },
            { "poll mode below 1", 14, "0;x", [](const Settings& s) { EXPECT_EQ(s.PollMode, 1); } },
            { "one analog pair", 15, "1,2;3,4",
                [](const Settings& s) {
                    // The semicolon closes a pair: in "1,2;3,4" only the first pair is closed, and
                    // the 3,4 is left out of the count until the next case closes it too.
                    EXPECT_EQ(s.AnalogPollCount, 1);
                    EXPECT_EQ(s.AnalogPollPairs[0].first, 1);
                    EXPECT_EQ(s.AnalogPollPairs[0].second, 2);
                } },
            { "two analog pairs", 15, "1,2;3,4;",
                [](const Settings& s) {
                    EXPECT_EQ(s.AnalogPollCount, 2);
                    EXPECT_EQ(s.AnalogPollPairs[1].first, 3);
                    EXPECT_EQ(s.AnalogPollPairs[1].second, 4);
                } },
            { "pair without semicolon", 15, "1,2", [](const Settings& s) { EXPECT_EQ(s.AnalogPollCount, 0); } },
            { "host kept untrimmed", 16, " plc ", [](const Settings& s) { EXPECT_EQ(s.TcpHostName, " plc "); } },
            { "tripper only", 17, "1",
                [](const Settings& s) {
                    // The three flags of this line are separate, and the pieces that are not given
                    // stay off.
                    EXPECT_TRUE(s.TripperControl);
                    EXPECT_FALSE(s.UnloadPointCheck);
                    EXPECT_FALSE(s.CropControlEnabled);
                } },
            { "unload point and crop control", 17, "0;1;1",
                [](const Settings& s) {
                    EXPECT_FALSE(s.TripperControl);
                    EXPECT_TRUE(s.UnloadPointCheck);
                    EXPECT_TRUE(s.CropControlEnabled);
                } },
            { "tcp link to the host", 18, "1",
                [](const Settings& s) {
                    EXPECT_TRUE(s.TcpControlEnabled);
                    // The host comes from section 16 of Full(), "plc-host". Without it the flag
                    // would be set but the window not requested.
                    EXPECT_TRUE(s.requests.loadWinSoc);
                } },
            { "tcp off", 18, "0", [](const Settings& s) { EXPECT_FALSE(s.TcpControlEnabled); } },
            { "second port number alone opens nothing", 19, "3",
                [](const Settings& s) {
                    // The port number is stored for later, but opening the port is requested by
                    // the protocol section alone.
                    EXPECT_EQ(s.Com2Port, 3);
                    EXPECT_FALSE(s.requests.openCom2);
                } },
            { "operations, last piece ignored", 20, "1;1",
                [](const Settings& s) {
                    EXPECT_TRUE(s.MenuRepairAndOn);
                    // As with the bell durations, the second 1 has no closing semicolon and is not
                    // taken.
                    EXPECT_FALSE(s.RepairExitBlocks);
                } },
            { "operations, two values", 20, "1;1;",
                [](const Settings& s) {
                    EXPECT_TRUE(s.MenuRepairAndOn);
                    EXPECT_TRUE(s.RepairExitBlocks);
                    EXPECT_FALSE(s.NoRouteLabelMenu);
                } },
            { "operations, third value", 20, "0;x;1;",
                [](const Settings& s) {
                    // Here an unreadable piece simply counts as off and the following piece is
                    // still read, unlike the numeric sections, where text ends the program.
                    EXPECT_FALSE(s.RepairExitBlocks);
                    EXPECT_TRUE(s.NoRouteLabelMenu);
                } },
            { "second port with protocol", 21, "BLM64;2;9600,n,8,1",
                [](const Settings& s) {
                    EXPECT_EQ(s.Com2Protocol, "BLM64");
                    EXPECT_EQ(s.Com2Port, 2);
                    // The port settings are everything after the second semicolon, and their
                    // commas are left as they stand.
                    EXPECT_EQ(s.Com2Settings, "9600,n,8,1");
                    EXPECT_TRUE(s.requests.openCom2);
                } },
            { "second port needs two semicolons", 21, "BLM64;2",
                [](const Settings& s) {
                    // One semicolon is too few, so neither the name nor the port of this line is
                    // taken and the port stays closed.
                    EXPECT_TRUE(s.Com2Protocol.isEmpty());
                    EXPECT_FALSE(s.requests.openCom2);
                } },
        });
}

TEST(ControlIni, TcpLinkNeedsAHost)
{
    Harness h;
    Sections sections = Full();
    // An empty host is a valid value, so the read succeeds and only the request for the link is
    // held back.
    sections[16].second = QString();
    sections[18].second = QStringLiteral("1");
    EXPECT_TRUE(h.Read(sections));
    EXPECT_TRUE(h.s.TcpControlEnabled);
    EXPECT_FALSE(h.s.requests.loadWinSoc);
}

TEST(ControlIni, AnAbsentOptionalSectionCostsTheNextOne)
{
    Harness h;
    Sections sections = Full();
    // After this, [ОПЕРАЦИИ] is at position 19 and [COM2-ПРОТОКОЛ2] at 20, which is why the two
    // values below use these positions.
    sections.erase(sections.begin() + 19);  // no [КОМПОРТ2]
    sections[19].second = QStringLiteral("1;1;");
    sections[20].second = QStringLiteral("BLM64;2;9600,n,8,1");
    EXPECT_TRUE(h.Read(sections));
    EXPECT_FALSE(h.s.MenuRepairAndOn);  // its value line was taken for a header
    // A header that does not match uses up one line only. [ОПЕРАЦИИ] fails as [КОМПОРТ2], "1;1;"
    // fails as [ОПЕРАЦИИ], and after these two lines the reader is level again and finds
    // [COM2-ПРОТОКОЛ2] with its value.
    EXPECT_EQ(h.s.Com2Port, 2);
    EXPECT_TRUE(h.s.requests.openCom2);
}

TEST(ControlIni, AnalogOutputWindowOnlyForItsSiteInWorkMode)
{
    // Both rounds use the right site, so the work mode alone decides whether the window loads.
    for (const auto& [mode, loaded] : { std::pair { "1", true }, std::pair { "0", false } }) {
        Harness h;
        // The project changes from the harness's "elev", so its own plan file is needed or the
        // read would end before any window loads.
        h.folder.WriteBytes(QStringLiteral("DATA/tavelunka.pln11"), "plan");
        Sections sections = Required();
        sections[0].second = QStringLiteral("tavelunka");
        sections[4].second = QLatin1String(mode);
        EXPECT_TRUE(h.Read(sections));
        EXPECT_EQ(h.station.fieldBus.icpCon.Loaded(), loaded) << mode;
    }
}

// What the reader leaves, as text, for comparing two reads of the same file;
// each station's own folder reads as "<station>".
QStringList Describe(const Harness& h)
{
    const Settings& s = h.s;
    // The messages and the number of program ends come first, so two refused reads are compared as
    // strictly as two accepted ones.
    QStringList out { h.dialogs.Texts().join('|'), QString::number(h.end.Calls()),
        s.ProjectName + '|' + s.ProjectBase + '|' + s.DefaultRouteCrop + '|' + s.TcpHostName + '|' + s.SplashTitle + '|'
            + s.SplashSiteName + '|' + s.MainWindowCaption + '|' + s.Com2Protocol + '|' + s.Com2Settings,
        QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
            .arg(s.StationNumber)
            .arg(s.RouteCount)
            .arg(s.ControllerComPort)
            .arg(s.StartBellDuration)
            .arg(s.MainTickMs)
            .arg(s.StopStepDelay)
            .arg(s.GateStep100ms)
            .arg(s.ControllerCount)
            .arg(s.PollMode),
        QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
            .arg(s.AnalogPollCount)
            .arg(s.MnemoControllerCount)
            .arg(s.Com2Port)
            .arg(int(s.TcpControlEnabled))
            .arg(int(s.RestartRouteOnFailure))
            .arg(int(s.NoRouteLabelMenu))
            .arg(h.station.tables.Routes.size())
            .arg(int(h.station.fieldBus.modbusAsc.Loaded())) };
    // The folder path is part of the project base and of some messages and differs between two
    // harnesses, so it is replaced before the texts are compared.
    return out.replaceInStrings(h.folder.Path(), QStringLiteral("<station>"));
}

// Holds ReadControlIniBytes to the result of the file reader without stating expected values, so a
// change to one entry point alone fails here.
TEST(ControlIni, BytesReadAsTheFile)
{
    Sections faulty = Full();
    // The fault sits in the seventh section, so the settings read before it are compared in a
    // half-finished state too.
    faulty[6].second = QStringLiteral("x");
    Sections allValues = Full();
    allValues[1].second = QStringLiteral("12;;wheat;1;0;1;1");
    allValues[15].second = QStringLiteral("1,2;3,4;");
    allValues[18].second = QStringLiteral("1");
    allValues[20].second = QStringLiteral("1;0;1;");
    allValues[21].second = QStringLiteral("MODBUS;2;9600,n,8,1");
    Sections shortFile = Full();
    // Ends the file after the host section, in the middle of the optional ones.
    shortFile.resize(17);
    const QStringList inputs[] = { ToLines(Full()), ToLines(Required()), ToLines(faulty), ToLines(allValues),
        ToLines(shortFile), {} };
    for (const QStringList& lines : inputs) {
        SCOPED_TRACE(lines.join('|').toStdString());
        Harness fromFile;
        const bool fileAccepted = fromFile.Read(lines);
        Harness fromBytes;
        // The bytes come from the file the first harness wrote, so both readers get the same
        // encoding and line ends.
        const QByteArray bytes = fromFile.folder.ReadBytes(QStringLiteral("control.ini"));
        EXPECT_EQ(ReadControlIniBytes(fromBytes.station, bytes), fileAccepted);
        EXPECT_EQ(Describe(fromBytes), Describe(fromFile));
    }
}

TEST(ControlIni, ANumberThatDoesNotFitItsFieldEndsTheProgramNamingItsSection)
{
    // A route count above 24 gets this message even when it would not fit the field, as 32768 and
    // 40000 show. Only counts below 0 name the section.
    const QString more24 = QStringLiteral("ОШИБКА В ФАЙЛЕ control.ini ! МАРШРУТОВ БОЛЬШЕ 24! РАБОТА НЕВОЗМОЖНА!");
    const QString bell = QStringLiteral("ОШИБКА В ФАЙЛЕ control.ini !ДЛИТЕЛЬНОСТЬ СТАРТОВ.ЗВОНКА?");
    const QString port = QStringLiteral("ОШИБКА В ФАЙЛЕ control.ini !НОМЕР COM-ПОРТА?");
    const QString mode = QStringLiteral("ОШИБКА В ФАЙЛЕ control.ini !РАБОЧИЙ_РЕЖИМ?");
    // Builds the usual message from the header text. The bell, port and mode sections use other
    // wordings and have their texts spelled out above.
    auto section = [](const char* header) {
        return QStringLiteral("ОШИБКА В ФАЙЛЕ control.ini !") + QString::fromUtf8(header) + QLatin1Char('?');
    };
    struct Case
    {
        int section;  // 0-based, in Full()
        QString value;
        QString message;
    };
    // Most values lie one step outside their field: 2147483648 for 32 bits, 32768 or -32769 for 16
    // bits, 256 for a byte. The element bell is checked after the division, so 3276800 ms fails as
    // 32768 tenths although the number itself fits 32 bits.
    const std::vector<Case> cases = {
        { 0, "elev;2147483648", section("[ЭЛЕВАТОР]") },
        { 1, "25", more24 },
        { 1, "32768", more24 },
        { 1, "40000;1;Пшеница", more24 },
        { 1, "-1", section("[МАРШРУТОВ]") },
        { 1, "-32769", section("[МАРШРУТОВ]") },
        { 2, "32768", port },
        { 2, "-40000", port },
        { 3, "2147483648", bell },
        { 3, "5000;3276800;", bell },  // 32768 tenths of a second
        { 3, "5000;2147483648;", bell },
        { 4, "40000;0", mode },
        { 4, "-32769", mode },
        { 6, "32768", section("[ИНТЕРВАЛ]") },
        { 7, "40000", section("[ДИСКРЕТНОСЬ_ПРИ_РАБОТЕ]") },
        { 8, "40000", section("[СОВМЕСТНАЯ_ПОДАЧА]") },
        { 8, "1;1;40000;", section("[СОВМЕСТНАЯ_ПОДАЧА]") },
        { 9, "256", section("[НОМЕР_КОНТРОЛЛЕРА_МНЕМОСХ]") },
        { 9, "5;-1", section("[НОМЕР_КОНТРОЛЛЕРА_МНЕМОСХ]") },
        { 11, "32768", section("[КОЛИЧЕСТВО_КОНТРОЛЛЕРОВ]") },
        { 13, "2147483648", section("[ПОДАЧА АВАРИЙНЫХ ЗВОНКОВ]") },
        { 14, "40000", section("[ЗАПРОСЫ СОСТОЯНИЙ]") },
        { 15, "1,256;", section("[АНАЛОГОВЫЕ КАНАЛЫ]") },
        { 15, "1,2;300,4;", section("[АНАЛОГОВЫЕ КАНАЛЫ]") },
        { 19, "70000", section("[КОМПОРТ2]") },
        { 21, "BLM64;70000;9600,n,8,1", section("[COM2-ПРОТОКОЛ2]") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString() + " in section " + std::to_string(c.section + 1));
        // A number that is too large must be refused, not cut to its low bits: 256 cut to a byte
        // would pass as controller 0.
        Harness h;
        Sections sections = Full();
        sections[size_t(c.section)].second = c.value;
        EXPECT_FALSE(h.Read(sections));
        EXPECT_EQ(h.dialogs.Texts(), QStringList { c.message });
        EXPECT_EQ(h.end.Calls(), 1);
        EXPECT_FALSE(h.station.fieldBus.modbusAsc.Loaded());
    }
}

TEST(ControlIni, NumbersAtTheEdgesOfTheirFieldsAreKept)
{
    // The counterpart of the refusals above, with the last values that still fit: 3276700 ms gives
    // 32767 tenths. The tick, the poll mode and the second port are limited instead of refused, so
    // even 99999999999 becomes a tick of 500.
    RunValueCases(Full(),
        {
            { "station", 0, "elev;2147483647", [](const Settings& s) { EXPECT_EQ(s.StationNumber, 2147483647); } },
            { "com port", 2, "32767", [](const Settings& s) { EXPECT_EQ(s.ControllerComPort, 32767); } },
            { "element bell", 3, "5000;3276700;", [](const Settings& s) { EXPECT_EQ(s.EquipBellTime100ms, 32767); } },
            { "demonstration with a negative mode", 4, "-32768",
                [](const Settings& s) {
                    EXPECT_EQ(s.WorkModeValue, -32768);
                    EXPECT_FALSE(s.WorkMode);
                } },
            { "tick far above 500", 5, "99999999999", [](const Settings& s) { EXPECT_EQ(s.MainTickMs, 500); } },
            { "panel controller", 9, "255", [](const Settings& s) { EXPECT_EQ(s.MnemoControllers[0], 255); } },
            { "panel controllers", 9, "5;255", [](const Settings& s) { EXPECT_EQ(s.MnemoControllers[1], 255); } },
            { "poll mode far below 1", 14, "-9999999999", [](const Settings& s) { EXPECT_EQ(s.PollMode, 1); } },
            { "second port not above 0", 19, "-70000", [](const Settings& s) { EXPECT_EQ(s.Com2Port, 0); } },
        });
}

TEST(ControlIni, RouteCountSizesTheRouteTable)
{
    // The route tables are used from entry 1, so 24 routes need 25 entries. A count of 0 leaves
    // the tables empty, without even entry 0.
    for (const auto& [count, entries] : { std::pair { "24", 25 }, std::pair { "0", 0 } }) {
        Harness h;
        Sections sections = Required();
        sections[1].second = QLatin1String(count);
        EXPECT_TRUE(h.Read(sections)) << count;
        EXPECT_EQ(h.station.tables.Routes.size(), size_t(entries)) << count;
        EXPECT_EQ(h.station.tables.RouteList1.size(), size_t(entries)) << count;
    }
}

TEST(ControlIni, MoreThanTwentyFourRoutesEndTheProgram)
{
    Harness h;
    Sections sections = Required();
    sections[1].second = QStringLiteral("25");
    EXPECT_FALSE(h.Read(sections));
    EXPECT_EQ(h.dialogs.Texts(), QStringList { "ОШИБКА В ФАЙЛЕ control.ini ! МАРШРУТОВ БОЛЬШЕ 24! РАБОТА НЕВОЗМОЖНА!" });
    EXPECT_TRUE(h.end.Ended());
    // The count is checked before the tables are sized, so a refused file leaves them as they
    // were.
    EXPECT_TRUE(h.station.tables.Routes.empty());
    EXPECT_EQ(h.station.settings.RouteCount, 0);  // the refused count is not kept
}

TEST(PreFile, LineSixteenGivesTheVariantCount)
{
    struct Case
    {
        const char* name;
        QString routes;
        int lines;  // lines before the count line
        QString countLine;
        qint16 expected;
        size_t cells;  // entries of the variant table
    };
    // The table has an extra row and an extra column for entry 0: 24 routes and 40 variants give
    // 25 * 41 = 1025 cells.
    const Case cases[] = {
        { "count on line 16", "24", 15, "40", 40, 25 * 41 },
        { "only 15 lines", "24", 14, "40", 8191, 0 },
        { "not numeric", "24", 15, "forty", 8191, 0 },
        { "too large for the count", "24", 15, "40000", 8191, 0 },
        { "negative", "24", 15, "-5", 8191, 0 },
    };
    for (const Case& c : cases) {
        Harness h;
        Sections sections = Required();
        sections[1].second = c.routes;
        // control.ini has to be read first, because it supplies the project's file path and the
        // route count that sizes the table.
        ASSERT_TRUE(h.Read(sections));
        QStringList lines;
        for (int k = 0; k < c.lines; ++k)
            lines << QString::number(k);
        lines << c.countLine;
        h.folder.WriteLines(QStringLiteral("DATA/elev.pre"), lines);
        ReadPreFile(h.station);
        // None of the bad counts is treated as a fault to stop on; they all end in the default.
        EXPECT_EQ(h.s.RouteVariantCount, c.expected) << c.name;
        EXPECT_EQ(h.station.tables.RouteVariants.size(), c.cells) << c.name;
        // the bytes entry starts afresh and comes to the same
        ReadPreFileBytes(h.station, h.folder.ReadBytes(QStringLiteral("DATA/elev.pre")));
        EXPECT_EQ(h.s.RouteVariantCount, c.expected) << c.name;
        EXPECT_EQ(h.station.tables.RouteVariants.size(), c.cells) << c.name;
    }
    Harness missing;
    // No .pre file was written here. The result is the same as for a file that is too short.
    ASSERT_TRUE(missing.Read(Required()));
    ReadPreFile(missing.station);
    EXPECT_EQ(missing.s.RouteVariantCount, 8191);
    EXPECT_TRUE(missing.station.tables.RouteVariants.empty());
}

// The site profile is matched from the name as stored (blanks cut), and each
// read replaces the one before, so a station never keeps a stale site.
TEST(ControlIni, MatchesTheSiteProfileFromTheProjectName)
{
    struct Case
    {
        const char* line;
        const char* project;
        // Two project names lead to the same site, and the match respects case: "Dorv2" is an
        // ordinary project while "dorv2" is not.
        SiteId site;
    } cases[] = {
        { "doridazuru;1", "doridazuru", SiteId::Melkatorn },
        { "  мелькаторн  ;2", "мелькаторн", SiteId::Melkatorn },
        { "dorv2", "dorv2", SiteId::Dorv2 },
        { "elev;3", "elev", SiteId::Other },
        { "Dorv2", "Dorv2", SiteId::Other },
    };
    // One harness serves all cases, unlike in the value tests, so a site kept from the previous
    // name would be noticed.
    Harness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const QString project = QString::fromUtf8(c.project);
        // Each name needs its own plan file, written under the trimmed name, because that is the
        // name the reader looks for.
        h.folder.WriteBytes(QStringLiteral("DATA/") + project + QStringLiteral(".pln11"), "plan");
        Sections sections = Required();
        sections[0].second = QString::fromUtf8(c.line);
        ASSERT_TRUE(h.Read(sections)) << h.dialogs.Texts().join('|').toStdString();
        EXPECT_EQ(h.s.ProjectName, project);
        EXPECT_EQ(h.s.Site.Id(), c.site);
        // The stored profile must equal a fresh match on the stored name, so the two settings
        // cannot drift apart during a read.
        EXPECT_EQ(h.s.Site, MatchSiteProfile(h.s.ProjectName));
    }
}

}  // namespace
}  // namespace granary
