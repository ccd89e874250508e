#pragma once
// Hears every checked file write of the process while it lives, as the
// station's own report does: which files were written, in order, and which
// writes failed (damaged or not).
#include "util/file_write_report.h"

#include <QStringList>

namespace granary::test {

class RecordingFileWrites : public FileWriteReport
{
public:
    RecordingFileWrites() : installed_(*this) {}

    void WriteFailed(const QString& path, const QString&) override { failed << path; }
    void WriteDamaged(const QString& path, const QString&) override { failed << path; }
    void Written(const QString& path) override { written << path; }

    // How many writes of `path` went through.
    int Writes(const QString& path) const { return int(written.count(path)); }

    QStringList written;
    QStringList failed;

private:
    ScopedFileWriteReport installed_;
};

}  // namespace granary::test
