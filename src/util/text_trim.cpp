/*
 * Cuts padding off texts; the variants differ in which characters count as padding and at which
 * end they are dropped.
 */
#include "util/text_trim.h"

namespace granary {

QString Trim(const QString& text)
{
    return TrimEnds(text, [](QChar c) { return c == QLatin1Char(' '); });
}

QString TrimPlanText(const QString& text)
{
    return TrimEnds(text, [](QChar c) { return c == QLatin1Char(' ') || c.unicode() == 0; });
}

QString TrimPlanTextEnd(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1) == QLatin1Char(' ') || text.at(end - 1).unicode() == 0))
        --end;
    return text.left(end);
}

QString TextBeforeNul(const QString& field)
{
    const qsizetype nul = field.indexOf(QChar(0));
    return nul < 0 ? field : field.left(nul);
}

QString TrimWhiteSpace(const QString& text)
{
    QString t = text;
    // trimmed() does not take NUL for white space, so NULs become blanks first; one inside the
    // text stays a blank.
    t.replace(QChar(0), QLatin1Char(' '));
    return t.trimmed();
}

}  // namespace granary
