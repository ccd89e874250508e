#include "util/ini_file.h"

#include "util/cp1251.h"
#include "util/text_trim.h"
#include "util/vb.h"
#include "util/atomic_file.h"

#include <QFile>
#include <cmath>
#include <optional>

namespace granary {

namespace {

// The value buffer of the profile functions held 260 characters including the
// terminating zero, so longer values reach the callers cut to 259.
constexpr int MaxValueLength = 259;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray TrimBlanks(const QByteArray& text)
{
    return TrimEnds(text, IsBlank);
}

bool SameName(const QString& fileName, const QString& wanted)
{
    return fileName.compare(wanted.trimmed(), Qt::CaseInsensitive) == 0;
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

QString BoolWord(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool BoolOf(const QString& value)
{
    const QString text = value.trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    const std::optional<double> number = ParseNumber(text);
    return number && std::isfinite(*number) && *number != 0.0;
}

// A default is taken only when it is also written back.
bool TakesDefault(const QString& value, const QString& defaultValue, bool writeIfDefault)
{
    return value.isEmpty() && !defaultValue.isEmpty() && writeIfDefault;
}

bool IsBlankName(const QString& section, const QString& key)
{
    return section.trimmed().isEmpty() || key.trimmed().isEmpty();
}

std::optional<QByteArray> ReadAll(const QString& path)
{
    QFile file(path);
    if (!OpenPlainFile(file))
        return std::nullopt;
    return file.readAll();
}

}  // namespace

// Where a key sits in the text: the matching section (if any), the matching
// entry line (if any) and the line after which a new entry of the section goes.
struct IniText::Location
{
    bool sectionFound = false;
    std::optional<size_t> entryLine;
    size_t insertAfter = 0;
};

IniText::IniText(QByteArray bytes)
    : bytes_(std::move(bytes))
{
    Parse();
}

void IniText::Parse()
{
    lines_.clear();
    qsizetype pos = 0;
    const qsizetype size = bytes_.size();
    while (pos < size) {
        Line line;
        const qsizetype nl = bytes_.indexOf('\n', pos);
        line.begin = pos;
        line.next = nl < 0 ? size : nl + 1;
        line.end = nl < 0 ? size : nl;
        if (line.end > pos && bytes_.at(line.end - 1) == '\r')
            --line.end;
        pos = line.next;

        const QByteArray text = TrimBlanks(bytes_.mid(line.begin, line.end - line.begin));
        if (text.isEmpty()) {
            line.kind = Line::Empty;
        } else if (text.at(0) == ';') {
            line.kind = Line::Comment;
        } else if (text.at(0) == '[') {
            line.kind = Line::Section;
            const qsizetype close = text.indexOf(']', 1);
            line.name = FromCp1251(TrimBlanks(text.mid(1, close < 0 ? -1 : close - 1)));
        } else {
            line.kind = Line::Entry;
            const qsizetype eq = text.indexOf('=');
            if (eq < 0) {
                line.name = FromCp1251(text);
            } else {
                line.name = FromCp1251(TrimBlanks(text.left(eq)));
                QByteArray value = TrimBlanks(text.mid(eq + 1));
                // A value wholly in matching quotes is given without them.
                if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
                    && value.back() == value.front())
                    value = value.mid(1, value.size() - 2);
                line.value = value;
            }
        }
        lines_.push_back(std::move(line));
    }
}

IniText::Location IniText::Locate(const QString& section, const QString& key) const
{
    Location loc;
    bool inSection = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Line::Section) {
            if (loc.sectionFound)
                break;  // only the first section of that name counts
            inSection = SameName(line.name, section);
            if (inSection) {
                loc.sectionFound = true;
                loc.insertAfter = i;
            }
            continue;
        }
        if (!inSection || line.kind == Line::Empty)
            continue;
        loc.insertAfter = i;
        if (line.kind == Line::Entry && !loc.entryLine && SameName(line.name, key))
            loc.entryLine = i;
    }
    return loc;
}

QString IniText::GetIniString(
    const QString& section, const QString& key, const QString& defaultValue, bool writeIfDefault)
{
    const Location loc = Locate(section, key);
    QString value = loc.entryLine ? FromCp1251(lines_[*loc.entryLine].value.left(MaxValueLength)) : QString();
    if (TakesDefault(value, defaultValue, writeIfDefault)) {
        value = defaultValue;
        WriteIniString(section, key, defaultValue);
    }
    return value;
}

bool IniText::WriteIniString(const QString& section, const QString& key, const QString& value)
{
    if (IsBlankName(section, key))
        return false;
    // A line break inside a value would start a new line of the file and
    // could plant keys of its own.
    QString flat = value;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray entry = ToCp1251(key.trimmed()) + '=' + ToCp1251(flat);
    const QByteArray lineBreak = LineBreakOf(bytes_);

    const Location loc = Locate(section, key);
    QByteArray out;
    if (loc.entryLine) {
        const Line& line = lines_[*loc.entryLine];
        out = bytes_.left(line.begin) + entry + bytes_.mid(line.end);
    } else if (loc.sectionFound) {
        // Lines split at '\n' only, so only the text's last line can lack it.
        const Line& after = lines_[loc.insertAfter];
        out = bytes_.left(after.next);
        EndLastLine(out, lineBreak);
        out += entry + lineBreak + bytes_.mid(after.next);
    } else {
        out = bytes_;
        EndLastLine(out, lineBreak);
        out += '[' + ToCp1251(section.trimmed()) + ']' + lineBreak + entry + lineBreak;
    }
    bytes_ = std::move(out);
    Parse();
    return true;
}

bool IniText::GetIniBool(const QString& section, const QString& key, bool defaultValue, bool writeIfDefault)
{
    return BoolOf(GetIniString(section, key, BoolWord(defaultValue), writeIfDefault));
}

bool IniText::WriteIniBool(const QString& section, const QString& key, bool value)
{
    return WriteIniString(section, key, BoolWord(value));
}

QString CIniFile::GetIniString(const QString& iniFileName, const QString& section, const QString& key,
    const QString& defaultValue, bool writeIfDefault) const
{
    QString value = IniText(ReadAll(iniFileName).value_or(QByteArray())).GetIniString(section, key);
    if (TakesDefault(value, defaultValue, writeIfDefault)) {
        value = defaultValue;
        WriteIniString(iniFileName, section, key, defaultValue);
    }
    return value;
}

bool CIniFile::WriteIniString(
    const QString& iniFileName, const QString& section, const QString& key, const QString& value) const
{
    if (IsBlankName(section, key))
        return false;
    QByteArray bytes;
    if (QFile::exists(iniFileName)) {
        std::optional<QByteArray> read = ReadAll(iniFileName);
        if (!read)
            return false;
        bytes = std::move(*read);
    }
    IniText text(std::move(bytes));
    text.WriteIniString(section, key, value);

    return ReplaceFileAtomically(iniFileName, text.Bytes());
}

bool CIniFile::GetIniBool(const QString& iniFileName, const QString& section, const QString& key, bool defaultValue,
    bool writeIfDefault) const
{
    return BoolOf(GetIniString(iniFileName, section, key, BoolWord(defaultValue), writeIfDefault));
}

bool CIniFile::WriteIniBool(const QString& iniFileName, const QString& section, const QString& key, bool value) const
{
    return WriteIniString(iniFileName, section, key, BoolWord(value));
}

}  // namespace granary
