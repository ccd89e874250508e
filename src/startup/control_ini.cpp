#include "startup/control_ini.h"

#include "model/routes.h"
#include "startup/station.h"
#include "util/text_lines.h"
#include "util/dialog_service.h"
#include "util/file_lookup.h"
#include "util/program_end.h"
#include "util/text_trim.h"
#include "util/vb.h"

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

    qsizetype Semicolons() const { return pieces_.size() - 1; }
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

// A number too large for its target leaves the target as it was.
template <typename T> void Store(std::optional<T> value, T& target)
{
    if (value)
        target = *value;
}

bool FileExists(QString& path)
{
    const QString found = FindFileCaseInsensitive(path);
    if (!QFileInfo(found).isFile())
        return false;
    path = found;
    return true;
}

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
        return Project() && Routes() && ComPort() && StartBell() && WorkModeSection() && CycleLength() && Interval()
            && GateStep() && JointFeed() && MnemoControllers() && Bell() && Controllers() && Splash() && AlarmBells()
            && PollRequests() && AnalogChannels() && HostName() && Trippers() && TcpControl()
            && (ComPort2(), Operations(), Com2Protocol(), true);
    }

private:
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
        return line.left(line.indexOf(QLatin1String("//"))) == header;
    }

    // A section that may end the file: true when the file ended before its
    // header or right after it, so its defaults stand.
    bool EndsBefore() const { return lines_.AtEnd(); }

    bool Project()
    {
        if (!ReadHeader(QStringLiteral("[ЭЛЕВАТОР]")))
            return Fail(CommonError);
        const QString line = lines_.Read();
        s_.StationNumber = 0;
        QString name = line;
        const ValueLine v(line);
        if (v.Semicolons() > 0) {
            name = v.Piece(1);
            if (const std::optional<double> n = Numeric(v.Piece(2)))
                Store(CLng(*n), s_.StationNumber);
        }
        name = Trim(name);
        // The name becomes part of every project file's path.
        if (!name.isEmpty() && !IsSafeFileName(name))
            return Fail(CommonError);
        s_.ProjectName = name;
        s_.Site = MatchSiteProfile(name);
        s_.ProjectBase = s_.DataPath + name;
        s_.AlarmSoundFile = s_.DataPath + QStringLiteral("тревога.wav");
        QString plan = s_.ProjectBase + QStringLiteral(".pln11");
        if (!FileExists(plan))
            return Fail(QStringLiteral("ОТСУТСТВУЕТ ФАЙЛ") + s_.ProjectBase + QStringLiteral(" РАБОТА НЕВОЗМОЖНА!"));
        return true;
    }

    bool Routes()
    {
        if (!ReadHeader(QStringLiteral("[МАРШРУТОВ]")))
            return Fail(CommonError);
        const ValueLine v(lines_.Read());
        const std::optional<double> count = Numeric(v.Piece(1));
        if (!count)
            return Fail(CommonError);
        if (v.Semicolons() >= 2)
            s_.DefaultRouteCrop = v.Piece(3);
        s_.ShowRoutePoints = v.Semicolons() >= 3 && SetTrue(v.Piece(4));
        s_.RouteEditEnabled = v.Semicolons() >= 4 && SetTrue(v.Piece(5));
        s_.RoutePropsOnRebuild = v.Semicolons() >= 5 && SetTrue(v.Piece(6));
        s_.RestartRouteOnFailure = v.Semicolons() >= 6 && SetTrue(v.Piece(7));
        Store(CInt(*count), s_.RouteCount);
        if (s_.RouteCount != 0)
            AllocRouteArrays(station_.tables, s_.RouteCount, s_);
        return true;
    }

    // Sections whose whole value line must be numeric.
    std::optional<double> WholeNumber(const QString& header, const QString& error)
    {
        if (!ReadHeader(header)) {
            Fail(error);
            return std::nullopt;
        }
        const std::optional<double> v = Numeric(lines_.Read());
        if (!v)
            Fail(error);
        return v;
    }

    bool ComPort()
    {
        const std::optional<double> v
            = WholeNumber(QStringLiteral("[КОМПОРТ]"), QStringLiteral("ОШИБКА В ФАЙЛЕ control.ini !НОМЕР COM-ПОРТА?"));
        if (!v)
            return false;
        Store(CInt(*v), s_.ControllerComPort);
        return true;
    }

    bool StartBell()
    {
        const QString error = QStringLiteral("ОШИБКА В ФАЙЛЕ control.ini !ДЛИТЕЛЬНОСТЬ СТАРТОВ.ЗВОНКА?");
        if (!ReadHeader(QStringLiteral("[ЗВОНОК_ПУСКОВОЙ]")))
            return Fail(error);
        const QString line = lines_.Read();
        if (line.isEmpty())
            return true;
        const ValueLine v(line);
        const std::optional<double> duration = Numeric(v.Piece(1));
        if (!duration)
            return Fail(error);
        Store(CLng(*duration), s_.StartBellDuration);
        s_.EquipBellTime100ms = 50;
        if (v.Semicolons() >= 2) {
            if (const std::optional<double> ms = Numeric(v.Piece(2))) {
                if (const std::optional<qint32> whole = CLng(*ms))
                    Store(CInt(*whole / 100.0), s_.EquipBellTime100ms);
            }
        }
        if (v.Semicolons() >= 3 && SetTrue(v.Piece(3)))
            s_.StartBellEnabled = true;
        return true;
    }

    bool WorkModeSection()
    {
        const QString error = QStringLiteral("ОШИБКА В ФАЙЛЕ control.ini !РАБОЧИЙ_РЕЖИМ?");
        if (!ReadHeader(QStringLiteral("[РАБОЧИЙ_РЕЖИМ]")))
            return Fail(error);
        const ValueLine v(lines_.Read());
        s_.LineLampsOn = false;
        const std::optional<double> mode = Numeric(v.Piece(1));
        if (!mode)
            return Fail(error);
        Store(CInt(*mode), s_.WorkModeValue);
        s_.WorkMode = s_.WorkModeValue > 0;
        if (v.Semicolons() > 0)
            s_.LineLampsOn = SetTrue(v.Piece(2));
        return true;
    }

    bool CycleLength()
    {
        const QString header = QStringLiteral("[ДЛИТЕЛЬНОСТЬ_ЦИКЛА]");
        std::optional<double> v = WholeNumber(header, SectionError(header));
        if (!v)
            return false;
        const double ms = qBound(100.0, *v, 500.0);
        Store(CLng(ms), s_.MainTickMs);
        return true;
    }

    bool Interval()
    {
        const QString header = QStringLiteral("[ИНТЕРВАЛ]");
        const std::optional<double> v = WholeNumber(header, SectionError(header));
        if (!v)
            return false;
        Store(CInt(*v), s_.StopStepDelay);
        return true;
    }

    bool GateStep()
    {
        const QString line = lines_.Read();
        const QString header = line.left(line.indexOf(QLatin1String("//")));
        if (header == QStringLiteral("[ЦВЕТ_ЛИНИЙ]")) {
            lines_.Read();  // the line colour is not used
            s_.GateStep100ms = 5;
            return true;
        }
        if (header != QStringLiteral("[ДИСКРЕТНОСЬ_ПРИ_РАБОТЕ_ЗАДВИЖКАМИ_100МС]"))
            return Fail(QStringLiteral("ОШИБКА В ФАЙЛЕ control.ini !ДИСКРЕТНОСЬ_ПРИ_РАБОТЕ]?"));
        const std::optional<double> v = Numeric(lines_.Read());
        if (!v)
            return Fail(SectionError(QStringLiteral("[ДИСКРЕТНОСЬ_ПРИ_РАБОТЕ]")));
        Store(CInt(*v), s_.GateStep100ms);
        return true;
    }

    bool JointFeed()
    {
        const QString error = SectionError(QStringLiteral("[СОВМЕСТНАЯ_ПОДАЧА]"));
        if (!ReadHeader(QStringLiteral("[СОВМЕСТНАЯ_ПОДАЧА_В_ОДИН_СИЛОС]")))
            return Fail(error);
        const ValueLine v(lines_.Read());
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
            if (!n)
                return Fail(error);
            Store(CInt(*n), *targets[k - 1]);
        }
        return true;
    }

    bool MnemoControllers()
    {
        const QString header = QStringLiteral("[НОМЕР_КОНТРОЛЛЕРА_МНЕМОСХ]");
        if (!ReadHeader(header))
            return Fail(SectionError(header));
        const QString line = lines_.Read();
        const ValueLine v(line);
        auto& table = s_.MnemoControllers;
        if (v.Semicolons() == 0) {
            if (const std::optional<double> n = Numeric(line)) {
                Store(CByte(*n), table[0]);
                s_.MnemoControllerCount = table[0] != 0 ? 1 : 0;
            }
            return true;
        }
        // The table holds 8 panel controllers; further pieces are dropped so
        // that nothing reads past it.
        const qsizetype pieces = v.Semicolons() + 1;
        const qsizetype kept = qMin<qsizetype>(pieces, qsizetype(table.size()));
        for (qsizetype k = 0; k < kept; ++k)
            Store(CByte(Val(v.Piece(k + 1))), table[size_t(k)]);
        s_.MnemoControllerCount = quint8(kept);
        return true;
    }

    bool Bell()
    {
        const QString header = QStringLiteral("[НАЛИЧИЕ_ЗВОНКА]");
        const std::optional<double> v = WholeNumber(header, SectionError(header));
        if (!v)
            return false;
        s_.BellPresent = *v > 0;
        s_.BellAtStart = *v == 2;
        return true;
    }

    bool Controllers()
    {
        const QString header = QStringLiteral("[КОЛИЧЕСТВО_КОНТРОЛЛЕРОВ]");
        const std::optional<double> v = WholeNumber(header, SectionError(header));
        if (!v)
            return false;
        Store(CInt(*v), s_.ControllerCount);
        return true;
    }

    bool Splash()
    {
        const QString header = QStringLiteral("[НАДПИСЬ_НА_ЗАСТАВКЕ]");
        if (!ReadHeader(header))
            return Fail(SectionError(header));
        const QString line = lines_.Read();
        const ValueLine v(line);
        const QString caption = QStringLiteral("УПРАВЛЕНИЕ");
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
    }

    bool AlarmBells()
    {
        const QString header = QStringLiteral("[ПОДАЧА АВАРИЙНЫХ ЗВОНКОВ]");
        const std::optional<double> v = WholeNumber(header, SectionError(header));
        if (!v)
            return false;
        qint32 bits = 0;
        Store(CLng(*v), bits);
        s_.AlarmBellOutputs = (bits & 1) != 0;
        s_.AlarmSoundOn = (bits & 2) != 0;
        s_.BellCodeSelect = (bits & 4) != 0;
        if (s_.AlarmSoundOn && !FileExists(s_.AlarmSoundFile))
            return Fail(QStringLiteral("ОТСУТСТВУЕТ ФАЙЛ ") + s_.AlarmSoundFile);
        return true;
    }

    bool PollRequests()
    {
        const QString header = QStringLiteral("[ЗАПРОСЫ СОСТОЯНИЙ]");
        s_.PollMode = 1;
        if (EndsBefore())
            return true;
        if (!ReadHeader(header))
            return Fail(SectionError(header));
        if (EndsBefore())
            return true;
        const ValueLine v(lines_.Read());
        const std::optional<double> mode = Numeric(v.Piece(1));
        if (!mode)
            return Fail(SectionError(header));
        if (*mode < 1)
            s_.PollMode = 1;
        else
            Store(CInt(*mode), s_.PollMode);
        return true;
    }

    bool AnalogChannels()
    {
        const QString header = QStringLiteral("[АНАЛОГОВЫЕ КАНАЛЫ]");
        if (EndsBefore())
            return true;
        if (!ReadHeader(header))
            return Fail(SectionError(header));
        if (EndsBefore())
            return true;
        const ValueLine v(lines_.Read());
        const qsizetype n = v.Semicolons();
        if (n < 1 || n > 31)
            return true;
        // Every pair is closed by ';': "1,2;3,4;" holds two pairs.
        for (qsizetype k = 0; k < n; ++k) {
            const QString piece = v.Piece(k + 1);
            const qsizetype comma = piece.indexOf(QLatin1Char(','));
            const QString first = comma < 0 ? piece : piece.left(comma);
            const QString second = comma < 0 ? QString() : piece.mid(comma + 1);
            AnalogPollPair& pair = s_.AnalogPollPairs[size_t(k)];
            Store(CByte(Val(first)), pair.first);
            Store(CByte(Val(second)), pair.second);
        }
        s_.AnalogPollCount = qint16(n);
        return true;
    }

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
        const QString header = QStringLiteral("[КОНТРОЛЬ_СБРАСЫВАЮЩИХ_ТЕЛЕЖЕК]");
        if (EndsBefore())
            return true;
        if (!ReadHeader(header))
            return Fail(SectionError(header));
        if (EndsBefore())
            return true;
        const QString line = lines_.Read();
        const ValueLine v(line);
        if (v.Semicolons() == 0) {
            s_.TripperControl = Val(line) > 0;
            s_.UnloadPointCheck = false;
            return true;
        }
        s_.TripperControl = Val(v.Piece(1)) > 0;
        s_.UnloadPointCheck = Val(v.Piece(2)) > 0;
        if (v.Semicolons() >= 2)
            s_.CropControlEnabled = Val(v.Piece(3)) > 0;
        return true;
    }

    bool TcpControl()
    {
        const QString header = QStringLiteral("[УПРАВЛЕНИЕ-КОНТРОЛЬ ПО TCP]");
        if (EndsBefore())
            return true;
        if (!ReadHeader(header))
            return Fail(SectionError(header));
        if (EndsBefore())
            return true;
        if (SetTrue(lines_.Read())) {
            s_.TcpControlEnabled = true;
            if (!s_.TcpHostName.isEmpty())
                s_.requests.loadWinSoc = true;
        }
        return true;
    }

    // Sections 20 to 22 are optional: a header that does not match is
    // consumed and the section skipped, so an absent section costs the next
    // one its header line.
    void ComPort2()
    {
        if (EndsBefore() || !ReadHeader(QStringLiteral("[КОМПОРТ2]")))
            return;
        if (const std::optional<double> v = Numeric(lines_.Read()); v && *v > 0)
            Store(CInt(*v), s_.Com2Port);
    }

    void Operations()
    {
        if (EndsBefore() || !ReadHeader(QStringLiteral("[ОПЕРАЦИИ]")))
            return;
        const QString line = lines_.Read();
        const ValueLine v(line);
        s_.MenuRepairAndOn = false;
        s_.RepairExitBlocks = false;
        double values[3] = { 0, 0, 0 };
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
        auto above0 = [](double d) { return RoundHalfEven(d) > 0; };
        s_.MenuRepairAndOn = above0(values[0]);
        s_.RepairExitBlocks = above0(values[1]);
        if (above0(values[2]))
            s_.NoRouteLabelMenu = true;
    }

    void Com2Protocol()
    {
        if (EndsBefore() || !ReadHeader(QStringLiteral("[COM2-ПРОТОКОЛ2]")))
            return;
        const ValueLine v(lines_.Read());
        if (v.Semicolons() < 2)
            return;
        s_.Com2Protocol = v.Piece(1);
        if (const std::optional<double> port = Numeric(v.Piece(2)))
            Store(CInt(*port), s_.Com2Port);
        s_.Com2Settings = v.Piece(3);
        if (s_.Com2Port > 0)
            s_.requests.openCom2 = true;
    }

    Station& station_;
    Settings& s_;
    TextLines lines_;
};

void LoadFieldBusWindows(Station& station)
{
    FieldBusWindows& windows = station.fieldBus;
    const Settings& s = station.settings;
    windows.modbusAsc.Load();
    station.settings.requests.loadWinSoc3 = true;
    windows.modBusRTU.Load();
    windows.danfuss.Load();
    windows.m2000.Load();
    windows.dcon.Load();
    if (s.Site.HasIcpConLink() && s.WorkMode)
        windows.icpCon.Load();
    windows.aswik.Load();
}

}  // namespace

bool ReadControlIni(Station& station)
{
    const QString path = FindFileCaseInsensitive(station.ProgramFolder() + QStringLiteral("/control.ini"));
    std::optional<TextLines> lines;
    if (QFileInfo(path).isFile())
        lines = TextLines::Open(path);
    if (!lines) {
        station.dialogs.MsgBox(QStringLiteral("ОТСУТСТВУЕТ ФАЙЛ CONTROL.INI! РАБОТА НЕВОЗМОЖНА!"), DialogButtons::Ok);
        station.programEnd.End(1);
        return false;
    }
    station.settings.requests.createRs232Rx = true;
    if (!ControlIniReader(station, std::move(*lines)).Run())
        return false;
    LoadFieldBusWindows(station);
    return true;
}

void ReadPreFile(Station& station)
{
    Settings& s = station.settings;
    s.RouteVariantCount = 8191;
    station.tables.RouteVariants.clear();
    if (s.ProjectBase.isEmpty())  // no project: nothing to look for, and never a relative path
        return;
    QString path = s.ProjectBase + QStringLiteral(".pre");
    if (!FileExists(path))
        return;
    std::optional<TextLines> lines = TextLines::Open(path);
    if (!lines)
        return;
    for (int k = 1; k <= 15; ++k) {
        if (lines->AtEnd())
            return;
        lines->Read();
    }
    if (lines->AtEnd())
        return;
    const std::optional<double> count = Numeric(lines->Read());
    if (!count)
        return;
    const std::optional<qint16> variants = CInt(*count);
    // A negative count is outside the format: treated as no count at all.
    if (!variants || *variants < 0)
        return;
    const qint64 routes = qint64(qMax<qint16>(s.RouteCount, 0)) + 1;
    const qint64 cells = routes * (qint64(*variants) + 1);
    s.RouteVariantCount = *variants;
    // Every route of the largest route table with every variant the count can
    // name; a larger table is not created, as when the memory ran out.
    if (cells > qint64(MaxRouteCount + 1) * 32768)
        return;
    station.tables.RouteVariants.assign(size_t(cells), RouteListRecord {});
}

}  // namespace granary
