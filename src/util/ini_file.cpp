#include "util/ini_file.h"

#include "util/cp1251.h"
#include "util/text_trim.h"
#include "util/vb.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>
#include <optional>
#include <vector>

namespace granary {

namespace {

// The value buffer of the profile functions held 260 characters including the
// terminating zero, so longer values reach the callers cut to 259.
constexpr int MaxValueLength = 259;

// One line of the file as raw bytes: [begin, end) without the line break,
// `next` is where the following line starts.
struct Line
{
    qsizetype begin;
    qsizetype end;
    qsizetype next;
};

std::vector<Line> SplitLines(const QByteArray& bytes)
{
    std::vector<Line> lines;
    qsizetype pos = 0;
    const qsizetype size = bytes.size();
    while (pos < size) {
        qsizetype nl = bytes.indexOf('\n', pos);
        qsizetype next = nl < 0 ? size : nl + 1;
        qsizetype end = nl < 0 ? size : nl;
        if (end > pos && bytes.at(end - 1) == '\r')
            --end;
        lines.push_back({ pos, end, next });
        pos = next;
    }
    return lines;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray TrimBlanks(const QByteArray& text)
{
    return TrimEnds(text, IsBlank);
}

enum class LineKind { Empty, Comment, Section, Entry };

struct ParsedLine
{
    LineKind kind = LineKind::Empty;
    QByteArray name;  // section name or key, trimmed
    QByteArray value;  // entry value, trimmed and unquoted
};

ParsedLine ParseLine(const QByteArray& bytes, const Line& line)
{
    ParsedLine parsed;
    const QByteArray text = TrimBlanks(bytes.mid(line.begin, line.end - line.begin));
    if (text.isEmpty())
        return parsed;
    if (text.at(0) == ';') {
        parsed.kind = LineKind::Comment;
        return parsed;
    }
    if (text.at(0) == '[') {
        parsed.kind = LineKind::Section;
        qsizetype close = text.indexOf(']', 1);
        parsed.name = TrimBlanks(text.mid(1, close < 0 ? -1 : close - 1));
        return parsed;
    }
    parsed.kind = LineKind::Entry;
    qsizetype eq = text.indexOf('=');
    if (eq < 0) {
        parsed.name = text;
        return parsed;
    }
    parsed.name = TrimBlanks(text.left(eq));
    QByteArray value = TrimBlanks(text.mid(eq + 1));
    // A value wholly in matching quotes is given without them.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    parsed.value = value;
    return parsed;
}

bool SameName(const QByteArray& fileName, const QString& wanted)
{
    return FromCp1251(fileName).compare(wanted.trimmed(), Qt::CaseInsensitive) == 0;
}

std::optional<QByteArray> ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Where a key sits in the file: the matching section (if any), the matching
// entry line (if any) and the line after which a new entry of the section goes.
struct Location
{
    bool sectionFound = false;
    std::optional<size_t> entryLine;
    size_t insertAfter = 0;
    QByteArray value;
};

Location Locate(const QByteArray& bytes, const std::vector<Line>& lines, const QString& section, const QString& key)
{
    Location loc;
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const ParsedLine parsed = ParseLine(bytes, lines[i]);
        if (parsed.kind == LineKind::Section) {
            if (loc.sectionFound)
                break;  // only the first section of that name counts
            inSection = SameName(parsed.name, section);
            if (inSection) {
                loc.sectionFound = true;
                loc.insertAfter = i;
            }
            continue;
        }
        if (!inSection || parsed.kind == LineKind::Empty)
            continue;
        loc.insertAfter = i;
        if (parsed.kind == LineKind::Entry && !loc.entryLine && SameName(parsed.name, key)) {
            loc.entryLine = i;
            loc.value = parsed.value;
        }
    }
    return loc;
}

QString ReadValue(const QString& path, const QString& section, const QString& key)
{
    const std::optional<QByteArray> bytes = ReadAll(path);
    if (!bytes)
        return {};
    const std::vector<Line> lines = SplitLines(*bytes);
    const Location loc = Locate(*bytes, lines, section, key);
    if (!loc.entryLine)
        return {};
    return FromCp1251(loc.value.left(MaxValueLength));
}

QByteArray LineBreakOf(const QByteArray& bytes)
{
    // New lines follow the file's own style; a new file gets the Windows one.
    if (bytes.isEmpty() || bytes.contains("\r\n"))
        return "\r\n";
    return bytes.contains('\n') ? QByteArray("\n") : QByteArray("\r\n");
}

// Text appended after the last line must start a line of its own; a last
// line ending in a bare CR only needs the LF that completes its break.
void EndLastLine(QByteArray& out, const QByteArray& lineBreak)
{
    if (out.isEmpty() || out.endsWith('\n'))
        return;
    out += out.endsWith('\r') ? QByteArray("\n") : lineBreak;
}

bool WriteValue(const QString& path, const QString& section, const QString& key, const QString& value)
{
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty())
        return false;
    QByteArray bytes;
    if (QFile::exists(path)) {
        std::optional<QByteArray> read = ReadAll(path);
        if (!read)
            return false;
        bytes = *read;
    }
    // A line break inside a value would start a new line of the file and
    // could plant keys of its own.
    QString flat = value;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray entry = ToCp1251(key.trimmed()) + '=' + ToCp1251(flat);
    const QByteArray lineBreak = LineBreakOf(bytes);

    const std::vector<Line> lines = SplitLines(bytes);
    const Location loc = Locate(bytes, lines, section, key);
    QByteArray out;
    if (loc.entryLine) {
        const Line& line = lines[*loc.entryLine];
        out = bytes.left(line.begin) + entry + bytes.mid(line.end);
    } else if (loc.sectionFound) {
        // Lines split at '\n' only, so only the file's last line can lack it.
        const Line& after = lines[loc.insertAfter];
        out = bytes.left(after.next);
        EndLastLine(out, lineBreak);
        out += entry + lineBreak + bytes.mid(after.next);
    } else {
        out = bytes;
        EndLastLine(out, lineBreak);
        out += '[' + ToCp1251(section.trimmed()) + ']' + lineBreak + entry + lineBreak;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(out) != out.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString BoolWord(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

}  // namespace

QString CIniFile::GetIniString(const QString& iniFileName, const QString& section, const QString& key,
    const QString& defaultValue, bool writeIfDefault) const
{
    QString value = ReadValue(iniFileName, section, key);
    if (value.isEmpty() && !defaultValue.isEmpty() && writeIfDefault) {
        value = defaultValue;
        WriteValue(iniFileName, section, key, defaultValue);
    }
    return value;
}

bool CIniFile::WriteIniString(
    const QString& iniFileName, const QString& section, const QString& key, const QString& value) const
{
    return WriteValue(iniFileName, section, key, value);
}

bool CIniFile::GetIniBool(const QString& iniFileName, const QString& section, const QString& key, bool defaultValue,
    bool writeIfDefault) const
{
    const QString text = GetIniString(iniFileName, section, key, BoolWord(defaultValue), writeIfDefault).trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    const std::optional<double> number = ParseNumber(text);
    return number && std::isfinite(*number) && *number != 0.0;
}

bool CIniFile::WriteIniBool(const QString& iniFileName, const QString& section, const QString& key, bool value) const
{
    return WriteValue(iniFileName, section, key, BoolWord(value));
}

}  // namespace granary
