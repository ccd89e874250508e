/*
 * Buffers rows in memory and moves them to SQLite in batches. Initialization opens the connection,
 * creates the table and starts the timer; from then on AppendQuery only touches the queue, and
 * Flush writes all of it in one transaction. The queue is cleared only after a successful commit,
 * so a failed batch is repeated whole. Closing makes one last flush before the connection is
 * removed, and both the destructor and a repeated Initialization go through it.
 */
#include "alarms/sql_queue.h"

#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <charconv>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcLogDb, "granary.logdb")

const char* const CreateTable
    = "CREATE TABLE IF NOT EXISTS thinned_data ("
      " time TEXT NOT NULL,"
      " device INTEGER NOT NULL,"
      " param INTEGER NOT NULL,"
      " value REAL)";
const char* const InsertRow = "INSERT INTO thinned_data (time, device, param, value) VALUES (?, ?, ?, ?)";

// A value goes to the database as the single's own decimal text reads: the
// shortest text that gives the single back (12.3f is 12.3), not the double
// the single widens to (12.300000190734863).
QVariant StoredValue(float value)
{
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    double stored = double(value);
    if (written.ec == std::errc())
        std::from_chars(text, written.ptr, stored);
    return QVariant(stored);
}

}  // namespace

QString ThinnedRowTime(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// The object's address is part of the connection name, because Qt keeps connections in one table
// by name and two queues alive together must not share one.
SqlQueue::SqlQueue()
    : connection_(QStringLiteral("granary-logdb-%1").arg(reinterpret_cast<quintptr>(this)))
{
    flushTimer_.setInterval(FlushIntervalMs);
    QObject::connect(&flushTimer_, &QTimer::timeout, this, [this] { Flush(); });
}

SqlQueue::~SqlQueue()
{
    StopAppendQueueAndTerminate();
}

bool SqlQueue::Initialization(const QString& databasePath, const QString&)
{
    StopAppendQueueAndTerminate();
    {
        // The inner block ends the life of the database and query objects before removeDatabase
        // below; Qt requires that no handle to a connection is in use when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(databasePath);
        if (!db.open()) {
            qCWarning(lcLogDb).noquote() << "log database" << databasePath << "not opened:" << db.lastError().text();
        } else {
            QSqlQuery create(db);
            if (create.exec(QString::fromLatin1(CreateTable)))
                open_ = true;
            else
                qCWarning(lcLogDb).noquote()
                    << "log database" << databasePath << "table not created:" << create.lastError().text();
        }
    }
    if (!open_) {
        QSqlDatabase::removeDatabase(connection_);
        return false;
    }
    qCInfo(lcLogDb).noquote() << "log database opened:" << databasePath;
    failureReported_ = false;
    flushTimer_.start();
    return true;
}

bool SqlQueue::AppendQuery(const ThinnedRow& row)
{
    if (!open_)
        return false;
    if (rows_.size() >= QueueLimit) {
        rows_.pop_front();
        qCWarning(lcLogDb) << "log database queue full: the oldest row was dropped";
    }
    rows_.push_back(row);
    return true;
}

bool SqlQueue::Flush()
{
    if (!open_ || rows_.empty())
        return true;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QString error;
    bool ok = db.transaction();
    if (ok) {
        QSqlQuery insert(db);
        ok = insert.prepare(QString::fromLatin1(InsertRow));
        for (auto it = rows_.begin(); ok && it != rows_.end(); ++it) {
            insert.bindValue(0, ThinnedRowTime(it->When));
            insert.bindValue(1, it->Device);
            insert.bindValue(2, it->Parameter);
            // A row without a value binds a typed null, which is stored as NULL and stays distinct
            // from a measured 0.
            insert.bindValue(3, it->Value ? StoredValue(*it->Value) : QVariant(QMetaType(QMetaType::Double)));
            ok = insert.exec();
        }
        if (!ok)
            error = insert.lastError().text();
        ok = ok && db.commit();
        // Undoes the rows already inserted. If row 3 of 5 fails, rows 1 and 2 are taken back, so
        // repeating all five later does not store them twice.
        if (!ok)
            db.rollback();
    }
    if (!ok) {
        // Said once per failing episode; the rows wait for the next flush.
        if (!failureReported_)
            qCWarning(lcLogDb) << "log database write failed, rows kept for the next try:" << (error.isEmpty() ? db.lastError().text() : error);
        failureReported_ = true;
        return false;
    }
    failureReported_ = false;
    rows_.clear();
    return true;
}

void SqlQueue::StopAppendQueueAndTerminate()
{
    if (!open_)
        return;
    flushTimer_.stop();
    // Must run while open_ is still true, since Flush does nothing on a closed log.
    if (!Flush())
        qCWarning(lcLogDb) << "log database closed with" << rows_.size() << "rows not written";
    // Rows the last flush could not write are given up here, so they cannot end up in a database
    // opened later.
    rows_.clear();
    open_ = false;
    QSqlDatabase::removeDatabase(connection_);
}

}  // namespace granary
