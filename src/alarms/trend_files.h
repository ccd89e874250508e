#pragma once
// The daily trend files: <TrendDataPath><yyyymmdd>.dat, nothing but 14-byte
// samples (channel int16, OLE date double, value float, little-endian) of all
// channels interleaved in the order written; and the trend error journal
// "<program folder>/IniGraf/<y><m><d> журнал ошибок.txt".
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace granary {

inline constexpr int TrendRecordSize = 14;

struct TrendRecord
{
    qint16 Channel = 0;  // the analog item's equipment index
    QDateTime Time;
    float Value = 0;
};

QByteArray PackTrendRecord(const TrendRecord& record);
TrendRecord UnpackTrendRecord(const QByteArray& bytes);

// `folder` ends with '/'.
QString TrendDayFileName(const QString& folder, const QDate& day);
// Journal name of `day`: year, month and day without leading zeros, so two
// days can share one journal, as the files already written do.
QString TrendErrorJournalName(const QString& programFolder, const QDate& day);

// Appends one sample to the day file of `when` in `folder`: a torn last record
// of under half a record is overwritten, a longer one is completed with zeros.
// Empty on success, else the reason.
QString AppendTrendRecord(const QString& folder, const TrendRecord& record);
// One journal line "<date time>---<text>"; nothing when the IniGraf folder
// is missing (it is not created) or cannot be written.
void LogTrendError(const QString& programFolder, const QDateTime& now, const QString& text);

// Reading a day file for one channel and window, resumable: only the records
// appended since the last read are read again.
struct TrendWindowSamples
{
    QDateTime LoadedStart;
    qint64 RecordsRead = 0;
    std::vector<float> Values;
    std::vector<QDateTime> Times;
};

// Fills `samples` with the records of `channel` in [start, start + seconds)
// from the file of start's date in `folder`. A new start clears what was
// read; the same start continues after the last whole record. A missing file
// is not created. At most one sample per second of the window is kept
// (`seconds` + 1); later ones are dropped. Returns false when the file is missing.
bool LoadDayArchive(const QString& folder, const QDateTime& start, int seconds, qint16 channel,
    TrendWindowSamples& samples);

}  // namespace granary
