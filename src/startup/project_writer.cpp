/*
 * Turns a station project held in memory into the set of files a station reads at its start. A
 * caller takes the minimal project, changes its text lines or sizes and fills its plan, and then
 * hands it over to be written in one pass. The binary records are packed field by field into byte
 * arrays, and most files go to disk through one helper that creates the folder and replaces the
 * file whole. The plan, bin blocks, silo groups and sensors go through their own writers. Plan and
 * line entries refer to slots by index, so the plan must be sized before anything is put into it.
 */
#include "startup/project_writer.h"

#include "exchange/silo_file.h"
#include "interlocks/sensor_files.h"
#include "model/equip_kinds.h"
#include "model/plan_file.h"
#include "startup/crops.h"
#include "util/cp1251.h"
#include "util/packed.h"
#include "util/atomic_file.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <algorithm>

namespace granary {

namespace {

// Callers may pass a null error pointer when they only need the true or false result, so the text
// is dropped then.
void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The parent folder is created first, so a path with a new subfolder such as DATA/CONTROLL needs
// no preparation by the caller. On failure the reason names the full path.
bool SaveBytes(const QString& path, const QByteArray& bytes, QString* error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        SetError(error, QStringLiteral("cannot create the folder of %1").arg(path));
        return false;
    }
    if (!ReplaceFileAtomically(path, bytes)) {
        SetError(error, QStringLiteral("cannot write %1").arg(path));
        return false;
    }
    return true;
}

// The last line gets its CR LF too, and an empty list gives zero bytes, which is how the blank
// node lists become empty files.
QByteArray TextBytes(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += ToCp1251(line) + QByteArrayLiteral("\r\n");
    return bytes;
}

// Draws the picture in memory and encodes it as BMP without a temporary file. The buffer writes
// into the returned array.
QByteArray PictureBytes(const PictureLook& look)
{
    // A zero or negative size becomes 1 pixel, which keeps the frame loops below inside the image:
    // with w = 1 both vertical edges fall on column 0.
    const int w = std::max(look.Width, 1);
    const int h = std::max(look.Height, 1);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(look.Fill);
    // The factor 250 divides the colour's brightness by 2.5, so a fill of (120, 170, 220) with
    // brightness 220 gets a frame with brightness 88 in the same hue.
    const QRgb frame = look.Fill.darker(250).rgb();
    for (int x = 0; x < w; ++x) {
        image.setPixel(x, 0, frame);
        image.setPixel(x, h - 1, frame);
    }
    for (int y = 0; y < h; ++y) {
        image.setPixel(0, y, frame);
        image.setPixel(w - 1, y, frame);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The value line of a control.ini section starts after its header; headers
// may carry a comment after "//".
qsizetype FindSection(const QStringList& lines, const QString& header)
{
    // Only the part before "//" is compared, exactly and with case: "[КОМПОРТ]//порт контроллеров"
    // is found as "[КОМПОРТ]". A space before the "//" would stay in the compared part and prevent
    // the match.
    for (qsizetype k = 0; k < lines.size(); ++k) {
        if (lines[k].section(QStringLiteral("//"), 0, 0) == header)
            return k;
    }
    return -1;
}

// Fills the fields that the generated elements share. Pictures, channels and pipe positions keep
// their defaults until the caller sets them.
EquipRecord Slot(const QString& name, const QString& techNum, qint16 mode, quint8 kind, qint32 left, qint32 top)
{
    EquipRecord slot;
    slot.Name = name;
    slot.TechNum = techNum;
    slot.InUse = 1;
    slot.Mode = mode;
    slot.PictureType = kind;
    slot.PosLeft = left;
    slot.PosTop = top;
    slot.StartDelay = 3;
    return slot;
}

// The first member of the record stays 0; only the controller, card and channel form the address
// here.
ChanRecord Channel(int controller, int card, int channel)
{
    return ChanRecord { 0, qint16(controller), qint16(card), qint16(channel) };
}

}  // namespace

// The order of the calls is the layout of the record in the file. Moving, adding or resizing one
// shifts every field after it, for each workplace in the file.
QByteArray PackToolbarRecord(const ToolbarRecord& record)
{
    QByteArray bytes;
    PackedWriter w(bytes);
    w.Text(record.Name, 64);
    w.Text(record.Label, 4);
    w.I16(record.RouteKind);
    w.U8(record.Blocked);
    w.U8(record.NoStopOnFailure);
    w.U8(record.SkipRepairCheck);
    w.U8(record.MillOption);
    // These two bytes and the zero word after them have no field in ToolbarRecord, but they take
    // up room in the file, so leaving them out would move the label width and all that follows.
    w.Bytes({}, 2);
    w.I16(0);
    w.I16(record.LabelWidth);
    w.U8(record.ExtraFlag);
    w.Text(record.ExtraText, 15);
    w.I16(record.Picture);
    w.U8(record.AltPictures);
    w.U8(record.AddBranchOn);
    // Blank tail that brings the record to its full length, so that the next workplace starts at
    // the right offset.
    w.Text({}, 96);
    return bytes;
}

// Writes the fields in file order. The three reserved runs are copied from the record rather than
// blanked, so bytes that came in with a line go out unchanged.
QByteArray PackMimicLineRecord(const MimicLineRecord& line)
{
    QByteArray bytes;
    PackedWriter w(bytes);
    w.I32(line.PointCount);
    for (qint16 linked : line.LinkedLines)
        w.I16(linked);
    for (quint8 b : line.Reserved1)
        w.U8(b);
    w.U8(line.ColorR);
    w.U8(line.ColorG);
    w.U8(line.ColorB);
    w.U8(line.ColorSet);
    w.I16(line.LinkValue1);
    w.I16(line.LinkValue2);
    for (quint8 b : line.Reserved2)
        w.U8(b);
    w.U8(line.LinkValue3);
    w.U8(line.LinkKind);
    for (quint8 b : line.Reserved3)
        w.U8(b);
    return bytes;
}

QByteArray PackMimicPointRecord(const MimicPointRecord& point)
{
    QByteArray bytes;
    PackedWriter w(bytes);
    w.F32(point.X);
    w.F32(point.Y);
    return bytes;
}

bool WriteMimicLineFiles(const QString& projectBase, const MimicLineTable& lines, QString* error)
{
    QByteArray lis;
    QByteArray lin;
    // A line needs an entry in both vectors. Taking the shorter length keeps the two files in
    // step, so record n of one always belongs to record n of the other.
    const size_t count = std::min(lines.Lines.size(), lines.Points.size());
    for (size_t n = 0; n < count; ++n) {
        lis += PackMimicLineRecord(lines.Lines[n]);
        for (int k = 1; k <= MimicLineMaxPoints; ++k)
            lin += PackMimicPointRecord(lines.Points[n][size_t(k)]);
    }
    // The points file is written only after the line file has succeeded.
    return SaveBytes(projectBase + QStringLiteral(".lis"), lis, error)
        && SaveBytes(projectBase + QStringLiteral(".lin"), lin, error);
}

// Routes with 3, 1 and 0 variants give 2. The result is 0 both when no route has a variant and
// when the fullest route has just one, so it cannot tell whether there is a table to write;
// WriteStationFolder tests that separately.
int StationProject::RouteVariantCount() const
{
    size_t most = 0;
    for (const auto& variants : RouteVariants)
        most = std::max(most, variants.size());
    return most == 0 ? 0 : int(most) - 1;
}

bool WriteRouteVariantFiles(const QString& projectBase, const StationProject& project, QString* error)
{
    const int variantCount = project.RouteVariantCount();
    QStringList pre;
    for (int k = 0; k < 15; ++k)
        pre << QString();
    // The blank lines before this one fix its place, because the number is found by line and not
    // by a key.
    pre << QString::number(variantCount);
    QByteArray pta;
    const RouteListRecord empty;
    for (const auto& variants : project.RouteVariants) {
        // The bound is inclusive because variantCount is an index. Shorter routes are filled up
        // with empty records so that a record can be found by calculation: with 2 variants on
        // route 0 and 1 on route 1 the count is 1, and four records are written, the last one
        // empty.
        for (int v = 0; v <= variantCount; ++v)
            pta += PackRouteListRecord(size_t(v) < variants.size() ? variants[size_t(v)] : empty);
    }
    return SaveBytes(projectBase + QStringLiteral(".pre"), TextBytes(pre), error)
        && SaveBytes(projectBase + QStringLiteral(".pta"), pta, error);
}

// The result is relative and uses '/', so it can serve directly as a key of TextFiles.
QString StationProject::ProjectFile(const QString& suffix) const
{
    return DataFolder + QLatin1Char('/') + ProjectName + suffix;
}

// The line after the header counts as its value whatever it holds, so each header in the text
// needs a value line, even a blank one. A header that stands last gets the value appended.
bool SetSectionValue(QStringList& lines, const QString& header, const QString& value)
{
    const qsizetype at = FindSection(lines, header);
    if (at < 0)
        return false;
    if (at + 1 < lines.size())
        lines[at + 1] = value;
    else
        lines << value;
    return true;
}

// Section and key are matched without regard to case or surrounding spaces. A key that is found is
// rewritten in the caller's spelling, and only its first occurrence in the first matching section
// changes.
void SetIniValue(QStringList& lines, const QString& section, const QString& key, const QString& value)
{
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    qsizetype at = -1;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        if (lines[k].trimmed().compare(header, Qt::CaseInsensitive) == 0) {
            at = k;
            break;
        }
    }
    // A missing section goes to the end of the text together with its key, so no existing section
    // is split.
    if (at < 0) {
        lines << header << key + QLatin1Char('=') + value;
        return;
    }
    qsizetype k = at + 1;
    for (; k < lines.size() && !lines[k].trimmed().startsWith(QLatin1Char('[')); ++k) {
        if (lines[k].section(QLatin1Char('='), 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            lines[k] = key + QLatin1Char('=') + value;
            return;
        }
    }
    // The loop stopped at the next header or at the end of the text, so the new key becomes the
    // last line of its own section. With [A], x=1, [B], a key added to A goes in at index 2, just
    // before [B].
    lines.insert(k, key + QLatin1Char('=') + value);
}

// 511 slots still give 511, 512 give 767 and 768 give 1023. Larger numbers also give 1023, so the
// caller has to limit the count itself, as AddGeneratedPlant does.
qint32 CapacityForSlots(int slots)
{
    if (slots <= 511)
        return 511;
    return slots <= 767 ? 767 : 1023;
}

// All slots are replaced with blank ones, so call this before filling the plan. The vector has one
// entry more than the code, because slot i lies at index i: code 511 gives 512 entries.
void SizePlan(StationProject& project, qint32 capacityCode)
{
    project.PlanHeader.CapacityCode = capacityCode;
    project.Equip.assign(size_t(capacityCode) + 1, EquipRecord {});
}

// Only builds the project in memory; nothing reaches the disk until WriteStationFolder. The
// addresses in the bell and start-signal lists have to match the cards declared in
// controllers.ini, so change them together.
StationProject MinimalStationProject(const QString& projectName, int routeCount)
{
    StationProject p;
    p.ProjectName = projectName;
    const QString data = p.DataFolder + QLatin1Char('/');

    // Folders relative to the station folder, with the separators the
    // editor writes.
    p.TextFiles[QStringLiteral("path.ini")] = {
        QStringLiteral("[ПУТЬ_К_БАЗЕ_ДАННЫХ]"),
        p.DataFolder + QLatin1Char('\\'),
        QStringLiteral("[ПУТЬ_К_BMP_файлам]"),
        p.BmpFolder + QLatin1Char('\\'),
        QStringLiteral("[ПУТЬ_К_АРХИВАМ]"),
        QStringLiteral("ARJ\\"),
        QStringLiteral("[ПУТЬ_К_log_файлам]"),
        QStringLiteral("ARJ\\"),
        QStringLiteral("[ПУТЬ_К_ФАЙЛУ_С_ПАРОЛЯМИ]"),
        QStringLiteral(".\\"),
        QStringLiteral("[ПУТЬ_К_ФАЙЛУ_КОММУТАТОРУ]"),
        p.DataFolder + QLatin1Char('\\'),
    };

    // Demonstration mode (work mode 0): the controllers' port stays closed and
    // commands act on the equipment's own inputs. No alarm sound, so no
    // sound file is needed.
    p.TextFiles[QStringLiteral("control.ini")] = {
        QStringLiteral("[ЭЛЕВАТОР]"),
        projectName + QStringLiteral(";1"),
        QStringLiteral("[МАРШРУТОВ]"),
        QString::number(routeCount),
        QStringLiteral("[КОМПОРТ]//порт контроллеров"),
        QStringLiteral("1"),
        QStringLiteral("[ЗВОНОК_ПУСКОВОЙ]"),
        QStringLiteral("5000;3000;1;"),
        QStringLiteral("[РАБОЧИЙ_РЕЖИМ]"),
        QStringLiteral("0;0"),
        QStringLiteral("[ДЛИТЕЛЬНОСТЬ_ЦИКЛА]"),
        QStringLiteral("200"),
        QStringLiteral("[ИНТЕРВАЛ]"),
        QStringLiteral("2"),
        QStringLiteral("[ДИСКРЕТНОСЬ_ПРИ_РАБОТЕ_ЗАДВИЖКАМИ_100МС]"),
        QStringLiteral("5"),
        QStringLiteral("[СОВМЕСТНАЯ_ПОДАЧА_В_ОДИН_СИЛОС]"),
        QStringLiteral("0;0;0;"),
        QStringLiteral("[НОМЕР_КОНТРОЛЛЕРА_МНЕМОСХ]"),
        QStringLiteral("0"),
        QStringLiteral("[НАЛИЧИЕ_ЗВОНКА]"),
        QStringLiteral("2"),
        QStringLiteral("[КОЛИЧЕСТВО_КОНТРОЛЛЕРОВ]"),
        QStringLiteral("1"),
        QStringLiteral("[НАДПИСЬ_НА_ЗАСТАВКЕ]"),
        QStringLiteral("СИСТЕМА УПРАВЛЕНИЯ ЭЛЕВАТОРОМ;%1;УПРАВЛЕНИЕ").arg(projectName),
        QStringLiteral("[ПОДАЧА АВАРИЙНЫХ ЗВОНКОВ]"),
        QStringLiteral("0"),
        QStringLiteral("[ЗАПРОСЫ СОСТОЯНИЙ]"),
        QStringLiteral("1"),
        QStringLiteral("[АНАЛОГОВЫЕ КАНАЛЫ]"),
        QStringLiteral("1,5;"),
        QStringLiteral("[ИМЯ КОМПЬЮТЕРА]"),
        QString(),
        QStringLiteral("[КОНТРОЛЬ_СБРАСЫВАЮЩИХ_ТЕЛЕЖЕК]"),
        QStringLiteral("0;0;0"),
        QStringLiteral("[УПРАВЛЕНИЕ-КОНТРОЛЬ ПО TCP]"),
        QStringLiteral("0"),
        QStringLiteral("[КОМПОРТ2]"),
        QStringLiteral("0"),
        QStringLiteral("[ОПЕРАЦИИ]"),
        QStringLiteral("0;0;0;"),
        QStringLiteral("[COM2-ПРОТОКОЛ2]"),
        QStringLiteral("BLM64;0;9600,n,8,1"),
    };

    // These options keep the mnemoboard, the text logs and the start sends off.
    p.TextFiles[data + QStringLiteral("zizazoz_e.ini")] = {
        QStringLiteral("[GENERAL]"),
        QStringLiteral("ListOfRepairs=False"),
        QStringLiteral("NumButtonInLine=12"),
        QStringLiteral("[MNEMOBOARD]"),
        QStringLiteral("MnemoPresence=False"),
        QStringLiteral("[SCALES]"),
        QStringLiteral("PathToScaleBase=Nothing"),
        QStringLiteral("[LOG_FILES]"),
        QStringLiteral("LogFile_Out=False"),
        QStringLiteral("LogFile_In=False"),
        QStringLiteral("ShortLogFile_Num=10"),
        QStringLiteral("ShortLogFile_ResetDisable=False"),
        QStringLiteral("[INVERTORS_BL064]"),
        QStringLiteral("ListControllersBLM64="),
        QStringLiteral("[DEBUG]"),
        QStringLiteral("Log_Enable=False"),
        QStringLiteral("[STARTCONDITION]"),
        QStringLiteral("StartSendsEnable=False"),
        QStringLiteral("NumStartSends=0"),
    };

    // One controller of the controllers' own protocol: commands on card 1,
    // feedbacks and end switches on cards 2 and 3, bells and the start signal
    // on card 4 (their output byte holds channels up to 15), analog inputs on card 5.
    p.TextFiles[data + QStringLiteral("controllers.ini")] = {
        QStringLiteral("[COMMON]"),
        QStringLiteral("NumControllers=1"),
        QStringLiteral("MaxNumSlots=5"),
        QStringLiteral("MaxNumChannInSlot=32"),
        QStringLiteral("LitlEndian=True"),
        QStringLiteral("OPC_Enable=False"),
        QStringLiteral("Time_Read_Moto=0"),
        QStringLiteral("Time_Connect_PLC=3000"),
        // No remote command link: its tables would be asked for at the load.
        QStringLiteral("BarCode=False"),
        QStringLiteral("[Controller_1]"),
        QStringLiteral("Exist=True"),
        QStringLiteral("Communication=1"),
        QStringLiteral("Protocol=0"),
        QStringLiteral("IP_addr="),
        QStringLiteral("Port=0"),
        QStringLiteral("ConnecToPlc=False"),
        QStringLiteral("NumSlots=5"),
        QStringLiteral("St_1=DO_32"),
        QStringLiteral("St_2=DI_32"),
        QStringLiteral("St_3=DI_32"),
        QStringLiteral("St_4=DO_16"),
        QStringLiteral("St_5=AI_8"),
    };

    // Two addresses of three lines each: controller 1, card 4, channels 1 and 2. They are the same
    // outputs that the bell list below gives to its two named bells.
    p.TextFiles[data + QStringLiteral("bell.ini")] = { QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("1"),
        QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("2") };
    p.TextFiles[p.ProjectFile(QStringLiteral("_contr.txt"))] = { QStringLiteral("1") };
    p.TextFiles[p.ProjectFile(QStringLiteral("_bellcoll.txt"))]
        = { QStringLiteral("Звонок№1,1,4,1"), QStringLiteral("Звонок№2,1,4,2") };
    // The siren takes the next free channel of card 4, so it shares no output with the bells.
    p.TextFiles[p.ProjectFile(QStringLiteral("_startphase.txt"))] = { QStringLiteral("Сирена№1,1,4,3") };
    p.TextFiles[data + QStringLiteral("culture.txt")] = DefaultCropLines();
    // Files without lines are still written, as empty files, so the lists exist in the folder.
    for (const char* list : { "counter.ini", "pulse.ini", "scales.ini", "scales1.ini", "stroke.ini" })
        p.TextFiles[data + QStringLiteral("CONTROLL/") + QLatin1String(list)] = {};

    // Workplaces count from 1 and the array from 0. The lower of the two limits stops a large
    // route count from running past the array; the remaining records keep their defaults and are
    // written as well.
    for (int n = 1; n <= std::min(routeCount, ToolbarRecords); ++n) {
        ToolbarRecord& workplace = p.Toolbar[size_t(n - 1)];
        workplace.Name = QStringLiteral("МАРШРУТ %1").arg(n);
        workplace.Label = QStringLiteral("M%1").arg(n);
        workplace.LabelWidth = 500;
    }

    // Each route gets an empty list. Empty lists do not count as variants, so no variant files
    // appear until a caller adds one.
    p.RouteVariants.resize(size_t(std::max(routeCount, 0)));
    p.PlanHeader.PlanPresent = 1;
    // Sizing changes only the capacity code of the header, so the flag set just above survives.
    SizePlan(p, 511);
    return p;
}

// The same slot count always gives the same plant. Slots take the families in turn, so 29 slots
// are needed to show each entry of the table once, and slot 30 is a conveyor again. Earlier slots
// and mimic lines of the project are replaced.
void AddGeneratedPlant(StationProject& project, int slotCount)
{
    struct Family
    {
        qint16 mode;
        quint8 kind;
    };
    // Every element family the plan load knows, with the kinds that pick a
    // variant within a family.
    static constexpr Family families[] = {
        { 1, PictureKind::Conveyor },
        { 1, PictureKind::BucketElevatorMainV },
        { 1, PictureKind::MeasuredBunker },
        { 1, PictureKind::MimicClock },
        { 1, PictureKind::Bunker },
        { 2, PictureKind::Flap },
        { 3, PictureKind::Flap },
        { 4, PictureKind::Gate },
        { 5, PictureKind::AspirationFan },
        { 6, PictureKind::PipePosition },
        { 7, PictureKind::Silo },
        { 8, PictureKind::ThreeWayFlap },
        { 9, PictureKind::AnalogChannel },
        { 9, PictureKind::LevelMeterDisplay },
        { 10, PictureKind::PipePosition },
        { 11, PictureKind::TextField },
        { 12, PictureKind::Sampler },
        { 12, PictureKind::NetworkRegulator },
        { 12, PictureKind::StandaloneRegulator },
        { 12, PictureKind::FrequencyInverter },
        { 13, PictureKind::Scale },
        { 14, PictureKind::InternalVariable },
        { 15, PictureKind::Decoration },
        { 16, PictureKind::InternalVariable },
        { 17, PictureKind::StorageBunker },
        { 18, PictureKind::Decoration },
        { 71, PictureKind::SiloSelection },
        { 130, PictureKind::GrainStreamRegulator },
        { 131, PictureKind::Humidifier },
    };
    constexpr int familyCount = int(std::size(families));
    const QString picture = QStringLiteral("элемент.bmp");

    // The limit has to come before the sizing, because CapacityForSlots never returns more than
    // 1023 and the loop below writes up to slotCount.
    slotCount = std::clamp(slotCount, 0, 1023);
    SizePlan(project, CapacityForSlots(slotCount));
    project.PlanHeader.PlanPresent = 1;
    // The slots refer to the picture by this same name, and WriteStationFolder creates the file
    // from this entry.
    project.Pictures[picture] = PictureLook { 40, 20, QColor(120, 170, 220) };

    constexpr int columns = 24;
    constexpr int stepX = 1200;  // twips between neighbours
    constexpr int stepY = 900;
    int machine = 0;
    for (int i = 1; i <= slotCount; ++i) {
        const Family& f = families[(i - 1) % familyCount];
        // Slots fill rows of 24 from the left. Slot 26 has i - 1 = 25, so it stands in column 1 of
        // row 1, at left 1500 and top 1200.
        const qint32 left = 300 + ((i - 1) % columns) * stepX;
        const qint32 top = 300 + ((i - 1) / columns) * stepY;
        EquipRecord slot = Slot(QStringLiteral("ЭЛЕМЕНТ %1").arg(i), QString::number(i), f.mode, f.kind, left, top);
        // At 96 dpi a pixel is 15 twips, so 600 x 300 is just the size of the 40 x 20 picture. The
        // measured bunker is held back here and gets the same size without a picture file in the
        // next branch.
        if (f.mode == 1 && f.kind != PictureKind::MeasuredBunker) {
            slot.PictureFile = picture;
            slot.PicWidth = 600;
            slot.PicHeight = 300;
        } else if (f.mode == 1 || f.mode == 18 || f.mode >= 71 || f.mode == 12) {
            slot.PicWidth = 600;
            slot.PicHeight = 300;
        }
        if (f.mode == 1 || f.mode == 5) {
            // Control channel on card 1, feedback on card 2; past 32 machines the
            // channels repeat (the plant is for load, not for switching).
            const int channel = machine++ % 32 + 1;
            // Command and feedback share the channel number on different cards. The counter
            // advances only for machines, six in each round of 29 slots, so slot 148 is the 33rd
            // machine and returns to channel 1.
            slot.Chan[0] = Channel(1, 1, channel);
            slot.Chan[1] = Channel(1, 2, channel);
            slot.ChanMask = 3;
        }
        // A pipe position is named by its system and its place, and that replaces the plain slot
        // number as TechNum. Slot 10 gives system 1 and position 5, so "1.5"; slot 39 gives "2.4".
        // The system number starts again from 1 at slot 696.
        if (f.mode == 6 || f.mode == 10) {
            slot.GateSystem = qint16((i / familyCount) % 24 + 1);
            slot.PosCode = qint16(i % 6 + 1);
            slot.TechNum = QStringLiteral("%1.%2").arg(slot.GateSystem).arg(slot.PosCode);
        }
        project.Equip[size_t(i)] = slot;
    }

    // Zero or one slot gives no line, since a line needs two neighbours. Both vectors get the same
    // length, as WriteMimicLineFiles expects.
    const int lineCount = std::min(std::max(slotCount - 1, 0), 512);
    project.Lines.Lines.assign(size_t(lineCount), MimicLineRecord {});
    project.Lines.Points.assign(size_t(lineCount), {});
    for (int n = 0; n < lineCount; ++n) {
        // Line n joins slots n + 1 and n + 2. The last line therefore ends at slotCount at the
        // latest, which is inside the plan.
        const EquipRecord& a = project.Equip[size_t(n) + 1];
        const EquipRecord& b = project.Equip[size_t(n) + 2];
        MimicLineRecord& line = project.Lines.Lines[size_t(n)];
        // The path runs across to the column of the next slot and then down to its row. Within a
        // row the last two points coincide; from slot 24 to 25 it goes (27900, 300), (300, 300),
        // (300, 1200).
        line.PointCount = 3;
        auto& points = project.Lines.Points[size_t(n)];
        points[1] = MimicPointRecord { float(a.PosLeft), float(a.PosTop) };
        points[2] = MimicPointRecord { float(b.PosLeft), float(a.PosTop) };
        points[3] = MimicPointRecord { float(b.PosLeft), float(b.PosTop) };
    }
    // The header has to state the number of lines that are really in the table.
    project.PlanHeader.LineCount = lineCount;
}

// Files are written one after another, and the first failure ends the run with the earlier files
// left in place. The order is text, plan, lines, bells, toolbar, variants, bin blocks, silo
// groups, sensors and pictures.
bool WriteStationFolder(const QString& folder, const StationProject& project, QString* error)
{
    if (!QDir().mkpath(folder)) {
        SetError(error, QStringLiteral("cannot create %1").arg(folder));
        return false;
    }
    const QString root = QDir(folder).absolutePath() + QLatin1Char('/');
    for (const auto& [path, lines] : project.TextFiles) {
        if (!SaveBytes(root + path, TextBytes(lines), error))
            return false;
    }
    const QString projectBase = root + project.DataFolder + QLatin1Char('/') + project.ProjectName;
    if (project.WritePlan) {
        // The plan does not pass through SaveBytes, which would create the folder, so it is
        // created here. The same holds for the bin blocks and silo groups below.
        QDir().mkpath(root + project.DataFolder);
        if (!WritePlanFile(projectBase + QStringLiteral(".pln11"), project.PlanHeader, project.Equip, error))
            return false;
    }
    if (project.WriteLines && !WriteMimicLineFiles(projectBase, project.Lines, error))
        return false;
    if (project.WriteBellExtra) {
        QByteArray bel;
        PackedWriter w(bel);
        // All 24 outputs are written, used or not, at four bytes each, which makes a file of 96
        // bytes.
        for (const ByteAddrRecord& out : project.BellExtra) {
            w.U8(out.Flags);
            w.U8(out.Controller);
            w.U8(out.Card);
            w.U8(out.Channel);
        }
        if (!SaveBytes(projectBase + QStringLiteral(".bel"), bel, error))
            return false;
    }
    if (project.WriteToolbar) {
        QByteArray tol;
        for (const ToolbarRecord& record : project.Toolbar)
            tol += PackToolbarRecord(record);
        if (!SaveBytes(projectBase + QStringLiteral(".tol"), tol, error))
            return false;
    }
    // The number of routes is no guide here, because a minimal project holds an empty list for
    // each route; a single stored variant is enough to write both files.
    const bool anyVariant = std::any_of(project.RouteVariants.begin(), project.RouteVariants.end(),
        [](const auto& variants) { return !variants.empty(); });
    if (anyVariant && !WriteRouteVariantFiles(projectBase, project, error))
        return false;
    if (!project.BinBlocks.empty()) {
        QDir().mkpath(root + project.DataFolder);
        BinBlockLinks links;
        InitBinBlocksPath(root + project.DataFolder, projectBase, links);
        links.BinBlocks = project.BinBlocks;
        // This is the highest index and not the count: three blocks give 2.
        links.BinBlockMax = qint32(links.BinBlocks.size()) - 1;
        if (!SaveBinBlocks(links)) {
            SetError(error, QStringLiteral("cannot write %1").arg(links.BinBlocksFile));
            return false;
        }
    }
    if (!project.SiloGroups.empty()) {
        QDir().mkpath(root + project.DataFolder);
        // Groups are written in index order and those absent from the map as default records. A
        // key outside the range is never looked up and so has no effect.
        for (int g = 0; g < SiloGroupCount; ++g) {
            const auto it = project.SiloGroups.find(g);
            if (!SaveSiloGroup(projectBase, g, it == project.SiloGroups.end() ? SiloGroupRecord {} : it->second)) {
                SetError(error, QStringLiteral("cannot write %1.syl").arg(projectBase));
                return false;
            }
        }
    }
    if (!project.Sensors.empty()) {
        SensorTable sensors;
        // The table is sized by the highest slot number, which is one less than the number of
        // entries, so the plan must have been sized before sensors are described.
        sensors.Resize(int(project.Equip.size()) - 1);
        for (const auto& [at, sensor] : project.Sensors) {
            for (int slot = 0; slot < SensorSlots; ++slot) {
                // Blanks fill only the unnamed slots of the item. The map is sorted by item and
                // slot, so when sensor (5, 2) is handled, a named sensor (5, 0) is already in
                // place and must not be wiped.
                if (SensorRecord* s = sensors.At(at.first, slot); s && s->Name.isEmpty())
                    *s = MakeBlankSensor();
            }
            if (SensorRecord* s = sensors.At(at.first, at.second))
                *s = sensor;
        }
        // Writing waits for a second pass, so that the table holds all sensors of an item before
        // the item is saved. An item with three sensors is saved three times with the same
        // content.
        for (const auto& [at, sensor] : project.Sensors) {
            if (!WriteEquipSensors(projectBase, sensors, at.first)) {
                SetError(error, QStringLiteral("cannot write the sensors of item %1").arg(at.first));
                return false;
            }
        }
    }
    for (const auto& [name, look] : project.Pictures) {
        if (!SaveBytes(root + project.BmpFolder + QLatin1Char('/') + name, PictureBytes(look), error))
            return false;
    }
    return true;
}

}  // namespace granary
