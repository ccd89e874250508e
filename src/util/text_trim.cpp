#include "util/text_trim.h"

namespace granary {

namespace {

template <typename Blank> QString TrimEnds(const QString& text, Blank blank)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

}  // namespace

QString Trim(const QString& text)
{
    return TrimEnds(text, [](QChar c) { return c == QLatin1Char(' '); });
}

QString TrimPlanText(const QString& text)
{
    return TrimEnds(text, [](QChar c) { return c == QLatin1Char(' ') || c.unicode() == 0; });
}

QString TrimWhiteSpace(const QString& text)
{
    QString t = text;
    t.replace(QChar(0), QLatin1Char(' '));
    return t.trimmed();
}

}  // namespace granary
