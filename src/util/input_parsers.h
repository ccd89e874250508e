#pragma once
// Operator-typed numbers and small text utilities of the device windows.
// Each parser reads the text in the station's number format (decimal comma;
// a typed point is taken as the comma for fractions), reports a bad value in
// the message window titled "Проверка корректности ввода" and returns false
// with text and value unchanged; on success it sets the value and rewrites
// the text in the number's normal form.
#include <QString>
#include <QtGlobal>
#include <optional>

class QFontMetrics;

namespace granary {

class DialogService;

// The last "." of the text becomes ",", others stay: "1.000.5" -> "1.000,5".
QString NormalizeDecimalSeparator(const QString& text);

// Any number.
bool ParseSingle(DialogService& dialogs, QString& text, float& value);
// Numbers >= 0.
bool ParseNonNegativeSingle(DialogService& dialogs, QString& text, float& value);
bool ParseNonNegativeDouble(DialogService& dialogs, QString& text, double& value);
// Numbers > 0.
bool ParsePositiveSingle(DialogService& dialogs, QString& text, float& value);
// Whole numbers 0 to 65535, read as typed: a comma fraction is rounded
// (halves to even), a point is no number.
bool ParseWord(DialogService& dialogs, QString& text, qint32& value);
// Whole numbers 0 to 32767, as ParseWord.
bool ParseNonNegativeInteger(DialogService& dialogs, QString& text, qint16& value);

// The part before the first "/" without surrounding blanks ("т / ч" -> "т");
// nullopt for a text without "/".
std::optional<QString> TextBeforeSlash(const QString& text);
// The first character in upper case, the rest as it was.
QString CapitalizeFirst(const QString& text);
// The first occurrence of find replaced; an empty find puts the replacement
// in front.
QString ReplaceFirst(const QString& text, const QString& find, const QString& replacement);

// Size of a text drawn line by line, in pixels of the font's device.
struct TextBlockSize
{
    qint32 Width = 0;  // the widest line
    qint32 Height = 0;  // the sum of the line heights
};

// Lines end in CR LF, LF CR, CR or LF; every line counts, an empty one too
// (a text ending in a line break has an empty last line).
TextBlockSize SplitLines(const QFontMetrics& metrics, const QString& text);

}  // namespace granary
