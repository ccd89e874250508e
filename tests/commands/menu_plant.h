#pragma once
// A command plant for the element-menu tests: the daily log, the event
// archive, a plan file holding the items, and the shared folder that receives
// the notices to the other stations.
#include "command_plant.h"
#include "support/event_records.h"

#include "model/plan_file.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>
#include <array>

namespace granary::test {

class MenuPlant : public CommandPlant
{
public:
    MenuPlant()
    {
        settings.ProjectBase = folder.path() + QStringLiteral("/proj");
        settings.CommutPath = folder.path() + QStringLiteral("/shared/");
        settings.StationNumber = 3;
        QDir().mkpath(settings.CommutPath);
    }

    // Writes the plan with the items added so far.
    void WritePlan()
    {
        PlanHeaderRecord header;
        header.PlanPresent = 1;
        header.CapacityCode = 511;
        ASSERT_TRUE(WritePlanFile(settings.ProjectBase + QStringLiteral(".pln11"), header, tables.Equip));
    }
    quint32 StoredRepairMark(int index) const
    {
        const std::optional<EquipRecord> saved = ReadEquipRecord(settings.ProjectBase + QStringLiteral(".pln11"), index);
        return saved ? static_cast<quint32>(saved->RepairMark) : 0xDEADBEEFu;
    }
    // Record 1 of news.bin: station, kind, value, element; all -1 without a file.
    std::array<int, 4> News() const
    {
        QFile file(settings.CommutPath + QStringLiteral("news.bin"));
        if (!file.open(QIODevice::ReadOnly))
            return { -1, -1, -1, -1 };
        const QByteArray b = file.read(8);
        if (b.size() < 8)
            return { -1, -1, -1, -1 };
        std::array<int, 4> r {};
        for (int k = 0; k < 4; ++k)
            r[static_cast<size_t>(k)] = qFromLittleEndian<qint16>(b.constData() + 2 * k);
        return r;
    }
    // The state (first value) of each of today's events of `index`.
    std::vector<int> States(int index) const
    {
        std::vector<int> states;
        for (const EquipEventRecord& e : records.Events())
            if (e.Equip == index)
                states.push_back(e.Value1);
        return states;
    }
    QString Name(int index) const { return tables.Equip[static_cast<size_t>(index)].Name; }

    EventRecords records { *this };
};

}  // namespace granary::test
