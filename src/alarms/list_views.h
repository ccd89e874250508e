#pragma once
// What the small list windows show: the recent alarm messages, the equipment
// and sensors in repair, and the equipment of one route. The lists are taken
// from the tables when a window asks; they do not follow later changes.
#include <QString>
#include <QStringList>
#include <vector>

namespace granary {

struct Tables;

// Removes from `recent` the message the alarm window shows on line `line` as
// `shownText`. The scan adds new messages at the front and drops the oldest
// at the back while the window is open, so the shown entry now stands at
// `line` or further down: the first entry from there that equals the shown
// text is removed. False when it has been dropped meanwhile (nothing removed).
bool DeleteShownAlarm(QStringList& recent, int line, const QString& shownText);

struct RepairLists
{
    QStringList equipLines;  // names as stored
    std::vector<qint16> equipIndices;
    QStringList sensorLines;  // "<item name> (<sensor name>)"
    std::vector<qint16> sensorIndices;  // the item that carries each sensor
};

// Items 1..EquipCount in use and marked in repair; then, item by item and slot
// by slot, the sensors whose repair bit is set.
RepairLists BuildRepairLists(const Tables& tables);

struct RouteEquipmentEntry
{
    qint16 index = 0;
    QString name;  // as stored
};

// The items of route `routeIndex` (0-based) in the order of its equipment
// list, once per code; empty for a route outside the table. Codes whose index
// lies outside the equipment table are left out.
std::vector<RouteEquipmentEntry> RouteEquipmentList(const Tables& tables, int routeIndex);

}  // namespace granary
