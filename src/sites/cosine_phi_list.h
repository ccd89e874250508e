#pragma once
// Power-factor lists (<project>_CosinePhi.lst): blocks of nine lines, each an
// output that switches a compensation step and the motors whose running
// counts towards it. The filtration plant and "dorv3" share the file layout;
// each reads the entries in its own way.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace granary {

struct Tables;

struct CosinePhiEntry
{
    qint16 Number = 0;
    QString Name;  // first 32 characters
    qint16 Node = 0;
    qint16 Card = 0;
    qint16 Channel = 0;
    std::vector<qint16> Motors;  // equipment indices
    QString Text;  // first 5 characters
    qint16 Running = 0;  // motors running at the last check
};

inline constexpr int CosinePhiLinesPerEntry = 9;
inline constexpr int CosinePhiMaxEntries = 49;
inline constexpr int CosinePhiMaxMotors = 512;
inline constexpr int CosinePhiMaxCardOrChannel = 64;

// The blocks of nine trimmed lines of a list file in file order; a block the
// file ends within is dropped.
std::vector<QStringList> CosinePhiBlocks(const QStringList& lines);

// A numeric line's value rounded to a whole number; nullopt when the line is
// not a number. `outOfRange` is set for a number outside the 16-bit range,
// which ends a load.
std::optional<qint16> CosinePhiNumber(const QString& line, bool& outOfRange);

// The entries of a list in file order: an entry whose number or output
// address is not numeric is skipped, so the next one takes its place. A
// damaged list (more than 49 entries, more than 512 motors on a line, a number
// outside 16 bits) gives nullopt and one log line naming the block. What the
// station could not use is logged once at load: an output card or channel
// above 64 (no place in the input image) leaves the entry in place without an
// address; an equipment index outside the plan is not counted.
std::optional<std::vector<CosinePhiEntry>> ReadCosinePhiEntries(const QStringList& lines, const Tables& tables,
                                                                const QString& fileName);

}  // namespace granary
