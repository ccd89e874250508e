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

QString TextBeforeNul(const QString& field)
{
    const qsizetype nul = field.indexOf(QChar(0));
    return nul < 0 ? field : field.left(nul);
}

QString TrimWhiteSpace(const QString& text)
{
    QString t = text;
    t.replace(QChar(0), QLatin1Char(' '));
    return t.trimmed();
}

}  // namespace granary
