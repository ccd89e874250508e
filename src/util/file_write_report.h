#pragma once
// Whether the station's files could be written. Every write of the file
// functions (util/atomic_file.h) tells the report installed here how it went;
// the station installs one that tells the operator, once per file, that a
// file cannot be written. The writes sit in every layer, many of them where
// no station is at hand (the INI class, the plan file), so the report is
// installed for the process, as a message handler is: an installer keeps it
// for its own lifetime, and whatever was installed before it comes back when
// it goes.
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QString>
#include <functional>

// The station's lines on its files on standard error.
Q_DECLARE_LOGGING_CATEGORY(lcFiles)

namespace granary {

class FileWriteReport
{
public:
    virtual ~FileWriteReport() = default;
    // `path` was not written and keeps what it held; `reason` says why.
    virtual void WriteFailed(const QString& path, const QString& reason) = 0;
    // `path` was not written, and could not be put back as it was after the
    // failure: it holds part of what was to be written.
    virtual void WriteDamaged(const QString& path, const QString& reason) = 0;
    // `path` holds the bytes written, but they could not be flushed to the
    // disk: a power cut may still bring back what it held. A report that
    // makes no difference hears it as a failed write.
    virtual void WriteNotFlushed(const QString& path, const QString& reason) { WriteFailed(path, reason); }
    // What is to be written to `path` has waited long (`reason`: what holds
    // the file); it is kept, and written once the file is free. A report
    // that makes no difference hears it as a failed write.
    virtual void WriteDelayed(const QString& path, const QString& reason) { WriteFailed(path, reason); }
    // What waited to be written to `path` was given up as the program ends.
    virtual void WriteLost(const QString& path, const QString& reason) { WriteFailed(path, reason); }
    // `path` was written.
    virtual void Written(const QString& path) = 0;
};

// What the file functions call; nothing happens while no report is installed.
void ReportWriteFailed(const QString& path, const QString& reason);
void ReportWriteDamaged(const QString& path, const QString& reason);
void ReportWriteNotFlushed(const QString& path, const QString& reason);
void ReportWriteDelayed(const QString& path, const QString& reason);
void ReportWriteLost(const QString& path, const QString& reason);
void ReportWritten(const QString& path);

// Installs `report` while it lives. The newest living installation is the
// one that hears; installations may end in any order.
class ScopedFileWriteReport
{
public:
    explicit ScopedFileWriteReport(FileWriteReport& report);
    ~ScopedFileWriteReport();
    ScopedFileWriteReport(const ScopedFileWriteReport&) = delete;
    ScopedFileWriteReport& operator=(const ScopedFileWriteReport&) = delete;

private:
    FileWriteReport* report_;
};

// The report that hears now; null while none is installed.
FileWriteReport* CurrentFileWriteReport();

// The operator's text for a file that cannot be written.
QString FileWriteFailedText(const QString& path);

// The station's report. The first failure of a file writes one line to
// standard error (logging category "granary.files") and shows
// FileWriteFailedText on the failure line, once `showFailure` is installed;
// further failures of that file say nothing until it has been written again,
// so a file retried every scan is reported once, and once more when it fails
// again after a write went through. A file left damaged is told in words of
// its own, also when it was told as kept before, and so is a file that holds
// its new bytes unflushed. A file whose writes have waited long for it to be
// free is told each time the waiting writes tell it, and a write of it that
// fails after that is told as any failure; one whose waiting writes were
// given up is told always. Once a write of a failing or waiting file goes
// through, `clearFailure` hears the text that was shown for it: the fault is
// over.
class FileWriteNotices : public FileWriteReport
{
public:
    void WriteFailed(const QString& path, const QString& reason) override;
    void WriteDamaged(const QString& path, const QString& reason) override;
    void WriteNotFlushed(const QString& path, const QString& reason) override;
    void WriteDelayed(const QString& path, const QString& reason) override;
    void WriteLost(const QString& path, const QString& reason) override;
    void Written(const QString& path) override;

    // True while the last write of `path` failed, or its writes wait.
    bool Failing(const QString& path) const { return failing_.contains(path) || delayed_.contains(path); }

    // The operator's failure line, and what takes a text off it; the station
    // installs both.
    std::function<void(const QString& text)> showFailure;
    std::function<void(const QString& text)> clearFailure;

private:
    // Whether the file was told as damaged, by file failing now.
    QHash<QString, bool> failing_;
    // Files whose writes were told waiting, and are not written since.
    QSet<QString> delayed_;

    void Tell(const QString& path, const QString& line);
    // Tells a file kept or left unflushed, once until it is written again.
    void TellOnce(const QString& path, const QString& reason, const QString& what);
};

}  // namespace granary
