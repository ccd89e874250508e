#pragma once
// Trimming of stored and received texts. Fixed-length fields are padded with
// blanks, or with NULs where a field was never written; the operator texts
// inside keep their doubled blanks and other characters.
#include <QString>

namespace granary {

// `text` (a QString or QByteArray) without the characters at either end for
// which `blank` holds.
template <typename Text, typename Blank> Text TrimEnds(const Text& text, Blank blank)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// VB's Trim: blanks (U+0020) at both ends dropped; a NUL or tab is data.
QString Trim(const QString& text);

// A fixed-length plan field as shown: blanks and NULs at both ends dropped.
QString TrimPlanText(const QString& text);

// A fixed-length plan field with its padding at the end dropped (blanks and
// NULs); blanks it begins with are part of the text.
QString TrimPlanTextEnd(const QString& text);

// A fixed-length field as written: the text before its first NUL, blanks
// kept. A field never written is all NULs and reads as empty; a short text
// another writer padded with NULs reads as the text alone.
QString TextBeforeNul(const QString& field);

// A name for an outside reader: NULs read as blanks, then every white-space
// character at both ends dropped.
QString TrimWhiteSpace(const QString& text);

}  // namespace granary
