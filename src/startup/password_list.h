#pragma once
// The operator password list pwl.pwl: records of 128 bytes, record 1 holding
// the entry count, records 3 .. count + 1 one scrambled entry each (a 16-bit
// length, then the scrambled text). An entry reads "name,code,PASSWORD,rest".
// The scrambling key is a setting ([PASSWORDS] ListKey of DATA/zizazoz_e.ini,
// default 507386, the key every existing list was made with); neither the key
// nor a password is ever logged.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace granary {

inline constexpr int PasswordRecordSize = 128;
inline constexpr int PasswordTextMax = 126;

// The key the list is scrambled with, as the station's settings give it.
QByteArray PasswordListKey(const QString& programFolder);

// One entry unscrambled (Shrink, then DoXor, the key set first).
QString DecodePasswordEntry(const QByteArray& scrambled, const QByteArray& key);
// One entry scrambled (DoXor, then Stretch); empty when it would not fit a record.
QByteArray EncodePasswordEntry(const QString& entry, const QByteArray& key);
// An entry cut at its first three commas: at most four fields.
QStringList SplitPasswordEntry(const QString& entry);

// The whole entry whose password field equals `typed` without its blanks and
// in upper case; the last matching entry wins. Empty when the file is
// missing, holds no entries, or no entry matches.
QString FindUserPassword(const QString& path, const QString& typed, const QByteArray& key);

// Writes a list of `entries` (for the tool that makes lists, and tests).
bool WritePasswordList(const QString& path, const QStringList& entries, const QByteArray& key);

}  // namespace granary
