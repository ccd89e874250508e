#include "startup/path_ini.h"

#include "util/atomic_file.h"
#include "util/text_lines.h"
#include "util/file_lookup.h"

#include <QFile>
#include <array>

namespace granary {

namespace {

// A folder of the file as a prefix of file names: mapped into the program
// folder, and still ending with a separator when the file gave one.
QString FolderPrefix(const QString& programFolder, const QString& raw)
{
    QString path = ProjectPath(programFolder, programFolder, raw);
    const QString trimmed = raw.trimmed();
    const bool endsWithSeparator
        = trimmed.isEmpty() || trimmed.endsWith(QLatin1Char('\\')) || trimmed.endsWith(QLatin1Char('/'));
    if (endsWithSeparator && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

}  // namespace

void ReadPathIni(const QString& programFolder, FolderSettings& folders)
{
    // A missing file reads as an empty one: every folder takes its default.
    QFile file(FindFileCaseInsensitive(programFolder + QStringLiteral("/path.ini")));
    ReadPathIniBytes(programFolder, OpenPlainFile(file) ? file.readAll() : QByteArray(), folders);
}

void ReadPathIniBytes(const QString& programFolder, const QByteArray& bytes, FolderSettings& folders)
{
    struct Section
    {
        const char16_t* header;
        QString FolderSettings::*folder;
        QString defaultValue;
    };
    const std::array<Section, 6> sections { {
        { u"[ПУТЬ_К_БАЗЕ_ДАННЫХ]", &FolderSettings::DataPath, programFolder + QStringLiteral("/DATA/") },
        { u"[ПУТЬ_К_BMP_файлам]", &FolderSettings::BmpPath, programFolder },
        { u"[ПУТЬ_К_АРХИВАМ]", &FolderSettings::ArchivePath, programFolder + QStringLiteral("/ARJ/") },
        { u"[ПУТЬ_К_log_файлам]", &FolderSettings::LogPath, programFolder + QStringLiteral("/ARJ/") },
        { u"[ПУТЬ_К_ФАЙЛУ_С_ПАРОЛЯМИ]", &FolderSettings::PasswordPath, programFolder + QStringLiteral("/") },
        { u"[ПУТЬ_К_ФАЙЛУ_КОММУТАТОРУ]", &FolderSettings::CommutPath, programFolder + QStringLiteral("/DATA/") },
    } };

    TextLines lines(bytes);
    bool reading = true;
    for (const Section& section : sections) {
        if (reading) {
            reading = false;
            if (!lines.AtEnd() && lines.Read() == QString::fromUtf16(section.header) && !lines.AtEnd()) {
                QString value = lines.Read();
                // "$\\" marks a network path in front of its two separators.
                if (value.size() > 3 && value.startsWith(QLatin1String("$\\\\")))
                    value.remove(QLatin1String("$\\\\"));
                folders.*section.folder = FolderPrefix(programFolder, value);
                reading = true;
                continue;
            }
        }
        folders.*section.folder = section.defaultValue;
    }
}

}  // namespace granary
