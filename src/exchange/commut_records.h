#pragma once
// The file of shared route records, commut.bin in the stations' shared
// folder: record n + 1 (94 bytes) for route index n, updated in place record
// by record, so a station writes only whole records of its own routes.
#include "model/commut_records.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace granary {

struct Settings;

inline constexpr int CommutRecordSize = 94;

// Station, variant, operation (16-bit little-endian), then the label (24
// bytes), the end terminal (32) and the begin terminal (32) in cp1251,
// blank-padded.
QByteArray PackCommutRecord(const CommutRecord& record);
CommutRecord UnpackCommutRecord(QByteArrayView bytes);
// True for a record that no station wrote: all 94 bytes zero, as writers that
// left a gap of a short file unfilled left the routes before theirs.
bool IsUnwrittenCommutRecord(const CommutRecord& record);

// Writes CommutRoutes(route) as its record of commut.bin; routes before it
// that a short file does not hold yet get the released record. False when the
// route has no record or the file cannot be written; the other stations then
// keep what they saw last.
bool SaveCommutRecord(const Settings& settings, const CommutTable& commut, int route);
// Writes the released record (station -1, variant -1, blank texts) in its place.
bool ClearCommutRecord(const Settings& settings, const CommutTable& commut, int route);

}  // namespace granary
