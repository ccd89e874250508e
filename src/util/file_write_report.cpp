/*
 * Passes the outcome of file writes to the report installed last, and turns those outcomes into
 * log lines and operator texts. The free functions look up the newest entry of one process-wide
 * list at each call, and the event is dropped when the list is empty. FileWriteNotices remembers
 * failing and waiting paths to decide what is told again, until Written forgets them.
 */
#include "util/file_write_report.h"

#include <QLoggingCategory>
#include <algorithm>
#include <vector>

Q_LOGGING_CATEGORY(lcFiles, "granary.files")

namespace granary {

namespace {

// The living installations, oldest first; the last one hears.
std::vector<FileWriteReport*>& Installed()
{
    static std::vector<FileWriteReport*> reports;
    return reports;
}

FileWriteReport* Current()
{
    const std::vector<FileWriteReport*>& reports = Installed();
    return reports.empty() ? nullptr : reports.back();
}

}  // namespace

void ReportWriteFailed(const QString& path, const QString& reason)
{
    if (FileWriteReport* report = Current())
        report->WriteFailed(path, reason);
}

void ReportWriteDamaged(const QString& path, const QString& reason)
{
    if (FileWriteReport* report = Current())
        report->WriteDamaged(path, reason);
}

void ReportWriteNotFlushed(const QString& path, const QString& reason)
{
    if (FileWriteReport* report = Current())
        report->WriteNotFlushed(path, reason);
}

void ReportWriteDelayed(const QString& path, const QString& reason)
{
    if (FileWriteReport* report = Current())
        report->WriteDelayed(path, reason);
}

void ReportWriteLost(const QString& path, const QString& reason)
{
    if (FileWriteReport* report = Current())
        report->WriteLost(path, reason);
}

void ReportWritten(const QString& path)
{
    if (FileWriteReport* report = Current())
        report->Written(path);
}

ScopedFileWriteReport::ScopedFileWriteReport(FileWriteReport& report)
    : report_(&report)
{
    Installed().push_back(report_);
}

ScopedFileWriteReport::~ScopedFileWriteReport()
{
    std::vector<FileWriteReport*>& reports = Installed();
    // The search starts at the newest end, so a report installed twice loses its latest entry
    // first.
    const auto at = std::find(reports.rbegin(), reports.rend(), report_);
    // base() of a reverse iterator points one element further on, hence the step first: for B in
    // {A, B, C} it yields B, not C.
    if (at != reports.rend())
        reports.erase(std::next(at).base());
}

FileWriteReport* CurrentFileWriteReport()
{
    return Current();
}

QString FileWriteFailedText(const QString& path)
{
    return QStringLiteral("ОШИБКА ЗАПИСИ ФАЙЛА ") + path;
}

void FileWriteNotices::WriteFailed(const QString& path, const QString& reason)
{
    TellOnce(path, reason, QStringLiteral("it keeps what it held"));
}

void FileWriteNotices::WriteDamaged(const QString& path, const QString& reason)
{
    // False stands for both an unknown file and one told as kept, so damage is still told after a
    // plain failure, but only once.
    if (failing_.value(path, false))
        return;
    failing_.insert(path, true);
    Tell(path, QStringLiteral("%1: not written (%2); it could not be put back and is damaged").arg(path, reason));
}

void FileWriteNotices::WriteNotFlushed(const QString& path, const QString& reason)
{
    TellOnce(path, reason,
        QStringLiteral("it holds the new contents, but a power cut may still bring the old ones back"));
}

void FileWriteNotices::WriteDelayed(const QString& path, const QString& reason)
{
    // A failure told stands for the file already; a delay is told as often
    // as the waiting writes tell it (once for each time the file is held).
    if (failing_.contains(path))
        return;
    // Lets Written take the text off later; it does not silence a further delay.
    delayed_.insert(path);
    Tell(path, QStringLiteral("%1: not written yet (%2)").arg(path, reason));
}

void FileWriteNotices::WriteLost(const QString& path, const QString& reason)
{
    // Keeps a damaged mark that is already there; overwriting it with false would let the same
    // damage be told again.
    failing_.insert(path, failing_.value(path, false));
    Tell(path, QStringLiteral("%1: not written (%2)").arg(path, reason));
}

void FileWriteNotices::TellOnce(const QString& path, const QString& reason, const QString& what)
{
    if (failing_.contains(path))
        return;
    failing_.insert(path, false);
    Tell(path, QStringLiteral("%1: not written (%2); %3").arg(path, reason, what));
}

void FileWriteNotices::Tell(const QString& path, const QString& line)
{
    qCWarning(lcFiles).noquote() << line;
    if (showFailure)
        showFailure(FileWriteFailedText(path));
}

void FileWriteNotices::Written(const QString& path)
{
    // Both removals run before the test, because a file told as delayed may have failed since and
    // then sits in both; joined by || the second entry would stay behind.
    const bool delayed = !delayed_.isEmpty() && delayed_.remove(path);
    const bool failed = !failing_.isEmpty() && failing_.remove(path);
    if (!delayed && !failed)
        return;
    if (clearFailure)
        clearFailure(FileWriteFailedText(path));
}

}  // namespace granary
