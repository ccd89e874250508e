/*
 * Reads and writes plan files as fixed-size records, finding each one by multiplying its slot
 * number by PlanRecordSize; the header occupies the place slot 0 would have. The single-record
 * functions go through WriteInPlace and ReadAt, which look up the path on each call and touch one
 * range of bytes. ReadPlanFile instead loads the file through PlanFileReader, whose Open has to
 * run before Header or Slot can return plan data. WritePlanFile builds the complete image in
 * memory before replacing the file.
 */
#include "model/plan_file.h"

#include "util/file_lookup.h"
#include "util/atomic_file.h"

#include <QFile>
#include <QFileInfo>

namespace granary {

namespace {

// The largest plan: header plus 1023 slots. Bytes past it belong to no slot.
constexpr qint64 MaxPlanBytes = qint64 { PlanRecordSize } * 1024;

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString NoFileText(const QString& path)
{
    return QStringLiteral("НЕ УДАЛОСЬ ОТКРЫТЬ ФАЙЛ ПЛАНА %1").arg(path);
}

QString WriteFailedText(const QString& path)
{
    return QStringLiteral("ОШИБКА ЗАПИСИ ФАЙЛА ПЛАНА %1").arg(path);
}

// Writes `bytes` at `offset` of an existing file, nothing else.
bool WriteInPlace(const QString& planPath, qint64 offset, const QByteArray& bytes, QString* error)
{
    const QString path = FindFileCaseInsensitive(planPath);
    // A missing path or a directory stops here, so WriteFileParts is reached only when a plan file
    // was found.
    if (!QFileInfo(path).isFile()) {
        SetError(error, NoFileText(path));
        return false;
    }
    const bool ok = WriteFileParts(path, { { offset, bytes } });
    if (!ok)
        SetError(error, WriteFailedText(path));
    return ok;
}

// True means only that the file was opened: after a failed seek `out` is empty, and near the end
// of the file it is shorter than `size`. Callers have to judge the length themselves.
bool ReadAt(const QString& planPath, qint64 offset, qint64 size, QByteArray& out, QString* error)
{
    const QString path = FindFileCaseInsensitive(planPath);
    QFile file(path);
    if (!OpenPlainFile(file)) {
        SetError(error, NoFileText(path));
        return false;
    }
    out = file.seek(offset) ? file.read(size) : QByteArray();
    return true;
}

}  // namespace

bool SaveEquipRecord(const std::vector<EquipRecord>& equip, const QString& planPath, int index, QString* error)
{
    if (index < 1 || index >= static_cast<qint64>(equip.size())) {
        SetError(error, QStringLiteral("НЕДОПУСТИМЫЙ НОМЕР ЭЛЕМЕНТА %1 ДЛЯ ЗАПИСИ В ФАЙЛ ПЛАНА").arg(index));
        return false;
    }
    // The index is widened before multiplying, so the offset is computed in 64 bits. Slot 3 starts
    // at 3 * 636 = 1908.
    return WriteInPlace(planPath, qint64 { index } * PlanRecordSize, PackEquipRecord(equip[size_t(index)]), error);
}

std::optional<EquipRecord> ReadEquipRecord(const QString& planPath, int index, QString* error)
{
    if (index < 1) {
        SetError(error, QStringLiteral("НЕДОПУСТИМЫЙ НОМЕР ЭЛЕМЕНТА %1").arg(index));
        return std::nullopt;
    }
    QByteArray bytes;
    if (!ReadAt(planPath, qint64 { index } * PlanRecordSize, PlanRecordSize, bytes, error))
        return std::nullopt;
    // No upper limit is checked before reading; a slot past the end shows up here as too few bytes
    // to unpack.
    std::optional<EquipRecord> record = UnpackEquipRecord(bytes);
    if (!record)
        SetError(error, QStringLiteral("В ФАЙЛЕ ПЛАНА НЕТ ЗАПИСИ ЭЛЕМЕНТА %1").arg(index));
    return record;
}

std::optional<PlanHeaderRecord> ReadPlanHeader(const QString& planPath, QString* error)
{
    QByteArray bytes;
    if (!ReadAt(planPath, 0, PlanRecordSize, bytes, error))
        return std::nullopt;
    return UnpackPlanHeader(bytes);
}

bool WritePlanHeader(const QString& planPath, const PlanHeaderRecord& header, QString* error)
{
    return WriteInPlace(planPath, 0, PackPlanHeader(header).left(PlanHeaderUsedSize), error);
}

bool PlanFileReader::Open(const QString& planPath, QString* error)
{
    // Cleared first, so after a failed Open the reader holds no slots instead of those of the plan
    // opened before.
    data_.clear();
    const QString path = FindFileCaseInsensitive(planPath);
    QFile file(path);
    if (!OpenPlainFile(file)) {
        SetError(error, NoFileText(path));
        return false;
    }
    data_ = file.read(MaxPlanBytes);
    return true;
}

PlanHeaderRecord PlanFileReader::Header() const
{
    return UnpackPlanHeader(data_);
}

int PlanFileReader::SlotRecords() const
{
    // The division drops a record cut short at the end, and the header is then subtracted: 2000
    // bytes give 3 whole records, hence 2 slots. An empty file would give -1 without the lower
    // bound.
    return static_cast<int>(qMax<qsizetype>(data_.size() / PlanRecordSize - 1, 0));
}

std::optional<EquipRecord> PlanFileReader::Slot(int index) const
{
    // This check also keeps the slice below inside data_, which sliced() requires.
    if (index < 1 || index > SlotRecords())
        return std::nullopt;
    return UnpackEquipRecord(QByteArrayView(data_).sliced(qsizetype { index } * PlanRecordSize, PlanRecordSize));
}

bool ReadPlanFile(const QString& planPath, PlanFileContents& out, QString* error)
{
    out = PlanFileContents {};
    PlanFileReader reader;
    if (!reader.Open(planPath, error))
        return false;
    out.Header = reader.Header();
    const PlanCheck<PlanLayout> layout = PlanLayoutFromHeader(out.Header);
    // On a refusal `out` already carries the header, while its layout, table and missing list are
    // still at their defaults.
    if (!layout.Value) {
        SetError(error, layout.Refusal);
        return false;
    }
    out.Layout = *layout.Value;
    const int count = out.Layout.Capacity.EquipCount;
    // One entry extra lets a slot number index the table directly.
    out.Equip.assign(size_t(count) + 1, EquipRecord {});
    if (out.Header.PlanPresent == 0)
        return true;
    for (int i = 1; i <= count; ++i) {
        if (std::optional<EquipRecord> slot = reader.Slot(i))
            out.Equip[size_t(i)] = std::move(*slot);
        else
            out.MissingSlots.push_back(i);
    }
    return true;
}

bool WritePlanFile(
    const QString& planPath, const PlanHeaderRecord& header, const std::vector<EquipRecord>& equip, QString* error)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(qMax<size_t>(equip.size(), 1)) * PlanRecordSize);
    bytes.append(PackPlanHeader(header));
    // Slot 0 is skipped because the header already fills its place, which puts slot i at i *
    // PlanRecordSize.
    for (size_t i = 1; i < equip.size(); ++i)
        bytes.append(PackEquipRecord(equip[i]));

    const QString path = FindFileCaseInsensitive(planPath);
    if (!ReplaceFileAtomically(path, bytes)) {
        SetError(error, WriteFailedText(path));
        return false;
    }
    return true;
}

}  // namespace granary
