#pragma once
// The queue of the process-data database log over a SQLite file: the scan and
// the humidifier timer append rows without waiting for the disk; a timer
// writes what is queued in one transaction per flush. A flush that fails keeps
// its rows for the next one and says so once, so no row is lost in silence.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <optional>

namespace granary {

// One row of the stored procedure "ADD_THINNED_DATA": when, which device
// (equipment index), which parameter (1..5) and the value, none when the
// device reported it as not valid.
struct ThinnedRow
{
    QDateTime When;
    qint32 Device = 0;
    qint32 Parameter = 0;
    std::optional<float> Value;
};

class SqlQueue : public QObject
{
public:
    // Rows kept while the file cannot be written; beyond it the oldest are
    // dropped with one log line per flush.
    static constexpr size_t QueueLimit = 200000;
    static constexpr int FlushIntervalMs = 1000;

    SqlQueue();
    ~SqlQueue() override;
    SqlQueue(const SqlQueue&) = delete;
    SqlQueue& operator=(const SqlQueue&) = delete;

    // Opens (or creates) the database file and its table; true when the log
    // can be written. `params` (user and password lines of the settings) is
    // not used by a local file.
    bool Initialization(const QString& databasePath, const QString& params);
    // Queues one row; false (and nothing queued) while the log is closed.
    bool AppendQuery(const ThinnedRow& row);
    // Writes every queued row in one transaction; false when the write failed
    // (the rows stay queued). The timer calls it; tests and the close call it
    // directly.
    bool Flush();
    // Writes what is queued and closes the file.
    void StopAppendQueueAndTerminate();

    bool IsOpen() const { return open_; }
    int QueueLen() const { return static_cast<int>(rows_.size()); }

private:
    QString connection_;
    bool open_ = false;
    bool failureReported_ = false;
    std::deque<ThinnedRow> rows_;
    QTimer flushTimer_;
};

// The timestamp as the rows store it: ISO 8601 local time, so that text order
// is time order in the database.
QString ThinnedRowTime(const QDateTime& when);

}  // namespace granary
