/*
 * Reads control.ini into the station's settings, then binds and loads the field bus windows that
 * depend on them; it also reads the route variant count from the project's `.pre` file. The ini
 * text is one forward pass over header and value lines, so the sections have to be read in the
 * order in which the file holds them. A section that fails shows a message, asks for the program's
 * end and stops the pass, and the windows are then not loaded. Settings stored before the failure
 * stay as they were set.
 */
#include "startup/control_ini.h"

#include "model/routes.h"
#include "commands/start_signal.h"
#include "exchange/weight_display.h"
#include "fieldbus/field_bus_images.h"
#include "startup/station.h"
#include "startup/serial_instruments.h"
#include "util/atomic_file.h"
#include "util/text_lines.h"
#include "util/dialog_service.h"
#include "util/file_lookup.h"
#include "util/program_end.h"
#include "util/text_trim.h"
#include "util/vb.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

namespace granary {

namespace {

const QString CommonError = QStringLiteral("ОШИБКА В ФАЙЛЕ control.ini ! РАБОТА НЕВОЗМОЖНА!");

QString SectionError(const QString& header)
{
    return QStringLiteral("ОШИБКА В ФАЙЛЕ control.ini !") + header + QLatin1Char('?');
}

// A value line split at ';'; pieces are numbered from 1 and not trimmed.
class ValueLine
{
public:
    explicit ValueLine(const QString& line)
        : pieces_(line.split(QLatin1Char(';')))
    {
    }

    // An empty line has no semicolons but still one empty piece. "1;2;" has two semicolons and
    // three pieces, the last one empty; many sections decide by this count which values they read.
    qsizetype Semicolons() const { return pieces_.size() - 1; }
    // A number outside the line gives an empty string, so a section may ask for a piece that a
    // short line does not have.
    QString Piece(qsizetype k) const { return k >= 1 && k <= pieces_.size() ? pieces_.at(k - 1) : QString(); }

private:
    QStringList pieces_;
};

// A piece that reads as a number, blanks around allowed.
std::optional<double> Numeric(const QString& piece)
{
    return ParseNumber(piece);
}

// "Set true": the piece is numeric and above 0.
bool SetTrue(const QString& piece)
{
    const std::optional<double> v = Numeric(piece);
    return v && *v > 0;
}

// A number that does not fit its field: false, the field as it was. The
// caller fails its section, since a station configured with a value it cannot
// hold would run with another one without a word.
template <typename T> [[nodiscard]] bool Fits(std::optional<T> value, T& target)
{
    if (!value)
        return false;
    target = *value;
    return true;
}

// Looks the file up without regard to case and, when it is there, puts the name as found into
// `path`. On failure `path` keeps the configured name, which the caller can then show in its
// message. A folder of that name does not count.
bool FileExists(QString& path)
{
    const QString found = FindFileCaseInsensitive(path);
    if (!QFileInfo(found).isFile())
        return false;
    path = found;
    return true;
}

// Walks the file once and writes straight into the station's settings. Each section method
// consumes its own lines from the shared `lines_`, so one that reads a line too many or too few
// shifts every section after it.
class ControlIniReader
{
public:
    ControlIniReader(Station& station, TextLines lines)
        : station_(station)
        , s_(station.settings)
        , lines_(std::move(lines))
    {
    }

    bool Run()
    {
        // The chain stops at the first section that returns false. Besides the file's order it
        // keeps dependencies: AlarmBells needs the sound path set by Project, TcpControl the name
        // read by HostName, and Com2Protocol may replace the port read by ComPort2.
        return Project() && Routes() && ComPort() && StartBell() && WorkModeSection() && CycleLength() && Interval()
            && GateStep() && JointFeed() && MnemoControllers() && Bell() && Controllers() && Splash() && AlarmBells()
            && PollRequests() && AnalogChannels() && HostName() && Trippers() && TcpControl() && ComPort2()
            && Operations() && Com2Protocol();
    }

private:
    // Returns false in every case, so a section can report and leave in one statement.
    bool Fail(const QString& text)
    {
        station_.dialogs.MsgBox(text, DialogButtons::Ok);
        station_.programEnd.End(1);
        return false;
    }

    // A header line matches when the text before "//" equals the header exactly.
    bool ReadHeader(const QString& header)
    {
        const QString line = lines_.Read();
        // Without "//" indexOf gives -1, and left(-1) returns the whole line. Nothing is trimmed:
        // "[ИНТЕРВАЛ]//100" matches, while a blank between the bracket and the slashes makes the
        // header different.
        return line.left(line.indexOf(QLatin1String("//"))) == header;
    }

    // A section that may end the file: true when the file ended before its
    // header or right after it, so its defaults stand.
    bool EndsBefore() const { return lines_.AtEnd(); }

    // A required section: a header that does not match shows `error`; the
    // line after it goes to `body`.
    template <typename Body> bool Section(const QString& header, const QString& error, Body body)
    {
        if (!ReadHeader(header))
            return Fail(error);
        return body(lines_.Read());
    }

    // A required section whose whole value line must be numeric.
    template <typename Apply> bool NumberSection(const QString& header, const QString& error, Apply apply)
    {
        return Section(header, error, [&](const QString& line) {
            const std::optional<double> v = Numeric(line);
            // A number that `apply` refuses is reported with the same message as text that is no
            // number, so `apply` returns false without calling Fail itself.
            if (!v || !apply(*v))
                return Fail(error);
            return true;
        });
    }
    template <typename Apply> bool NumberSection(const QString& header, Apply apply)
    {
        return NumberSection(header, SectionError(header), apply);
    }

    // Sections from [ЗАПРОСЫ СОСТОЯНИЙ] on may end the file, before their
    // header or right after it; a header that is there must match.
    template <typename Body> bool TailSection(const QString& header, Body body)
    {
        // The end of the file is tested before each read, because ReadHeader consumes a line
        // whether or not it matches.
        if (EndsBefore())
            return true;
        if (!ReadHeader(header))
            return Fail(SectionError(header));
        if (EndsBefore())
            return true;
        return body(lines_.Read());
    }

    // The last three sections are optional: a header that does not match is
    // consumed and the section skipped, so an absent section costs the next
    // one its header line.
    template <typename Body> bool SkippableSection(const QString& header, Body body)
    {
        if (EndsBefore() || !ReadHeader(header))
            return true;
        return body(lines_.Read());
    }

    // The value line is "name" or "name;number": "Abc;3" gives project Abc and station 3. A second
    // piece that is not numeric leaves the station number at 0, while a number too large for the
    // field fails the section.
    bool Project()
    {
        return Section(QStringLiteral("[ЭЛЕВАТОР]"), CommonError, [&](const QString& line) {
            s_.StationNumber = 0;
            QString name = line;
            const ValueLine v(line);
            if (v.Semicolons() > 0) {
                name = v.Piece(1);
                if (const std::optional<double> n = Numeric(v.Piece(2)); n && !Fits(CLng(*n), s_.StationNumber))
                    return Fail(SectionError(QStringLiteral("[ЭЛЕВАТОР]")));
            }
            name = Trim(name);
            // The name becomes part of every project file's path.
            if (!name.isEmpty() && !IsSafeFileName(name))
                return Fail(CommonError);
            s_.ProjectName = name;
            // The profile is matched here, once the name is trimmed and checked;
            // LoadFieldBusWindows and the site hooks ask it which site this is.
            s_.Site = MatchSiteProfile(name);
            s_.ProjectBase = s_.DataPath + name;
            s_.AlarmSoundFile = s_.DataPath + QStringLiteral("тревога.wav");
            // The lookup works on a copy, since FileExists rewrites its argument; `ProjectBase`
            // keeps the spelling from the ini file.
            QString plan = s_.ProjectBase + QStringLiteral(".pln11");
            if (!FileExists(plan))
                return Fail(QStringLiteral("ОТСУТСТВУЕТ ФАЙЛ") + s_.ProjectBase + QStringLiteral(" РАБОТА НЕВОЗМОЖНА!"));
            return true;
        });
    }

    bool Routes()
    {
        return Section(QStringLiteral("[МАРШРУТОВ]"), CommonError, [&](const QString& line) {
            const ValueLine v(line);
            const std::optional<double> count = Numeric(v.Piece(1));
            if (!count)
                return Fail(CommonError);
            if (v.Semicolons() >= 2)
                s_.DefaultRouteCrop = v.Piece(3);
            // Pieces 4 to 7 are flags, each read only when the line reaches it.
            bool Settings::*const flags[] = { &Settings::ShowRoutePoints, &Settings::RouteEditEnabled,
                &Settings::RoutePropsOnRebuild, &Settings::RestartRouteOnFailure };
            // Flag k is piece k + 4 and needs k + 3 semicolons. In "10;;x;1;0" there are four, so
            // the first flag reads 1 and becomes true, the second reads 0, and the last two are
            // out of reach and become false.
            for (qsizetype k = 0; k < qsizetype(std::size(flags)); ++k)
                s_.*flags[k] = v.Semicolons() >= k + 3 && SetTrue(v.Piece(k + 4));
            // The run state, the toolbar and the shared route records hold 24
            // routes: a larger count would overrun them all. A refused count
            // is not kept, so nothing reads routes the tables do not hold.
            const std::optional<qint16> routes = CInt(*count);
            // When the count does not fit 16 bits, its sign picks the message: 40000 is reported
            // as more than 24 routes, while -40000 falls through to the section error below, as -1
            // does.
            if (routes ? *routes > MaxRouteCount : *count > 0)
                return Fail(QStringLiteral("ОШИБКА В ФАЙЛЕ control.ini ! МАРШРУТОВ БОЛЬШЕ 24! РАБОТА НЕВОЗМОЖНА!"));
            if (!routes || *routes < 0)
                return Fail(SectionError(QStringLiteral("[МАРШРУТОВ]")));
            s_.RouteCount = *routes;
            // A count of 0 is accepted, but no route arrays are allocated for it.
            if (s_.RouteCount != 0)
                AllocRouteArrays(station_.tables, s_.RouteCount, s_);
            return true;
        });
    }

    bool ComPort()
    {
        return NumberSection(QStringLiteral("[КОМПОРТ]"), QStringLiteral("ОШИБКА В ФАЙЛЕ control.ini !НОМЕР COM-ПОРТА?"),
            [&](double v) { return Fits(CInt(v), s_.ControllerComPort); });
    }

    bool StartBell()
    {
        const QString error = QStringLiteral("ОШИБКА В ФАЙЛЕ control.ini !ДЛИТЕЛЬНОСТЬ СТАРТОВ.ЗВОНКА?");
        return Section(QStringLiteral("[ЗВОНОК_ПУСКОВОЙ]"), error, [&](const QString& line) {
            // An empty value line is valid and leaves all the bell settings as they were,
            // including the 100 ms time below.
            if (line.isEmpty())
                return true;
            const ValueLine v(line);
            const std::optional<double> duration = Numeric(v.Piece(1));
            if (!duration)
                return Fail(error);
            if (!Fits(CLng(*duration), s_.StartBellDuration))
                return Fail(error);
            // The default of 50 steps of 100 ms is five seconds. It stands when the second piece
            // is absent or not numeric.
            s_.EquipBellTime100ms = 50;
            // The second piece counts only when a semicolon closes it: "10;3000" keeps 50, and
            // "10;3000;" stores 3000 / 100 = 30.
            if (v.Semicolons() >= 2) {
                if (const std::optional<double> ms = Numeric(v.Piece(2))) {
                    const std::optional<qint32> whole = CLng(*ms);
                    if (!whole || !Fits(CInt(*whole / 100.0), s_.EquipBellTime100ms))
                        return Fail(error);
                }
            }
            // Only a positive third piece with its closing semicolon changes the flag; otherwise
            // it is left alone, not cleared. LoadModbusRtu may still raise it later.
            if (v.Semicolons() >= 3 && SetTrue(v.Piece(3)))
                s_.StartBellEnabled = true;
            return true;
        });
    }

    bool WorkModeSection()
    {
        const QString error = QStringLiteral("ОШИБКА В ФАЙЛЕ control.ini !РАБОЧИЙ_РЕЖИМ?");
        return Section(QStringLiteral("[РАБОЧИЙ_РЕЖИМ]"), error, [&](const QString& line) {
            const ValueLine v(line);
            s_.LineLampsOn = false;
            const std::optional<double> mode = Numeric(v.Piece(1));
            if (!mode)
                return Fail(error);
            if (!Fits(CInt(*mode), s_.WorkModeValue))
                return Fail(error);
            // The number itself is kept beside the flag; 0 or less means demonstration.
            s_.WorkMode = s_.WorkModeValue > 0;
            if (v.Semicolons() > 0)
                s_.LineLampsOn = SetTrue(v.Piece(2));
            return true;
        });
    }

    bool CycleLength()
    {
        // The value is limited before the conversion, so a number out of range is corrected
        // instead of failing the section: 50 becomes 100 and 900 becomes 500. Only text that is no
        // number fails.
        return NumberSection(QStringLiteral("[ДЛИТЕЛЬНОСТЬ_ЦИКЛА]"),
            [&](double v) { return Fits(CLng(qBound(100.0, v, 500.0)), s_.MainTickMs); });
    }

    bool Interval()
    {
        return NumberSection(QStringLiteral("[ИНТЕРВАЛ]"), [&](double v) { return Fits(CInt(v), s_.StopStepDelay); });
    }

    // Does not go through Section, because two different headers are accepted at this place in the
    // file.
    bool GateStep()
    {
        const QString line = lines_.Read();
        const QString header = line.left(line.indexOf(QLatin1String("//")));
        if (header == QStringLiteral("[ЦВЕТ_ЛИНИЙ]")) {
            // The value line still has to be consumed, or the next section would take it for its
            // header.
            lines_.Read();  // the line colour is not used
            s_.GateStep100ms = 5;
            return true;
        }
        if (header != QStringLiteral("[ДИСКРЕТНОСЬ_ПРИ_РАБОТЕ_ЗАДВИЖКАМИ_100МС]"))
            return Fail(QStringLiteral("ОШИБКА В ФАЙЛЕ control.ini !ДИСКРЕТНОСЬ_ПРИ_РАБОТЕ]?"));
        const std::optional<double> v = Numeric(lines_.Read());
        if (!v || !Fits(CInt(*v), s_.GateStep100ms))
            return Fail(SectionError(QStringLiteral("[ДИСКРЕТНОСЬ_ПРИ_РАБОТЕ]")));
        return true;
    }

    bool JointFeed()
    {
        const QString error = SectionError(QStringLiteral("[СОВМЕСТНАЯ_ПОДАЧА]"));
        return Section(QStringLiteral("[СОВМЕСТНАЯ_ПОДАЧА_В_ОДИН_СИЛОС]"), error, [&](const QString& line) {
            const ValueLine v(line);
            // The three values are zeroed first, so those the line does not reach end up as 0.
            s_.JointFeedCreate = 0;
            s_.JointFeedMark = 0;
            s_.JointFeedVariant = 0;
            qint16* targets[] = { &s_.JointFeedCreate, &s_.JointFeedMark, &s_.JointFeedVariant };
            for (int k = 1; k <= 3; ++k) {
                // Value k is read only when the line holds at least k semicolons
                // (the first always).
                if (k > 1 && v.Semicolons() < k)
                    break;
                const std::optional<double> n = Numeric(v.Piece(k));
                if (!n || !Fits(CInt(*n), *targets[k - 1]))
                    return Fail(error);
            }
            return true;
        });
    }

    bool MnemoControllers()
    {
        const QString header = QStringLiteral("[НОМЕР_КОНТРОЛЛЕРА_МНЕМОСХ]");
        const QString error = SectionError(header);
        return Section(header, error, [&](const QString& line) {
            const ValueLine v(line);
            auto& table = s_.MnemoControllers;
            // A line without semicolons is a single controller number, and 0 means none. Text that
            // is not numeric leaves table and count unchanged and is not an error.
            if (v.Semicolons() == 0) {
                if (const std::optional<double> n = Numeric(line)) {
                    if (!Fits(CByte(*n), table[0]))
                        return Fail(error);
                    s_.MnemoControllerCount = table[0] != 0 ? 1 : 0;
                }
                return true;
            }
            // The table holds 8 panel controllers; further pieces are dropped so
            // that nothing reads past it.
            const qsizetype pieces = v.Semicolons() + 1;
            const qsizetype kept = qMin<qsizetype>(pieces, qsizetype(table.size()));
            for (qsizetype k = 0; k < kept; ++k) {
                // Val gives a plain number rather than an optional, so here only a value that does
                // not fit a byte can fail the section.
                if (!Fits(CByte(Val(v.Piece(k + 1))), table[size_t(k)]))
                    return Fail(error);
            }
            // Holds the pieces stored, not those written: "3;5;7" gives 3, and a line of ten
            // pieces gives 8.
            s_.MnemoControllerCount = quint8(kept);
            return true;
        });
    }

    bool Bell()
    {
        return NumberSection(QStringLiteral("[НАЛИЧИЕ_ЗВОНКА]"), [&](double v) {
            // 1 means the bell is present, 2 that it is present and used at start; any other value
            // above 0 counts as present only.
            s_.BellPresent = v > 0;
            s_.BellAtStart = v == 2;
            return true;
        });
    }

    bool Controllers()
    {
        return NumberSection(
            QStringLiteral("[КОЛИЧЕСТВО_КОНТРОЛЛЕРОВ]"), [&](double v) { return Fits(CInt(v), s_.ControllerCount); });
    }

    bool Splash()
    {
        const QString header = QStringLiteral("[НАДПИСЬ_НА_ЗАСТАВКЕ]");
        return Section(header, SectionError(header), [&](const QString& line) {
            const ValueLine v(line);
            const QString caption = QStringLiteral("УПРАВЛЕНИЕ");
            // The number of semicolons picks the layout. With none the whole line is the title and
            // the site name becomes a blank; with one or more the pieces are title, site name and
            // caption, where a third semicolon may close the caption. An empty line, or one with
            // more than three semicolons, changes nothing and is no error.
            switch (v.Semicolons()) {
            case 0:
                if (!line.isEmpty()) {
                    s_.SplashTitle = line;
                    s_.SplashSiteName = QStringLiteral(" ");
                    s_.MainWindowCaption = caption;
                }
                break;
            case 1:
                s_.SplashTitle = v.Piece(1);
                s_.SplashSiteName = v.Piece(2);
                s_.MainWindowCaption = caption;
                break;
            case 2:
            case 3:
                s_.SplashTitle = v.Piece(1);
                s_.SplashSiteName = v.Piece(2);
                s_.MainWindowCaption = v.Piece(3);
                break;
            default:
                break;
            }
            return true;
        });
    }

    bool AlarmBells()
    {
        const bool read = NumberSection(QStringLiteral("[ПОДАЧА АВАРИЙНЫХ ЗВОНКОВ]"), [&](double v) {
            // The number goes into a local first, so a value that does not fit leaves all three
            // flags untouched. A value of 5 is 1 + 4: alarm outputs and code selection on, sound
            // off.
            qint32 bits = 0;
            if (!Fits(CLng(v), bits))
                return false;
            s_.AlarmBellOutputs = (bits & 1) != 0;
            s_.AlarmSoundOn = (bits & 2) != 0;
            s_.BellCodeSelect = (bits & 4) != 0;
            return true;
        });
        // NumberSection has already shown its message, so a second Fail would report the same
        // error twice.
        if (!read)
            return false;
        // The sound file is required only when its bit is set. On success the path is replaced by
        // the name found on disk.
        if (s_.AlarmSoundOn && !FileExists(s_.AlarmSoundFile))
            return Fail(QStringLiteral("ОТСУТСТВУЕТ ФАЙЛ ") + s_.AlarmSoundFile);
        return true;
    }

    bool PollRequests()
    {
        const QString header = QStringLiteral("[ЗАПРОСЫ СОСТОЯНИЙ]");
        // Set before the section is tried, because TailSection returns without calling the body
        // when the file ends early.
        s_.PollMode = 1;
        return TailSection(header, [&](const QString& line) {
            const ValueLine v(line);
            const std::optional<double> mode = Numeric(v.Piece(1));
            if (!mode)
                return Fail(SectionError(header));
            // Values below 1, negative ones included, are raised to 1 instead of failing; only a
            // number too large for the field is an error.
            if (*mode < 1)
                s_.PollMode = 1;
            else if (!Fits(CInt(*mode), s_.PollMode))
                return Fail(SectionError(header));
            return true;
        });
    }

    bool AnalogChannels()
    {
        const QString header = QStringLiteral("[АНАЛОГОВЫЕ КАНАЛЫ]");
        return TailSection(header, [&](const QString& line) {
            const ValueLine v(line);
            const qsizetype n = v.Semicolons();
            // The settings hold up to 31 pairs. A line with no closed pair or with more than 31 is
            // passed over without an error, and the count stays as it was.
            if (n < 1 || n > 31)
                return true;
            // Every pair is closed by ';': "1,2;3,4;" holds two pairs.
            for (qsizetype k = 0; k < n; ++k) {
                const QString piece = v.Piece(k + 1);
                const qsizetype comma = piece.indexOf(QLatin1Char(','));
                // A piece without a comma is taken whole as the first number, and the second is
                // then read from an empty string.
                const QString first = comma < 0 ? piece : piece.left(comma);
                const QString second = comma < 0 ? QString() : piece.mid(comma + 1);
                AnalogPollPair& pair = s_.AnalogPollPairs[size_t(k)];
                if (!Fits(CByte(Val(first)), pair.first) || !Fits(CByte(Val(second)), pair.second))
                    return Fail(SectionError(header));
            }
            // Stored only after every pair has fitted, so a failing line never leaves a count for
            // half-read pairs.
            s_.AnalogPollCount = qint16(n);
            return true;
        });
    }

    // Unlike the other tail sections, the value line is taken even under a
    // header that does not match.
    bool HostName()
    {
        const QString header = QStringLiteral("[ИМЯ КОМПЬЮТЕРА]");
        if (EndsBefore())
            return true;
        const bool matches = ReadHeader(header);
        if (matches && EndsBefore())
            return true;
        s_.TcpHostName = lines_.Read();
        return matches || Fail(SectionError(header));
    }

    bool Trippers()
    {
        return TailSection(QStringLiteral("[КОНТРОЛЬ_СБРАСЫВАЮЩИХ_ТЕЛЕЖЕК]"), [&](const QString& line) {
            const ValueLine v(line);
            // A single value sets the tripper control and switches the unload point check off. In
            // the longer form the last piece needs no closing semicolon: "1;0;1" turns tripper
            // control on, the point check off and crop control on.
            if (v.Semicolons() == 0) {
                s_.TripperControl = Val(line) > 0;
                s_.UnloadPointCheck = false;
                return true;
            }
            s_.TripperControl = Val(v.Piece(1)) > 0;
            s_.UnloadPointCheck = Val(v.Piece(2)) > 0;
            // Without a third piece the crop control keeps its earlier value; it is not cleared.
            if (v.Semicolons() >= 2)
                s_.CropControlEnabled = Val(v.Piece(3)) > 0;
            return true;
        });
    }

    bool TcpControl()
    {
        return TailSection(QStringLiteral("[УПРАВЛЕНИЕ-КОНТРОЛЬ ПО TCP]"), [&](const QString& line) {
            if (SetTrue(line)) {
                s_.TcpControlEnabled = true;
                // HostName has run by now. Without a host name the control flag is still set, but
                // this request is not made.
                if (!s_.TcpHostName.isEmpty())
                    s_.requests.loadWinSoc = true;
            }
            return true;
        });
    }

    bool ComPort2()
    {
        const QString header = QStringLiteral("[КОМПОРТ2]");
        return SkippableSection(header, [&](const QString& line) {
            // Zero, a negative number or text leaves the port as it was; only a positive number
            // too large for the field is an error.
            if (const std::optional<double> v = Numeric(line); v && *v > 0 && !Fits(CInt(*v), s_.Com2Port))
                return Fail(SectionError(header));
            return true;
        });
    }

    bool Operations()
    {
        return SkippableSection(QStringLiteral("[ОПЕРАЦИИ]"), [&](const QString& line) {
            const ValueLine v(line);
            s_.MenuRepairAndOn = false;
            s_.RepairExitBlocks = false;
            double values[3] = { 0, 0, 0 };
            // Up to three semicolons each close a value: "1;0;1;" gives 1, 0 and 1, while "1;0"
            // gives only the first. A line with none is one value as a whole, and with more than
            // three the first three pieces are used. Values that are not reached stay 0.
            const qsizetype n = v.Semicolons();
            if (n == 0) {
                values[0] = Numeric(line).value_or(0);
            } else if (n <= 3) {
                // the text after the last ';' is not a value
                for (qsizetype k = 0; k < n; ++k)
                    values[k] = Numeric(v.Piece(k + 1)).value_or(0);
            } else {
                for (int k = 0; k < 3; ++k)
                    values[k] = Val(v.Piece(k + 1));
            }
            // Rounding comes before the comparison, and a half goes to the even neighbour: 0.5
            // rounds to 0 and counts as off, 0.6 rounds to 1 and counts as on.
            auto above0 = [](double d) { return RoundHalfEven(d) > 0; };
            s_.MenuRepairAndOn = above0(values[0]);
            s_.RepairExitBlocks = above0(values[1]);
            // Unlike the two flags above, this one is only raised; a 0 does not clear it.
            if (above0(values[2]))
                s_.NoRouteLabelMenu = true;
            return true;
        });
    }

    bool Com2Protocol()
    {
        const QString header = QStringLiteral("[COM2-ПРОТОКОЛ2]");
        return SkippableSection(header, [&](const QString& line) {
            const ValueLine v(line);
            if (v.Semicolons() < 2)
                return true;
            s_.Com2Protocol = v.Piece(1);
            // A numeric port replaces the one from [КОМПОРТ2]; otherwise that one stays in force.
            if (const std::optional<double> port = Numeric(v.Piece(2)); port && !Fits(CInt(*port), s_.Com2Port))
                return Fail(SectionError(header));
            s_.Com2Settings = v.Piece(3);
            // Tests the port in force, whichever section set it, so the request depends on the
            // settings and not on this line alone.
            if (s_.Com2Port > 0)
                s_.requests.openCom2 = true;
            return true;
        });
    }

    Station& station_;
    Settings& s_;
    TextLines lines_;
};

// The Modbus RTU master works on the command layer's queue, the register
// images and the network indication; its start-signal keys go to the start
// signal's own parser, and a valid coil there also drives the bells as
// several (the coil is a bell of its own).
void LoadModbusRtu(Station& station)
{
    StationRuntime& rt = station.runtime;
    frmModBusRTU& rtu = station.fieldBus.modBusRTU;
    Settings& settings = station.settings;
    // Bind comes before Load so that the master has its wiring when it starts. The work mode is
    // handed over as a function that reads the settings at each call, not as a copied flag; the
    // settings therefore have to outlive the master.
    rtu.Bind(ModbusRtuWiring { station.ProgramFolder(), [&settings] { return settings.WorkMode; },
        &rt.commands.ModbusRtu, &station.tables.Images, &rt.busImages, &rt.fieldBus, &rt.modbus,
        &station.link.RxWatchdog, &station.link.Indicators });
    rtu.Load();
    const std::optional<ModbusStartPhaseKeys>& keys = rtu.StartPhaseKeys();
    // The keys are used only when the master reports itself loaded and its start-signal keys were
    // present.
    if (!rtu.Loaded() || !keys)
        return;
    ConfigureStartSignalModbus(rt.startSignal, keys->Contr, keys->Register, keys->Mask);
    // The parser's own result decides, not the mere presence of keys: when it refuses them, the
    // bell settings stay as control.ini left them.
    if (rt.startSignal.StartSignalModbus) {
        station.tables.Bells.MultiBell = true;
        settings.StartBellEnabled = true;
    }
}

// The weighing terminals write the weight tables the scan reads. The weigher
// poller is wired to the weigher tables and its server table, but nothing
// loads it.
void BindWeighingWindows(Station& station)
{
    FieldBusWindows& windows = station.fieldBus;
    FieldBusImages& images = station.runtime.busImages;
    windows.aswik.Bind(AswikWiring { station.ProgramFolder(), station.settings.ProjectName, &images });
    windows.m2000.Bind(M2000Wiring { station.ProgramFolder(), &station.tables.Images });
    ScaleWeightTable& scales = station.links.Scales;
    InProcessWeigherServer& server = windows.weigherServer;
    // Passed as a function, so the weigher, not this wiring, decides when the server is created.
    windows.oleWgt.Bind(OleWeigherWiring { station.ProgramFolder(), &station.dialogs,
        [&server] { return server.Create(); }, &scales.ScaleWeights, &scales.ScaleStatusHigh,
        &scales.ScaleStatusLow });
}

// Runs after control.ini has been read in full, since the wiring and the conditions below use the
// project name, the site profile and the work mode. The weighing windows are bound first, because
// m2000 and aswik are loaded further down.
void LoadFieldBusWindows(Station& station)
{
    BindWeighingWindows(station);
    FieldBusWindows& windows = station.fieldBus;
    const Settings& s = station.settings;
    BindSerialInstruments(station);
    windows.modbusAsc.Load();
    // Only leaves a request in the settings; the window itself is not loaded here.
    station.settings.requests.loadWinSoc3 = true;
    LoadModbusRtu(station);
    windows.danfuss.Load();
    windows.m2000.Load();
    windows.dcon.Load();
    // Needs both a site with this link and work mode, so a demonstration run does not load it.
    if (s.Site.HasIcpConLink() && s.WorkMode)
        windows.icpCon.Load();
    windows.aswik.Load();
}

}  // namespace

bool ReadControlIni(Station& station)
{
    const QString path = FindFileCaseInsensitive(station.ProgramFolder() + QStringLiteral("/control.ini"));
    QFile file(path);
    // A missing file and one that cannot be opened are treated alike: the same message, a request
    // to end the program, and false.
    if (!QFileInfo(path).isFile() || !OpenPlainFile(file)) {
        station.dialogs.MsgBox(QStringLiteral("ОТСУТСТВУЕТ ФАЙЛ CONTROL.INI! РАБОТА НЕВОЗМОЖНА!"), DialogButtons::Ok);
        station.programEnd.End(1);
        return false;
    }
    return ReadControlIniBytes(station, file.readAll());
}

bool ReadControlIniBytes(Station& station, const QByteArray& bytes)
{
    // Requested before the parse, so it stands even when a section fails.
    station.settings.requests.createRs232Rx = true;
    // The windows below rely on complete settings, so a failed read returns before any of them is
    // bound or loaded.
    if (!ControlIniReader(station, TextLines(bytes)).Run())
        return false;
    LoadFieldBusWindows(station);
    return true;
}

void ReadPreFile(Station& station)
{
    Settings& s = station.settings;
    // Set here as well as in ReadPreFileBytes, because the returns below can leave before that
    // function is called. Without a usable file the count is 8191 and the table is empty.
    s.RouteVariantCount = 8191;
    station.tables.RouteVariants.clear();
    if (s.ProjectBase.isEmpty())  // no project: nothing to look for, and never a relative path
        return;
    // The lookup replaces `path` with the name found on disk, and that name is the one opened.
    QString path = s.ProjectBase + QStringLiteral(".pre");
    if (!FileExists(path))
        return;
    QFile file(path);
    if (!OpenPlainFile(file))
        return;
    ReadPreFileBytes(station, file.readAll());
}

void ReadPreFileBytes(Station& station, const QByteArray& bytes)
{
    Settings& s = station.settings;
    s.RouteVariantCount = 8191;
    station.tables.RouteVariants.clear();
    TextLines lines(bytes);
    // The first fifteen lines are passed over unread; the count stands on the sixteenth. A file
    // that ends sooner keeps the defaults set above.
    for (int k = 1; k <= 15; ++k) {
        if (lines.AtEnd())
            return;
        lines.Read();
    }
    if (lines.AtEnd())
        return;
    const std::optional<double> count = Numeric(lines.Read());
    if (!count)
        return;
    const std::optional<qint16> variants = CInt(*count);
    // A negative count is outside the format: treated as no count at all.
    if (!variants || *variants < 0)
        return;
    // One more is added to routes and to variants, which leaves room for index 0 in both: 10
    // routes and 100 variants give 11 * 101 = 1111 cells.
    const qint64 routes = qint64(qMax<qint16>(s.RouteCount, 0)) + 1;
    const qint64 cells = routes * (qint64(*variants) + 1);
    // The count is stored before the size check, so it can be set while the table is empty; it
    // does not by itself prove that the table exists.
    s.RouteVariantCount = *variants;
    // Every route of the largest route table with every variant the count can
    // name; a larger table is not created, as when the memory ran out.
    if (cells > qint64(MaxRouteCount + 1) * 32768)
        return;
    station.tables.RouteVariants.assign(size_t(cells), RouteListRecord {});
}

}  // namespace granary
