#pragma once
// The rule viewers' reader of an interlock rule file: finds the first rule of
// one equipment item by its "n:" line anywhere in the file (lines trimmed,
// prefixes in any case), and renders the rule's source text as readable
// Russian lines with colours for the rich-text viewer. Unlike the loader it
// reads the file as it is at that moment.
#include <QString>
#include <QtGlobal>
#include <vector>

namespace granary {

struct Tables;

// A run of text of one colour (0x00BBGGRR) and weight; "\n" inside a run
// starts a new line of the box.
struct RichRun
{
    QString text;
    qint32 color = 0;
    bool bold = false;

    friend bool operator==(const RichRun&, const RichRun&) = default;
};

// What the renderer puts into a rich-text box, in order.
struct RichExpr
{
    bool ok = true;
    std::vector<RichRun> runs;

    // The box's plain text.
    QString Text() const;
};

inline constexpr qint32 RichBlack = 0;
inline constexpr qint32 RichRed = 255;
inline constexpr qint32 RichBlue = 255 * 65536;

inline const QString RuleAbsentText = QStringLiteral("Логическое выражение отсутствует.");
inline const QString RuleUnreadableText = QStringLiteral("(Невозможно распознать выражение!)");

class CLgcFile
{
public:
    void SetFile(const QString& strFileName) { file_ = strFileName; }
    const QString& File() const { return file_; }
    // Results of the last search that found a rule; a search that finds none
    // leaves them as they were.
    const QString& Expr() const { return expr_; }
    qint32 ExecTime() const { return execTime_; }

    // Searches the file for the first rule of item `iScan`. True when its
    // source text was found; the delay is taken when the group's fourth line
    // follows with a number. False for a missing or unreadable file.
    bool ReadExpr(qint16 iScan);

    // Renders Expr() with the names of `tables`' items.
    RichExpr SetExpr2Rich(const Tables& tables) const;

private:
    QString file_;
    QString expr_;
    qint32 execTime_ = 0;
};

// Renders a source text: "eqp(n)" references (a "/name/" after one is
// skipped), "&", "|", "!" and parentheses, one piece per line. Fails (the
// box shows RuleUnreadableText in red) on a NOT before an operator or at the
// end, an unmatched ")", a reference without ")" or outside the table, or an
// unknown character as the last one of the text; an unknown character before
// that ends the rendering there.
RichExpr RenderRuleSource(const QString& source, const Tables& tables);

}  // namespace granary
