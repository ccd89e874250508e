// Rows per second into the SQLite process-data log: the queue's batched
// flush (one transaction per flush) against one INSERT per row, each its own
// transaction as a plain autocommit write makes it.
#include "alarms/sql_queue.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>

namespace {

using granary::SqlQueue;
using granary::ThinnedRow;

constexpr int RowsPerFlush = 200;

// The SQL driver is a plugin, and plugins load only with an application object.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "logdb_bench";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
}  // a second of a large plant's analog channels

ThinnedRow Row(int k)
{
    return ThinnedRow { QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(k), k % 300, 1 + k % 5, float(k) * 0.5f };
}

void BatchedFlush(benchmark::State& state)
{
    EnsureApplication();
    QTemporaryDir dir;
    SqlQueue queue;
    queue.Initialization(dir.filePath(QStringLiteral("log.sqlite")), QString());
    int k = 0;
    for (auto _ : state) {
        for (int i = 0; i < RowsPerFlush; ++i)
            queue.AppendQuery(Row(k++));
        queue.Flush();
    }
    queue.StopAppendQueueAndTerminate();
    state.SetItemsProcessed(state.iterations() * RowsPerFlush);
}
BENCHMARK(BatchedFlush)->Unit(benchmark::kMillisecond);

void OneInsertPerRow(benchmark::State& state)
{
    EnsureApplication();
    QTemporaryDir dir;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(dir.filePath(QStringLiteral("log.sqlite")));
        db.open();
        QSqlQuery(db).exec(QStringLiteral(
            "CREATE TABLE thinned_data (time TEXT NOT NULL, device INTEGER NOT NULL, param INTEGER NOT NULL, value REAL)"));
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO thinned_data (time, device, param, value) VALUES (?, ?, ?, ?)"));
        int k = 0;
        for (auto _ : state) {
            for (int i = 0; i < RowsPerFlush; ++i) {
                const ThinnedRow r = Row(k++);
                insert.bindValue(0, granary::ThinnedRowTime(r.When));
                insert.bindValue(1, r.Device);
                insert.bindValue(2, r.Parameter);
                insert.bindValue(3, double(*r.Value));
                insert.exec();
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    state.SetItemsProcessed(state.iterations() * RowsPerFlush);
}
BENCHMARK(OneInsertPerRow)->Unit(benchmark::kMillisecond);

}  // namespace
