#pragma once
// The daily log and the equipment-event archive of a test plant, kept in a
// temporary folder: points the plant's log and archive folders there and
// reads back what the scan wrote today.
#include "alarms/equip_event_archive.h"

#include <QStringList>
#include <QTemporaryDir>
#include <vector>

namespace granary::test {

struct PlantFixture;

class EventRecords
{
public:
    explicit EventRecords(PlantFixture& plant);

    // Lines of today's daily log, without their time stamps ("  HH:mm:ss  ").
    QStringList LogLines() const;
    // Today's equipment events, in the order written.
    std::vector<EquipEventRecord> Events() const;
    // Event codes of today's events for item `equip`.
    std::vector<int> EventCodes(int equip) const;
    // Today's route-archive records (route commands, intake events), trimmed,
    // with every "/HH:mm:ss" of the clock's present time taken out.
    QStringList RouteArchive() const;

private:
    PlantFixture& plant_;
    QTemporaryDir dir_;
};

}  // namespace granary::test
