/*
 * Loads and saves the sensor table of a project in two files of fixed-size records, one for the
 * sensors and one for their delays, with a given slot of an item at the same record number in
 * both. LoadSensorTables blanks the table, fills it from the files, takes over a newer-layout file
 * when that one is more recent, and creates a sensor or timing file that does not exist.
 * WriteEquipSensors and ReloadEquipSensors move the slots of a single item between table and
 * files. Problems in loading do not stop it: they are collected in the report, as flags and as
 * lines of text.
 */
#include "interlocks/sensor_files.h"

#include "util/file_lookup.h"
#include "util/packed.h"
#include "util/atomic_file.h"

#include <QFile>
#include <QFileInfo>

namespace granary {

namespace {

const QString SenSuffix = QStringLiteral(".sen");
const QString StiSuffix = QStringLiteral(".sti");
const QString NewSuffix = QStringLiteral(".sen_new");

// Invalid records are named one per line up to this many; the rest are counted.
constexpr int InvalidLinesShown = 10;

// Packing and unpacking both run through this one list, so the order and widths here are the file
// layout; moving or resizing a field would misread existing files.
template <class Archive, class Record> void SensorFields(Archive& a, Record& r)
{
    a.U8(r.Kind);
    a.U8(r.Source);
    a.Text(r.Name, 16);
    for (auto& addr : r.Addr)
        ChanFields(a, addr);
    for (auto& text : r.Texts)
        a.Text(text, 8);
    a.Words(r.Flags);
    a.I32(r.NoOperationTime);
    a.I32(r.ChatterTime);
    a.I16(r.StartDelay);
}

bool KnownKinds(const SensorRecord& r)
{
    // Kind and source are the fields tested to tell a damaged record; the others are taken as they
    // come.
    return r.Kind < SensorKindCount && r.Source < SensorSourceCount;
}

// The bytes of record `number` (from 1); shorter than `size`, or empty, past the end.
QByteArrayView RecordAt(const QByteArray& data, qint64 number, int size)
{
    // Numbers start at 1: record 3 of size 10 begins at byte 20. In a file of 25 bytes it comes
    // back as 5 bytes, which callers recognise as cut by comparing sizes.
    const qint64 offset = (number - 1) * size;
    if (offset >= data.size())
        return {};
    return QByteArrayView(data).sliced(offset, qMin<qint64>(size, data.size() - offset));
}

std::optional<QByteArray> ReadWhole(const QString& path)
{
    QFile file(path);
    // An empty file gives an empty array, not nullopt, and is therefore reported as too short
    // rather than unreadable.
    if (!OpenPlainFile(file))
        return std::nullopt;
    return file.readAll();
}

// Writes `block` (whole records) from record `firstNumber` on. The file keeps
// its other records; a short one is first filled with `blank` records up to
// `recordCount`, from its last whole record on, so no reader meets a cut record.
bool WriteRecordsInPlace(const QString& path, int size, qint64 recordCount, const QByteArray& blank,
    qint64 firstNumber, const QByteArray& block)
{
    const qint64 offset = (firstNumber - 1) * size;
    const qint64 fullSize = qMax(recordCount * size, offset + block.size());
    // With no file to preserve, the complete image is built in memory and put in place in one
    // step.
    if (!QFileInfo(path).isFile()) {
        QByteArray image = blank.repeated(fullSize / size);
        image.replace(offset, block.size(), block);
        return ReplaceFileAtomically(path, image);
    }
    // Rounds down to whole records: 25 bytes at record size 10 give 20, so the blanks start by
    // overwriting the 5 bytes of the cut record.
    const qint64 whole = QFileInfo(path).size() / size * size;
    std::vector<FilePart> parts;
    if (whole < fullSize)
        parts.push_back({ whole, blank.repeated((fullSize - whole) / size) });
    // Listed after the blanks because the two ranges can overlap; in the other order blanks could
    // cover the new records.
    parts.push_back({ offset, block });
    return WriteFileParts(path, parts);
}

// Puts load problems into words for the report. It keeps a reference, so the report must outlive
// it, and RecordCount has to be set before Short is called, which prints it as the end of the
// range.
class ReportWriter
{
public:
    ReportWriter(SensorLoadReport& report, const QString& projectBase)
        : report_(report)
        , name_(QFileInfo(projectBase).fileName())
    {
    }

    QString File(const QString& suffix) const { return name_ + suffix; }

    void Unreadable(const QString& suffix)
    {
        report_.Lines << QStringLiteral("ДАТЧИКИ: ФАЙЛ %1 НЕ ЧИТАЕТСЯ").arg(File(suffix));
    }
    void Unwritten(const QString& suffix)
    {
        report_.WriteFailed = true;
        report_.Lines << QStringLiteral("ДАТЧИКИ: НЕ УДАЛОСЬ ЗАПИСАТЬ ФАЙЛ %1").arg(File(suffix));
    }
    void Short(const QString& suffix, qint64 first)
    {
        report_.Lines << QStringLiteral("ДАТЧИКИ: ФАЙЛ %1 КОРОЧЕ ТАБЛИЦЫ: ЗАПИСИ %2..%3 ПУСТЫ")
                             .arg(File(suffix))
                             .arg(first)
                             .arg(report_.RecordCount);
    }
    void Invalid(const QString& suffix, const QList<qint64>& numbers)
    {
        // Turns a record number back into a sensor, counted from 1, and an item, counted from 0.
        // If an item had 4 slots, number 10 would be sensor 9 % 4 + 1 = 2 of item 9 / 4 = 2.
        for (int k = 0; k < numbers.size() && k < InvalidLinesShown; ++k) {
            const qint64 n = numbers[k];
            report_.Lines << QStringLiteral("ДАТЧИКИ: ЗАПИСЬ %1 ФАЙЛА %2 ИСПОРЧЕНА: ДАТЧИК %3 ЭЛЕМЕНТА %4 НЕ ЗАГРУЖЕН")
                                 .arg(n)
                                 .arg(File(suffix))
                                 .arg((n - 1) % SensorSlots + 1)
                                 .arg((n - 1) / SensorSlots);
        }
        if (numbers.size() > InvalidLinesShown)
            report_.Lines << QStringLiteral("ДАТЧИКИ: ЕЩЁ %1 ИСПОРЧЕННЫХ ЗАПИСЕЙ В ФАЙЛЕ %2")
                                 .arg(numbers.size() - InvalidLinesShown)
                                 .arg(File(suffix));
    }

private:
    SensorLoadReport& report_;
    QString name_;
};

// Fills the slots from the records of one sensor-file image (either layout);
// returns the first missing record number (0 = none).
qint64 DecodeSensors(const QByteArray& data, int size, std::optional<SensorRecord> (*unpack)(QByteArrayView),
    SensorTable& sensors, QList<qint64>& invalid)
{
    // Slots whose record is missing or invalid are not touched, so the caller must have blanked
    // the table first.
    qint64 firstMissing = 0;
    for (int e = 0; e < sensors.Rows(); ++e) {
        for (int s = 0; s < SensorSlots; ++s) {
            const qint64 n = SensorRecordNumber(e, s);
            const QByteArrayView bytes = RecordAt(data, n, size);
            if (bytes.size() < size) {
                if (firstMissing == 0)
                    firstMissing = n;
                continue;
            }
            if (const std::optional<SensorRecord> r = unpack(bytes))
                *sensors.At(e, s) = *r;
            else
                invalid << n;
        }
    }
    return firstMissing;
}

// Packs the table row by row, slot by slot, which must match the numbering of SensorRecordNumber,
// since the decoder finds records by that number.
QByteArray SensorImage(const SensorTable& sensors)
{
    QByteArray image;
    image.reserve(qsizetype(sensors.Rows()) * SensorSlots * SensorFileRecordSize);
    for (int e = 0; e < sensors.Rows(); ++e)
        for (int s = 0; s < SensorSlots; ++s)
            image += PackSensorRecord(*sensors.At(e, s));
    return image;
}

}  // namespace

SensorRecord MakeBlankSensor()
{
    SensorRecord r;
    r.Name = QString(16, QLatin1Char(' '));
    r.Texts.fill(QString(8, QLatin1Char(' ')));
    return r;
}

QByteArray PackSensorRecord(const SensorRecord& record)
{
    QByteArray out;
    out.reserve(SensorFileRecordSize);
    PackArchive a(out);
    SensorFields(a, record);
    return out;
}

// Gives nothing for too few bytes as well as for an unknown kind or source; a caller that needs to
// tell the two apart checks the size first, as DecodeSensors does.
std::optional<SensorRecord> UnpackSensorRecord(QByteArrayView bytes)
{
    if (bytes.size() < SensorFileRecordSize)
        return std::nullopt;
    SensorRecord r;
    UnpackArchive a(bytes.first(SensorFileRecordSize));
    SensorFields(a, r);
    if (!KnownKinds(r))
        return std::nullopt;
    return r;
}

QByteArray PackSensorTimeRecord(const SensorTimeRecord& record)
{
    QByteArray out;
    out.reserve(SensorTimeRecordSize);
    PackArchive a(out);
    a.Words(record.Delays);
    return out;
}

std::optional<SensorTimeRecord> UnpackSensorTimeRecord(QByteArrayView bytes)
{
    if (bytes.size() < SensorTimeRecordSize)
        return std::nullopt;
    SensorTimeRecord r;
    UnpackArchive a(bytes.first(SensorTimeRecordSize));
    a.Words(r.Delays);
    return r;
}

// Reads the fields in file order, since the reader moves on with each call; that is why all 24
// characters of a text are read though 8 are kept. NoOperationTime, ChatterTime and StartDelay are
// not in this layout and keep their defaults until LoadSensorTables copies them from the sensor
// file.
std::optional<SensorRecord> UnpackSensorNewRecord(QByteArrayView bytes)
{
    if (bytes.size() < SensorNewRecordSize)
        return std::nullopt;
    PackedReader in(bytes.data(), SensorNewRecordSize);
    SensorRecord r;
    r.Kind = in.U8();
    r.Source = in.U8();
    r.Name = in.Text(16);
    // The newer layout keeps each address in bytes, in the order of ChanRecord.
    for (ChanRecord& addr : r.Addr) {
        addr.Flags = in.U8();
        addr.Controller = in.U8();
        addr.Card = in.U8();
        addr.Channel = in.U8();
    }
    // Its texts are 24 characters; the current record shows the first 8.
    for (QString& text : r.Texts)
        text = in.Text(24).left(8);
    for (qint16& flags : r.Flags)
        flags = in.I16();
    if (!KnownKinds(r))
        return std::nullopt;
    return r;
}

// Tells whether sensor records failed to load. Trouble with the timing file or with writing does
// not count, because it takes no sensor record from the table.
bool SensorLoadReport::SensorsLost() const
{
    return SensorFileUnreadable || NewFileUnreadable || FirstMissingSensorRecord != 0 || FirstMissingNewRecord != 0
        || !InvalidSensorRecords.isEmpty() || !InvalidNewRecords.isEmpty();
}

// Runs in stages: blank the table, try the newer-layout file, fall back to the sensor file, then
// read the delays. Blanks are replaced only by records that decode, so each slot ends up with a
// defined entry whatever happens to the files.
SensorLoadReport LoadSensorTables(const QString& projectBase, int equipCount, SensorTable& sensors)
{
    SensorLoadReport report;
    sensors.Resize(equipCount);
    const SensorRecord blank = MakeBlankSensor();
    for (int e = 0; e < sensors.Rows(); ++e) {
        for (int s = 0; s < SensorSlots; ++s) {
            *sensors.At(e, s) = blank;
            *sensors.TimeAt(e, s) = SensorTimeRecord {};
        }
    }
    report.RecordCount = qint64(sensors.Rows()) * SensorSlots;
    if (projectBase.isEmpty())
        return report;
    ReportWriter rw(report, projectBase);

    const QString senPath = FindFileCaseInsensitive(projectBase + SenSuffix);
    const QString stiPath = FindFileCaseInsensitive(projectBase + StiSuffix);
    const QString newPath = FindFileCaseInsensitive(projectBase + NewSuffix);
    const QFileInfo senInfo(senPath);
    const QFileInfo newInfo(newPath);

    std::optional<QByteArray> sen;
    if (senInfo.isFile()) {
        sen = ReadWhole(senPath);
        // Remembered as unreadable, not as absent, so that the file is not replaced by a blank one
        // further down.
        if (!sen) {
            report.SensorFileUnreadable = true;
            rw.Unreadable(SenSuffix);
        }
    }

    // A newer-layout file is taken over once: the sensor file written from it
    // is newer, and from then on the sensor file (with the dialog's and the
    // controllers' later changes) is what loads.
    bool converted = false;
    // A sensor file of the same time wins, as the test is strict.
    if (newInfo.isFile() && (!senInfo.isFile() || newInfo.lastModified() > senInfo.lastModified())) {
        if (const std::optional<QByteArray> data = ReadWhole(newPath)) {
            report.FirstMissingNewRecord
                = DecodeSensors(*data, SensorNewRecordSize, &UnpackSensorNewRecord, sensors, report.InvalidNewRecords);
            if (report.FirstMissingNewRecord != 0)
                rw.Short(NewSuffix, report.FirstMissingNewRecord);
            rw.Invalid(NewSuffix, report.InvalidNewRecords);
            // What the newer layout does not hold stays as the sensor file had it.
            for (int e = 0; sen && e < sensors.Rows(); ++e) {
                for (int s = 0; s < SensorSlots; ++s) {
                    const auto old = UnpackSensorRecord(RecordAt(*sen, SensorRecordNumber(e, s), SensorFileRecordSize));
                    SensorRecord& r = *sensors.At(e, s);
                    // Slots without a sensor, and those whose old record does not decode, are left
                    // alone, so their times stay at the defaults.
                    if (old && r.Kind != 0) {
                        r.NoOperationTime = old->NoOperationTime;
                        r.ChatterTime = old->ChatterTime;
                        r.StartDelay = old->StartDelay;
                    }
                }
            }
            // Set before the write is tried: even if that fails, the table keeps the converted
            // records and the older sensor file is not decoded over them.
            converted = true;
            if (ReplaceFileAtomically(senPath, SensorImage(sensors))) {
                report.NewFileConverted = true;
                report.Lines << QStringLiteral("ДАТЧИКИ: ФАЙЛ %1 ПРЕОБРАЗОВАН В %2").arg(rw.File(NewSuffix), rw.File(SenSuffix));
            } else {
                rw.Unwritten(SenSuffix);
            }
        } else {
            report.NewFileUnreadable = true;
            rw.Unreadable(NewSuffix);
        }
    } else if (newInfo.isFile()) {
        report.NewFileOutdated = true;
        report.Lines << QStringLiteral("ДАТЧИКИ: ФАЙЛ %1 СТАРЕЕ %2 И НЕ ИСПОЛЬЗУЕТСЯ").arg(rw.File(NewSuffix), rw.File(SenSuffix));
    }

    if (!converted) {
        if (sen) {
            report.FirstMissingSensorRecord = DecodeSensors(
                *sen, SensorFileRecordSize, &UnpackSensorRecord, sensors, report.InvalidSensorRecords);
            if (report.FirstMissingSensorRecord != 0)
                rw.Short(SenSuffix, report.FirstMissingSensorRecord);
            rw.Invalid(SenSuffix, report.InvalidSensorRecords);
        } else if (!senInfo.isFile() && !ReplaceFileAtomically(senPath, SensorImage(sensors))) {
            rw.Unwritten(SenSuffix);
        }
    }

    if (QFileInfo(stiPath).isFile()) {
        if (const std::optional<QByteArray> sti = ReadWhole(stiPath)) {
            for (int e = 0; e < sensors.Rows(); ++e) {
                for (int s = 0; s < SensorSlots; ++s) {
                    const qint64 n = SensorRecordNumber(e, s);
                    // A time record fails to unpack only when the file is too short, so a failure
                    // is counted as missing, not as invalid.
                    if (const auto t = UnpackSensorTimeRecord(RecordAt(*sti, n, SensorTimeRecordSize)))
                        *sensors.TimeAt(e, s) = *t;
                    else if (report.FirstMissingTimeRecord == 0)
                        report.FirstMissingTimeRecord = n;
                }
            }
            if (report.FirstMissingTimeRecord != 0)
                rw.Short(StiSuffix, report.FirstMissingTimeRecord);
        } else {
            report.TimeFileUnreadable = true;
            rw.Unreadable(StiSuffix);
        }
    } else if (!ReplaceFileAtomically(stiPath, QByteArray(report.RecordCount * SensorTimeRecordSize, '\0'))) {
        rw.Unwritten(StiSuffix);
    }
    return report;
}

bool WriteEquipSensors(const QString& projectBase, const SensorTable& sensors, int equip)
{
    if (projectBase.isEmpty() || equip < 0 || equip >= sensors.Rows())
        return false;
    QByteArray senBlock;
    QByteArray stiBlock;
    // The slots of an item have consecutive record numbers, so each file needs one block, starting
    // at the number of slot 0.
    for (int s = 0; s < SensorSlots; ++s) {
        senBlock += PackSensorRecord(*sensors.At(equip, s));
        stiBlock += PackSensorTimeRecord(*sensors.TimeAt(equip, s));
    }
    const qint64 count = qint64(sensors.Rows()) * SensorSlots;
    const qint64 first = SensorRecordNumber(equip, 0);
    const bool senOk = WriteRecordsInPlace(FindFileCaseInsensitive(projectBase + SenSuffix), SensorFileRecordSize,
        count, PackSensorRecord(MakeBlankSensor()), first, senBlock);
    // The timing file is written even when the sensor file was not: the two
    // hold different fields and one failing does not spoil the other.
    const bool stiOk = WriteRecordsInPlace(FindFileCaseInsensitive(projectBase + StiSuffix), SensorTimeRecordSize,
        count, QByteArray(SensorTimeRecordSize, '\0'), first, stiBlock);
    return senOk && stiOk;
}

// Takes one item's slots back from the files, all or nothing: both blocks are read in full before
// the table is changed, so on false the table is as it was.
bool ReloadEquipSensors(const QString& projectBase, SensorTable& sensors, int equip)
{
    if (projectBase.isEmpty() || equip < 0 || equip >= sensors.Rows())
        return false;
    const qint64 first = SensorRecordNumber(equip, 0);
    const auto readBlock = [first](const QString& path, int size) -> std::optional<QByteArray> {
        QFile file(FindFileCaseInsensitive(path));
        if (!OpenPlainFile(file) || !file.seek((first - 1) * size))
            return std::nullopt;
        QByteArray block = file.read(qint64(size) * SensorSlots);
        if (block.size() != qsizetype(size) * SensorSlots)
            return std::nullopt;
        return block;
    };
    const std::optional<QByteArray> sen = readBlock(projectBase + SenSuffix, SensorFileRecordSize);
    const std::optional<QByteArray> sti = readBlock(projectBase + StiSuffix, SensorTimeRecordSize);
    if (!sen || !sti)
        return false;
    for (int slot = 0; slot < SensorSlots; ++slot) {
        const std::optional<SensorRecord> record
            = UnpackSensorRecord(QByteArrayView(*sen).sliced(qsizetype(slot) * SensorFileRecordSize, SensorFileRecordSize));
        const std::optional<SensorTimeRecord> time = UnpackSensorTimeRecord(
            QByteArrayView(*sti).sliced(qsizetype(slot) * SensorTimeRecordSize, SensorTimeRecordSize));
        // A record the evaluation does not know leaves the slot empty, as the
        // start-up's load does.
        *sensors.At(equip, slot) = record.value_or(MakeBlankSensor());
        *sensors.TimeAt(equip, slot) = time.value_or(SensorTimeRecord {});
    }
    return true;
}

std::function<void(const SensorTable&, int)> MakeSensorSaver(const QString& projectBase,
    std::function<void(const QString&)> log, std::function<void(int equip)> saved)
{
    // The base path and both callbacks are captured by value, so the saver can outlive the
    // arguments it was made from. A failed write calls log and skips saved, which therefore
    // reports that both files were written. Either callback may be empty.
    return [projectBase, log = std::move(log), saved = std::move(saved)](const SensorTable& sensors, int equip) {
        if (!WriteEquipSensors(projectBase, sensors, equip)) {
            if (log)
                log(QStringLiteral("ДАТЧИКИ: НЕ УДАЛОСЬ ЗАПИСАТЬ ДАТЧИКИ ЭЛЕМЕНТА %1 В ФАЙЛЫ %2.sen, %2.sti")
                        .arg(equip)
                        .arg(QFileInfo(projectBase).fileName()));
            return;
        }
        if (saved)
            saved(equip);
    };
}

}  // namespace granary
