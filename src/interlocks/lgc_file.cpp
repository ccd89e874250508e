/*
 * Looks up one rule in a rule text file and turns its source into coloured text. ReadExpr leaves
 * the source and the delay in the object, and SetExpr2Rich passes that stored source to
 * RenderRuleSource, so a rule has to be found before there is anything to show. RenderRuleSource
 * keeps no state of its own: it scans the source once from left to right and adds one piece of
 * output per item. A source it cannot accept gives a single red message in place of the pieces
 * gathered so far.
 */
#include "interlocks/lgc_file.h"

#include "model/tables.h"
#include "util/atomic_file.h"
#include "util/cp1251.h"
#include "util/file_lookup.h"
#include "util/text_trim.h"
#include "util/vb.h"

#include <QFile>
#include <optional>

namespace granary {

namespace {

bool HasPrefix(const QString& line, QLatin1StringView prefix)
{
    return line.startsWith(prefix, Qt::CaseInsensitive);
}

// A whole number of the rule file (rounded, halves to even); none when the
// text is not a number or does not fit.
std::optional<qint32> WholeNumber(const QString& text)
{
    const std::optional<double> value = ParseNumber(Trim(text));
    return value ? CLng(*value) : std::nullopt;
}

bool IsBlankChar(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

}  // namespace

QString RichExpr::Text() const
{
    QString text;
    for (const RichRun& run : runs)
        text += run.text;
    return text;
}

bool CLgcFile::ReadExpr(qint16 iScan)
{
    QFile file(FindFileCaseInsensitive(file_));
    if (file_.isEmpty() || !OpenPlainFile(file))
        return false;
    QStringList lines = FromCp1251(file.readAll()).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // The CR goes first so that blanks standing before it are at the end of the line when Trim
        // runs.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = Trim(line);
    }
    for (qsizetype k = 0; k < lines.size(); ++k) {
        if (!HasPrefix(lines[k], QLatin1StringView("n:")))
            continue;
        const std::optional<qint32> number = WholeNumber(lines[k].mid(2));
        // A number line that cannot be read, or that names another item, is passed over and the
        // search goes on.
        if (!number || *number < -32768 || *number > 32767 || *number != iScan)
            continue;
        // The first matching number line decides: without a source line right after it the search
        // ends, even if a later group has the same number.
        if (k + 1 >= lines.size() || !HasPrefix(lines[k + 1], QLatin1StringView("s:")))
            return false;
        expr_ = Trim(lines[k + 1].mid(2));
        // The line after the source is the compiled expression, not read here.
        if (k + 3 < lines.size() && HasPrefix(lines[k + 3], QLatin1StringView("t:"))) {
            if (const std::optional<qint32> delay = WholeNumber(lines[k + 3].mid(2)))
                execTime_ = *delay;
        }
        return true;
    }
    return false;
}

RichExpr CLgcFile::SetExpr2Rich(const Tables& tables) const
{
    return RenderRuleSource(expr_, tables);
}

// Each turn of the loop recognises one item at pos, puts its text into `piece` and joins that to
// the output. With items 3 and 4 named A and B, "!eqp(3)&eqp(4)" gives a blue line that A is not
// normal, a black "И" and a red line that B is normal. An empty source gives no runs and still
// counts as ok.
RichExpr RenderRuleSource(const QString& source, const Tables& tables)
{
    const RichExpr failed { false, { RichRun { RuleUnreadableText, RichRed, false } } };
    RichExpr out;
    const qsizetype length = source.size();
    // One past the last character that is not a space; it lets the test for unknown characters
    // ignore trailing spaces.
    qsizetype lastChar = length;
    while (lastChar > 0 && source.at(lastChar - 1) == QLatin1Char(' '))
        --lastChar;
    // A "!" prints nothing itself. It sets this flag, and the next reference or opening
    // parenthesis uses it up and turns blue.
    bool notPending = false;
    std::vector<bool> parens;  // per open parenthesis: it was negated
    bool first = true;
    qsizetype pos = 0;
    while (pos < length) {
        std::vector<RichRun> piece;
        const QChar c = source.at(pos);
        bool stop = false;
        if (c == QLatin1Char('&') || c == QLatin1Char('|')) {
            if (notPending)
                return failed;
            piece.push_back({ c == QLatin1Char('&') ? QStringLiteral("И") : QStringLiteral("ИЛИ"), RichBlack, false });
            ++pos;
        } else if (c == QLatin1Char('!')) {
            if (notPending)
                return failed;
            notPending = true;
            ++pos;
        } else if (c == QLatin1Char('(')) {
            parens.push_back(notPending);
            if (notPending)
                piece.push_back({ QStringLiteral("НЕ\n("), RichBlue, false });
            else
                piece.push_back({ QStringLiteral("("), RichRed, false });
            notPending = false;
            ++pos;
        } else if (c == QLatin1Char(')')) {
            if (notPending || parens.empty())
                return failed;
            // The flag stored at the opening parenthesis gives the closing one the same colour,
            // however deep the nesting.
            piece.push_back({ QStringLiteral(")"), parens.back() ? RichBlue : RichRed, false });
            parens.pop_back();
            ++pos;
        } else if (source.mid(pos, 4).compare(QLatin1StringView("eqp("), Qt::CaseInsensitive) == 0) {
            pos += 4;
            const qsizetype close = source.indexOf(QLatin1Char(')'), pos);
            if (close < 0)
                return failed;
            const std::optional<qint32> n = WholeNumber(source.mid(pos, close - pos));
            // The number indexes tables.Equip directly below, so it must be within the table.
            if (!n || *n < 0 || size_t(*n) >= tables.Equip.size())
                return failed;
            pos = close + 1;
            if (pos < length && source.at(pos) == QLatin1Char('/')) {
                ++pos;
                // In "eqp(3)/A/&" pos moves past the second slash to "&". With no second slash the
                // reference is shown only if a blank follows the first; otherwise the rendering
                // ends without it.
                const qsizetype second = source.indexOf(QLatin1Char('/'), pos);
                if (second >= 0)
                    pos = second + 1;
                else if (pos >= length || !IsBlankChar(source.at(pos)))
                    stop = true;
            }
            if (!stop) {
                const qint32 color = notPending ? RichBlue : RichRed;
                piece.push_back({ QStringLiteral("\""), color, false });
                piece.push_back({ TrimPlanText(tables.Equip[size_t(*n)].Name), color, true });
                piece.push_back(
                    { QStringLiteral("\"") + (notPending ? QStringLiteral(" НЕ в норме") : QStringLiteral(" в норме")),
                        color, false });
                notPending = false;
            }
        } else {
            // The last character of the text that starts no item is an error;
            // one before it ends the rendering where it stands.
            if (lastChar <= pos + 1)
                return failed;
            stop = true;
        }
        if (stop)
            break;
        // A "!" leaves the piece empty, and skipping it here avoids an empty line before the
        // negated item.
        if (!piece.empty()) {
            if (!first)
                out.runs.push_back({ QStringLiteral("\n"), RichBlack, false });
            first = false;
            out.runs.insert(out.runs.end(), piece.begin(), piece.end());
        }
        // Blanks are skipped only after an item, so the source has to start with one; ReadExpr
        // stores it trimmed.
        while (pos < length && IsBlankChar(source.at(pos)))
            ++pos;
    }
    // Catches a NOT at the end of the text and also one whose operand ended the rendering early.
    if (notPending)
        return failed;
    return out;
}

}  // namespace granary
