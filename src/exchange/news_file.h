#pragma once
// news.bin in the shared folder: the notice one station leaves for the others
// of the plant (kind 0: an element went into repair, value 0, or out of it,
// value 1), so that they reload the element. Records of 8 bytes, the readers
// poll record 1.
#include <QByteArray>
#include <QtGlobal>

namespace granary {

struct Settings;

inline constexpr int NewsRecordSize = 8;

namespace NewsKind {
inline constexpr qint16 Repair = 0;
}  // namespace NewsKind
namespace NewsRepair {
inline constexpr qint16 Into = 0;
inline constexpr qint16 OutOf = 1;
}  // namespace NewsRepair

// {16-bit StationNumber, kind, value, element index}, little-endian.
QByteArray NewsRecord(qint32 station, qint16 kind, qint16 value, qint16 index);

// Overwrites record 1 of news.bin with this station's notice. The file is
// replaced whole, so a station polling it never reads half a record; records
// past the first are kept. False (the notice is lost) without a shared folder
// or when the file cannot be written.
bool PostNews(const Settings& settings, qint16 kind, qint16 value, qint16 index);

// Writes record 1 of the news file at `path` back as consumed: Station -1,
// the other fields as given. False when it cannot be written.
bool ConsumeNews(const QString& path, qint16 kind, qint16 value, qint16 index);

}  // namespace granary
