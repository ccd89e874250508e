#pragma once
// The station's checked file writes. Files that other stations or outside
// programs read are replaced whole: the bytes go to a temporary file beside
// the target, are flushed to the disk, and the temporary file is then renamed
// over the target, so a reader sees the old file or the new one, never a cut
// one. Files kept line by line or record by record are appended to or changed
// in place. Every step of every write is checked (each write, the flush, the
// close, the rename): a write that fails leaves the file as it was, byte for
// byte, and the installed file-write report (util/file_write_report.h) hears
// of each write, failed or done.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace granary {

// False when the temporary file cannot be made, written, flushed or renamed;
// the old file is then left as it was and no temporary file stays behind. A
// symbolic link stays a link: the file it names is replaced.
bool ReplaceFileAtomically(const QString& path, const QByteArray& bytes);
// The same with the temporary file in `tempFolder`, which must lie on the
// target's file system.
bool ReplaceFileAtomically(const QString& path, const QByteArray& bytes, const QString& tempFolder);

// Appends `bytes` at the end of `path`, creating the file when missing. False
// when they cannot all be written; the file is then cut back to the length it
// had (a file made for them is removed).
bool AppendToFile(const QString& path, const QByteArray& bytes);

// Bytes to write at an offset of a file.
struct FilePart
{
    qint64 offset = 0;
    QByteArray bytes;
};

// Writes `parts` in their order into `path`, creating the file when missing;
// a part past the end lengthens the file, the gap reading as zero bytes. False
// when a part cannot be written; the file is then put back as it was: the
// bytes written over are restored and the file is cut back to its length (a
// file made for them is removed). `reason`, when given, receives why.
bool WriteFileParts(const QString& path, const std::vector<FilePart>& parts, QString* reason = nullptr);

}  // namespace granary
