/*
 * Decodes a whole cp1251 text and splits it into lines up front, so that reading afterwards only
 * steps through a list in memory.
 */
#include "util/text_lines.h"

#include "util/atomic_file.h"
#include "util/cp1251.h"

#include <QFile>
#include <QFileInfo>

namespace granary {

TextLines::TextLines(const QByteArray& bytes)
{
    const QString text = FromCp1251(bytes);
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines_.append(text.mid(start, i - start));
        // CR LF is one break: "a\r\nb" gives "a" and "b", with no empty line between them.
        if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // A break at the very end starts no further line: "a\n" is one line, and empty input has none.
    if (start < size)
        lines_.append(text.mid(start));
}

std::optional<TextLines> TextLines::Open(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !OpenPlainFile(file))
        return std::nullopt;
    return TextLines(file.readAll());
}

std::optional<QStringList> TextLines::ReadAll(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    std::optional<TextLines> text = Open(path);
    if (!text)
        return std::nullopt;
    return text->lines_;
}

QString TextLines::Read()
{
    // For a text with no lines, this gives the still empty last_.
    if (!AtEnd())
        last_ = lines_.at(next_++);
    return last_;
}

}  // namespace granary
