#pragma once
// The station's checked file writes. Files that other stations or outside
// programs read are replaced whole: the bytes go to a new file in the
// target's folder that has no name until they are all on the disk, it is
// then named and renamed over the target, and the folder is flushed, so a
// reader sees the old file or the new one, never a cut one, and a replacement
// reported done outlives a power cut. Files kept line by line or record by
// record are appended to or changed in place. Every step of every write is
// checked (each write, the flush, the close, the rename): a write that fails
// leaves the file as it was, byte for byte, and the installed file-write
// report (util/file_write_report.h) hears of each write, done, failed, or
// failed and not put back. The turns the station's processes take on a file
// are util/station_turns.h's, and the writes that wait for a file
// util/waiting_writes.h's.
#include "util/waiting_writes.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <sys/types.h>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QFile;

namespace granary {

// False when the new file cannot be made, written, flushed, named or renamed;
// the old file is then left as it was and no temporary file stays behind.
// Also false when the folder cannot be flushed after the rename: the file
// then holds the new bytes, but may come back old after a power cut, and it
// is reported so in words of its own. A process ended at any moment leaves no
// temporary file for good (but for the instant between naming the new file
// and renaming it), as the file has no name while it is written; where the
// file system cannot make a file without a name, it is written under the name
// `<file>.<hex>` beside the target.
// A symbolic link, or a chain of them, stays as it is: the file it leads to
// is replaced, keeping its permissions and, where the process may set them,
// its owner and group. What stands there and is no plain file (a named pipe,
// a device) is another program's: it is left as it is, and false. A file
// that already holds exactly `bytes` is not written again, but it and its
// folder are flushed before it is reported written (false, as above, when
// they cannot be).
bool ReplaceFileAtomically(const QString& path, const QByteArray& bytes);
// The same with the new file made in `tempFolder`, which must lie on the
// target's file system.
bool ReplaceFileAtomically(const QString& path, const QByteArray& bytes, const QString& tempFolder);

// Appends `bytes` at the end of `path` as the system finds it at the moment of
// the write, creating the file when missing, so that several processes may
// append to one file: each append lands whole after the others. False when
// they cannot all be written; the bytes that went in are then cut off again
// (a file made for them is removed). Another writer's bytes are never taken
// with them: when some follow them already, they stay, and the file is
// reported damaged. An append kept off the file for now waits, in order,
// for a later try (WriteInOrder), and is true (false when more wait for the
// file than may).
bool AppendToFile(const QString& path, const QByteArray& bytes);
// The same tried once, now, whatever waits for the file.
WriteTry TryAppendToFile(const QString& path, const QByteArray& bytes);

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
// file made for them is removed). A step of that which fails too leaves the
// file damaged, and it is reported so. `reason`, when given, receives why the
// write failed. A part whose bytes the file already holds is not written, so
// a file that holds every part is left alone, and reported written. Nothing
// is flushed: records kept in place go to the disk as appends do. A write
// kept off the file for now waits, in order, for a later try (WriteInOrder),
// and is true (false when more wait for the file than may).
bool WriteFileParts(const QString& path, const std::vector<FilePart>& parts, QString* reason = nullptr);
// The same tried once, now, whatever waits for the file.
WriteTry TryWriteFileParts(const QString& path, const std::vector<FilePart>& parts);

// Every file the station opens in its folders, to read or to write, is opened
// as a plain file: a named pipe, a device or a socket standing at its name is
// never opened and fails at once, as a missing file does, so nothing put
// there can hold the station. A write never waits for another program's lease
// (a file server's) beyond the short bound: it asks the holder to give the
// lease up and waits for a later try. A read waits for the lease's holder as
// any open does, within the system's bound.
// This opens `file` (its fileName()) that way, to read; false when it cannot.
// The file then reads through a descriptor of its own: its fileName() is
// empty until it is given one again.
bool OpenPlainFile(QFile& file);
// The same without waiting beyond the short bound for a lease: false, with
// `held` true, while one holds the file (its break is asked for).
bool OpenPlainFileNow(QFile& file, bool& held);

class FileTurn;

// Keeps the other processes of the station off the file `path` while this
// one reads it and then writes it in place (a counted record and then its
// count), so that none writes where another has just written. The file is
// made when missing; made and still empty as the turn lets go, it is removed
// again. The station's processes take turns on a file by a lock of their
// own and of nothing else: the write lock of one byte of the file
// `.granary-turns` in its folder, which only the accounts that may write the
// folder can open. No lock is taken on the file itself, and the locks other
// programs take there (a reader, a backup, flock(1)) are neither waited for
// nor looked up. A turn that another station holds is waited for only
// briefly: the lock is then Busy, and the write is to wait for a later try;
// a turn is never skipped. Where no turn file serves, the write goes on
// without a turn (Turn() false). The writes under the lock go through the
// functions above, on descriptors of their own, which take no turn of
// theirs. A lock of a file the thread holds already (taken further up,
// around a write that takes one too) is the one held, and adds nothing.
class FileWriteLock
{
public:
    explicit FileWriteLock(const QString& path);
    ~FileWriteLock();
    FileWriteLock(const FileWriteLock&) = delete;
    FileWriteLock& operator=(const FileWriteLock&) = delete;

    // The file is held for now (another station's turn, a file server's
    // lease): nothing is to be written under this lock.
    bool Busy() const { return busy_; }
    // The station's turn on the file is held, by this lock or one this thread
    // took further up. Without it (no turn file serves the folder) another
    // station may write the file meanwhile: what was read of it is to be
    // read again right before the write.
    bool Turn() const { return turnHeld_; }

private:
    QByteArray name_;
    std::unique_ptr<FileTurn> turn_;
    int fd_ = -1;
    bool created_ = false;
    bool held_ = false;
    bool busy_ = false;
    bool turnHeld_ = false;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
};

}  // namespace granary
