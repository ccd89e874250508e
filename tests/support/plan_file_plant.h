#pragma once
// A plant whose plan file lives in a temporary station, for the dialogs that
// rewrite one element's record: the plan written from the tables, its bytes
// read back, and what a save of one element alone leaves in it.
#include "model/equip_record.h"
#include "model/plan_file.h"
#include "support/plant_fixture.h"
#include "support/temp_station.h"

#include <QByteArray>
#include <QFile>
#include <gtest/gtest.h>

namespace granary::test {

struct PlanFilePlant : PlantFixture
{
    PlanFilePlant() { settings.ProjectBase = station.FilePath(QStringLiteral("DATA/demo")); }

    void WritePlan()
    {
        PlanHeaderRecord header;
        header.PlanPresent = 1;
        header.CapacityCode = 511;
        ASSERT_TRUE(WritePlanFile(PlanPath(), header, tables.Equip));
    }
    QString PlanPath() const { return settings.ProjectBase + QStringLiteral(".pln11"); }
    QByteArray PlanBytes() const
    {
        QFile file(PlanPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The plan's bytes with record index + 1 replaced by the element as
    // memory now holds it: what a save of that element alone leaves.
    QByteArray PlanWithOnly(const QByteArray& before, int index) const
    {
        QByteArray expected = before;
        expected.replace(qsizetype(index) * PlanRecordSize, PlanRecordSize, PackEquipRecord(Eq(index)));
        return expected;
    }
    // Record index + 1 as the file holds it; an empty record when it is missing.
    EquipRecord Stored(int index) const { return ReadEquipRecord(PlanPath(), index).value_or(EquipRecord {}); }
    EquipRecord& Eq(int index) { return tables.Equip[size_t(index)]; }
    const EquipRecord& Eq(int index) const { return tables.Equip[size_t(index)]; }

    TempStation station;
};

}  // namespace granary::test
