/*
 * Reads and writes the password list, a file of fixed-size records. Record 1 holds a count, record
 * 2 stays zero, and entries start at record 3, each as a two-byte length followed by scrambled
 * text. Lookup and writing must use the same key, which PasswordListKey supplies.
 */
#include "startup/password_list.h"

#include "util/atomic_file.h"
#include "util/cipher.h"
#include "util/cp1251.h"
#include "util/file_lookup.h"
#include "util/ini_file.h"

#include <QFile>
#include <QFileInfo>

namespace granary {

namespace {

const QString DefaultKey = QStringLiteral("507386");

// Low byte first; a number that runs past the end reads as 0. Bytes FF FF give -1 signed and 65535
// unsigned.
qint32 ReadI16(const QByteArray& bytes, qsizetype at, bool isSigned)
{
    if (at + 2 > bytes.size())
        return 0;
    const quint16 v = static_cast<quint8>(bytes.at(at)) | static_cast<quint8>(bytes.at(at + 1)) << 8;
    return isSigned ? static_cast<qint16>(v) : v;
}

}  // namespace

QByteArray PasswordListKey(const QString& programFolder)
{
    const QString ini = FindFileCaseInsensitive(programFolder + QStringLiteral("/DATA/zizazoz_e.ini"));
    QString key;
    if (QFileInfo(ini).isFile())
        key = CIniFile().GetIniString(ini, QStringLiteral("PASSWORDS"), QStringLiteral("ListKey")).trimmed();
    return ToCp1251(key.isEmpty() ? DefaultKey : key);
}

// Undoes EncodePasswordEntry in reverse order: Shrink before DoXor here, DoXor before Stretch
// there.
QString DecodePasswordEntry(const QByteArray& scrambled, const QByteArray& key)
{
    Cipher c;
    c.KeyString(key);
    c.Text(scrambled);
    c.Shrink();
    c.DoXor();
    return FromCp1251(c.Text());
}

// An empty result for a non-empty entry means the stretched text exceeds PasswordTextMax.
QByteArray EncodePasswordEntry(const QString& entry, const QByteArray& key)
{
    Cipher c;
    c.KeyString(key);
    c.Text(ToCp1251(entry));
    c.DoXor();
    c.Stretch();
    return c.Text().size() <= PasswordTextMax ? c.Text() : QByteArray();
}

// Splits at the first three commas at most, so "a,b,c,d,e" gives "a", "b", "c" and "d,e".
QStringList SplitPasswordEntry(const QString& entry)
{
    QStringList fields;
    qsizetype from = 0;
    while (fields.size() < 3) {
        const qsizetype comma = entry.indexOf(QLatin1Char(','), from);
        if (comma < 0)
            break;
        fields << entry.mid(from, comma - from);
        from = comma + 1;
    }
    fields << entry.mid(from);
    return fields;
}

// The typed text is trimmed and upper-cased, the stored third field is compared as it is. If
// several entries match, the last one is returned.
QString FindUserPassword(const QString& path, const QString& typed, const QByteArray& key)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !OpenPlainFile(file))
        return {};
    const QByteArray bytes = file.readAll();
    const qint32 count = ReadI16(bytes, 0, true);
    // The last record number count + 1 must be a 16-bit record number.
    if (count < 2 || count >= 32767)
        return {};
    const QString wanted = typed.trimmed().toUpper();
    QString found;
    // The count is one more than the number of entries: with two entries it is 3, and records 3
    // and 4 are read.
    for (qint32 r = 3; r <= count + 1; ++r) {
        const qsizetype at = qsizetype(r - 1) * PasswordRecordSize;
        if (at + 2 > bytes.size())
            break;
        // Read unsigned, since a length of -1 would pass the limit check and make mid take the
        // rest of the file.
        const qint32 length = ReadI16(bytes, at, false);
        // A damaged record ends the lookup: no entry of this list is trusted.
        if (length > PasswordTextMax)
            return {};
        const QString entry = DecodePasswordEntry(bytes.mid(at + 2, length), key);
        const QStringList fields = SplitPasswordEntry(entry);
        if (fields.size() >= 3 && fields.at(2) == wanted)
            found = entry;
    }
    return found;
}

// All entries are encoded in memory first, so one that is too long returns false before the file
// is touched.
bool WritePasswordList(const QString& path, const QStringList& entries, const QByteArray& key)
{
    QByteArray bytes(qsizetype(entries.size() + 2) * PasswordRecordSize, '\0');
    const qint32 count = static_cast<qint32>(entries.size()) + 1;
    bytes[0] = static_cast<char>(count & 0xFF);
    bytes[1] = static_cast<char>((count >> 8) & 0xFF);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QByteArray text = EncodePasswordEntry(entries.at(i), key);
        if (text.isEmpty() && !entries.at(i).isEmpty())
            return false;
        const qsizetype at = (i + 2) * PasswordRecordSize;
        bytes[at] = static_cast<char>(text.size());
        // The high byte is fixed at 0, so PasswordTextMax must fit in one byte.
        bytes[at + 1] = 0;
        bytes.replace(at + 2, text.size(), text);
    }
    return ReplaceFileAtomically(path, bytes);
}

}  // namespace granary
