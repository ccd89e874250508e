#include "startup/crops.h"

#include "util/text_lines.h"
#include "util/cp1251.h"
#include "util/file_lookup.h"
#include "util/atomic_file.h"

#include <QFileInfo>

namespace granary {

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
    if (!QFileInfo::exists(path) && !WriteDefaultFile(path))
        return;
    std::optional<TextLines> file = TextLines::Open(path);
    if (!file)
        return;
    // A longer file keeps the lines the table holds.
    QStringList lines;
    while (lines.size() < CropTableSize && !file->AtEnd())
        lines.append(file->Read());
    crops.CropCount = static_cast<qint16>(lines.size());
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QStringList parts = lines.at(k).split(QLatin1Char(';'));
        const bool hasCode = parts.size() >= 2;
        crops.CropNames[static_cast<size_t>(k)] = hasCode ? parts.at(0) : QString();
        crops.CropCodes[static_cast<size_t>(k)] = hasCode ? parts.at(1) : QString();
    }
}

}  // namespace granary
