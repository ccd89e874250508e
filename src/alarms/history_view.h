#pragma once
// The equipment event history as the operator reads it: each record of the
// day's equipment-event archive decoded into a Russian text, the filters of
// the history window, the on-time line of one item, and the station-wide
// extended access that the history window opens with the chief password.
#include "alarms/archive_view.h"
#include "alarms/equip_event_archive.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>
#include <vector>

namespace granary {

struct PlantContext;
struct RunHoursRecord;
struct Tables;

// What the history window carries from one opening to the next, for the whole
// run: the chosen devices, the filter switches, the last time window, and the
// extended access.
struct HistoryViewState
{
    // Equipment indices chosen for the device filter, in the order added; an
    // index may occur twice.
    std::vector<qint16> HistoryFilterList;
    bool HistoryFilterEquipOn = false;
    bool HistoryTimeFilterOn = false;
    QTime HistoryTimeFrom;
    QTime HistoryTimeTo;
    bool HistoryOffOnly = false;
    // Opened with the chief password; every action it guards checks it
    // itself, not only the button that offers the action.
    bool ExtendedAccess = false;
};

// Appends `curEquipIndex` to the device filter; nothing for index 0 (no item
// picked). True when added.
bool AddHistoryFilterEquip(HistoryViewState& state, qint16 curEquipIndex);
// Removes the entries at the ticked positions (0-based, any order); the
// others keep their order.
void RemoveHistoryFilterEntries(HistoryViewState& state, std::vector<int> ticked);

// The decoded text of one record, and whether "ТОЛЬКО ВЫКЛЮЧЕНИЯ" drops it.
struct EquipEventText
{
    QString text;
    bool droppedWhenOffOnly = false;
};

// The event text of `record`. None for a record that names an item outside
// the equipment table, an alarm or norm of a sensor slot outside 1..12, or a
// combined sensor's state above 7: no text can be made for them, so the
// window leaves them out.
std::optional<EquipEventText> DecodeEquipEvent(const Tables& tables, const EquipEventRecord& record);

// The date-and-time text of an OLE date as the station prints it: the date
// alone at midnight, the time alone on day 0.
QString GeneralDateText(double oleDate);

struct HistoryQuery
{
    QDate day;
    bool timeFilter = false;
    QTime from {};
    QTime to {};
    // The device filter in force; an empty list narrows nothing.
    bool equipFilter = false;
    std::vector<qint16> filterIndices {};
    // One item only (opened from an item's menu): its index.
    bool fromMenu = false;
    qint16 curEquipIndex = 0;
    bool offOnly = false;
};

struct HistoryRow
{
    QString name;  // trimmed, in capitals
    QString text;
    QString time;
    QString index;
};

struct HistoryListing
{
    DayArchiveRead result = DayArchiveRead::Missing;
    std::vector<HistoryRow> rows;
};

// The rows of the day's equipment-event archive that pass the query's
// filters, in file order.
HistoryListing LoadStatusHistory(const PlantContext& plant, const HistoryQuery& query);

// The result text for a listing; empty for DayArchiveRead::Empty, where the
// window keeps what it showed.
QString HistoryResultText(const HistoryListing& listing);

// The item's accumulated on-time since its counters were started.
QString OnTimeLine(const RunHoursRecord& record);

// Opens or closes the process-data log database. Refused (false, nothing
// changed) unless the extended access is open.
bool SwitchLogDB(PlantContext& plant);

}  // namespace granary
