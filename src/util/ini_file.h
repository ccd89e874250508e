#pragma once
// INI files with the usual private-profile behaviour: section and key names
// match in any letter case, values are cut to 259 characters, and a default is
// used only when it is also written back into the file.
#include <QByteArray>
#include <QString>
#include <vector>

namespace granary {

// An INI file's bytes held in memory, read and changed by the same rules as
// the file; a reader that takes a file whole (or a fuzz target) reads it here
// once instead of opening the file for every key.
class IniText
{
public:
    IniText() = default;
    explicit IniText(QByteArray bytes);

    const QByteArray& Bytes() const { return bytes_; }

    // A default that is written back changes Bytes().
    QString GetIniString(const QString& section, const QString& key, const QString& defaultValue = {},
        bool writeIfDefault = false);
    // false for a blank section or key; Bytes() then stay as they were.
    bool WriteIniString(const QString& section, const QString& key, const QString& value);
    bool GetIniBool(const QString& section, const QString& key, bool defaultValue = false, bool writeIfDefault = false);
    bool WriteIniBool(const QString& section, const QString& key, bool value);

private:
    // One line of the text, parsed once: [begin, end) without the line break,
    // `next` is where the following line starts.
    struct Line
    {
        enum Kind { Empty, Comment, Section, Entry };
        qsizetype begin = 0;
        qsizetype end = 0;
        qsizetype next = 0;
        Kind kind = Empty;
        QString name;  // section name or key, trimmed and decoded
        QByteArray value;  // entry value, trimmed and unquoted
    };

    struct Location;

    void Parse();
    Location Locate(const QString& section, const QString& key) const;

    QByteArray bytes_;
    std::vector<Line> lines_;
};

class CIniFile
{
public:
    QString strFullIniFileName;  // kept for the callers; the methods do not read it
    QString strInitFullProjectPath;

    QString GetIniString(const QString& iniFileName, const QString& section, const QString& key,
        const QString& defaultValue = {}, bool writeIfDefault = false) const;
    bool WriteIniString(
        const QString& iniFileName, const QString& section, const QString& key, const QString& value) const;
    bool GetIniBool(const QString& iniFileName, const QString& section, const QString& key, bool defaultValue = false,
        bool writeIfDefault = false) const;
    bool WriteIniBool(const QString& iniFileName, const QString& section, const QString& key, bool value) const;
};

}  // namespace granary
