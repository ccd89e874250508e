/*
 * Keeps the crop table in step with culture.txt, and the crop check switch in step with the plan
 * header. Loading fills names and codes by line position, so line k of the file becomes entry k of
 * the table, and adding a crop writes the file first and the table second. The switch is one field
 * of the plan's first record, which is unpacked, changed and packed again as a whole.
 */
#include "startup/crops.h"

#include "util/text_lines.h"
#include "util/cp1251.h"
#include "util/file_lookup.h"
#include "util/atomic_file.h"

#include "model/equip_record.h"

#include <QFile>
#include <QFileInfo>

namespace granary {

// A line's position is its table index, and a plan slot's CropIdx points at that index. Reordering
// these lines would therefore change which crop an existing plan names.
QStringList DefaultCropLines()
{
    return {
        QStringLiteral("пустой;     "),
        QStringLiteral("Пшеница 2 класс;пш.2"),
        QStringLiteral("Пшеница 3 класс;пш.3"),
        QStringLiteral("Пшеница 4 класс;пш.4"),
        QStringLiteral("Пшеница 5 класс;пш.5"),
        QStringLiteral("Пшеница 6 класс;пш.6"),
        QStringLiteral("Ячмень продовольственый;яч.п"),
        QStringLiteral("Ячмень фуражный;яч.ф"),
        QStringLiteral("Подсолнечник 1;под1"),
        QStringLiteral("Подсолнечник 2;под2"),
        QStringLiteral("Рожь;рожь"),
        QStringLiteral("Кукуруза;кук."),
        QStringLiteral("Рис;рис"),
        QStringLiteral("Рапс;рапс"),
        QStringLiteral("Овес;овес"),
    };
}

namespace {

bool WriteDefaultFile(const QString& path)
{
    // The lines are encoded as cp1251 with CRLF ends, the same form AddCrop appends.
    QByteArray bytes;
    for (const QString& line : DefaultCropLines())
        bytes += ToCp1251(line) + "\r\n";
    return ReplaceFileAtomically(path, bytes);
}

}  // namespace

void LoadCrops(const FolderSettings& folders, CropTable& crops)
{
    // The data folder is a prefix of its file names.
    const QString path = FindFileCaseInsensitive(folders.DataPath + QStringLiteral("culture.txt"));
    // The default list is written to disk first and then read back like any other file, so both
    // cases share one parser. If writing fails, the table is left untouched.
    if (!QFileInfo::exists(path) && !WriteDefaultFile(path))
        return;
    std::optional<TextLines> file = TextLines::Open(path);
    if (!file)
        return;
    // A longer file keeps the lines the table holds.
    QStringList lines;
    // The size is tested before the read, so no line past the table's end is taken.
    while (lines.size() < CropTableSize && !file->AtEnd())
        lines.append(file->Read());
    crops.CropCount = static_cast<qint16>(lines.size());
    for (qsizetype k = 0; k < lines.size(); ++k) {
        // "Рис;рис" gives the name "Рис" and the code "рис". Fields after the second are dropped,
        // and a blank line splits into one part and leaves both entries empty.
        const QStringList parts = lines.at(k).split(QLatin1Char(';'));
        const bool hasCode = parts.size() >= 2;
        crops.CropNames[static_cast<size_t>(k)] = hasCode ? parts.at(0) : QString();
        crops.CropCodes[static_cast<size_t>(k)] = hasCode ? parts.at(1) : QString();
    }
}

CropAddResult AddCrop(const FolderSettings& folders, CropTable& crops, const QString& name, const QString& shortName)
{
    CropAddResult result;
    if (name.isEmpty())
        return result;
    // With no short name, "Овес" is stored as "Овес;Овес", so the line has its separator and loads
    // with both fields filled.
    const QString code = shortName.isEmpty() ? name : shortName;
    auto unsafe = [](const QString& text) {
        return text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    };
    // A ";" would split the line into other fields; a line break would add a crop.
    if (unsafe(name) || unsafe(code)) {
        result.Refusal = QStringLiteral("НЕДОПУСТИМЫЙ СИМВОЛ \";\" В НАЗВАНИИ КУЛЬТУРЫ!");
        return result;
    }
    // A negative count is refused as well, because the count is cast to size_t below and -1 would
    // become a huge index.
    if (crops.CropCount < 0 || crops.CropCount >= CropTableSize) {
        result.Refusal = QStringLiteral("СПИСОК КУЛЬТУР ЗАПОЛНЕН! НЕ БОЛЕЕ %1 КУЛЬТУР.").arg(CropTableSize);
        return result;
    }
    const QString path = FindFileCaseInsensitive(folders.DataPath + QStringLiteral("culture.txt"));
    QByteArray bytes;
    QFile file(path);
    if (file.exists()) {
        if (!OpenPlainFile(file)) {
            result.Refusal = QStringLiteral("ОШИБКА ЗАПИСИ ФАЙЛА ") + path;
            return result;
        }
        bytes = file.readAll();
        file.close();
        // A last line without a line end would merge with the new one: "Рис;рис" followed by
        // "Овес;овес" would read back as a single crop.
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            bytes += "\r\n";
    }
    bytes += ToCp1251(name + QLatin1Char(';') + code) + "\r\n";
    if (!ReplaceFileAtomically(path, bytes)) {
        result.Refusal = QStringLiteral("ОШИБКА ЗАПИСИ ФАЙЛА ") + path;
        return result;
    }
    // The table changes after the file was replaced, so a failed write leaves the crop out of the
    // table too.
    crops.CropNames[size_t(crops.CropCount)] = name;
    crops.CropCodes[size_t(crops.CropCount)] = code;
    ++crops.CropCount;
    result.Added = true;
    return result;
}

bool SaveCropControl(const QString& planPath, bool enabled)
{
    const QString path = FindFileCaseInsensitive(planPath);
    QFile file(path);
    if (!file.exists() || !OpenPlainFile(file))
        return false;
    // A file shorter than one record has no complete header to carry over, so it is refused before
    // anything is written.
    QByteArray record = file.read(PlanRecordSize);
    if (record.size() != PlanRecordSize)
        return false;
    PlanHeaderRecord header = UnpackPlanHeader(record);
    header.CropControl = enabled ? 1 : 0;
    file.close();
    // Record 1 is rewritten in place as a whole; the slots behind it stay.
    return WriteFileParts(path, { { 0, PackPlanHeader(header) } });
}

void ReadCropControl(const QString& planPath, Settings& settings)
{
    QFile file(FindFileCaseInsensitive(planPath));
    if (!OpenPlainFile(file))
        return;
    const QByteArray record = file.read(PlanRecordSize);
    // The stored switch can turn the check on but not off: with 0 or another value, the setting
    // keeps what it had before.
    if (record.size() == PlanRecordSize && UnpackPlanHeader(record).CropControl == 1)
        settings.CropControlEnabled = true;
}

}  // namespace granary
