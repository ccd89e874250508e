#pragma once
// Reading and writing the plan file <ProjectBase>.pln11: record 1 the plan
// header, record i + 1 equipment slot i, every record 636 bytes. Single records
// are rewritten in place by the dialogs; nothing here creates a plan file except
// WritePlanFile. Failures come back as Russian texts for the caller to show or
// drop; nothing throws.
#include "model/equip_record.h"
#include "model/plan_capacity.h"

#include <QString>
#include <optional>
#include <vector>

namespace granary {

// Writes `equip[index]` as record index + 1 of the existing plan file, changing
// exactly those 636 bytes. Refuses slot 0 (its record is the header) and
// indexes outside the table.
bool SaveEquipRecord(
    const std::vector<EquipRecord>& equip, const QString& planPath, int index, QString* error = nullptr);

// Slot `index` (1 and up) as the file holds it; nullopt when the record is not
// complete in the file.
std::optional<EquipRecord> ReadEquipRecord(const QString& planPath, int index, QString* error = nullptr);

// Record 1; a file shorter than the header reads as zeros past its end.
std::optional<PlanHeaderRecord> ReadPlanHeader(const QString& planPath, QString* error = nullptr);
// Rewrites the 52 header bytes of record 1 in place; the rest of the record and
// of the file stay as they are.
bool WritePlanHeader(const QString& planPath, const PlanHeaderRecord& header, QString* error = nullptr);

// The plan as the start-up reads it: the whole file at once, then the header and
// any slot from memory.
class PlanFileReader
{
public:
    bool Open(const QString& planPath, QString* error = nullptr);

    PlanHeaderRecord Header() const;
    // Number of slot records complete in the file (records 2 and up).
    int SlotRecords() const;
    // Slot `index` (1 and up); nullopt when its record lies beyond the end of the
    // file or is cut short there.
    std::optional<EquipRecord> Slot(int index) const;

private:
    QByteArray data_;
};

struct PlanFileContents
{
    PlanHeaderRecord Header;
    PlanLayout Layout;
    // 0..EquipCount. Slot 0 is never read and stays empty; so do slots whose
    // record the file does not hold.
    std::vector<EquipRecord> Equip;
    // Slots the header's capacity promises but the file ends before (ascending).
    std::vector<int> MissingSlots;
};

// Reads header and slots. A header the load refuses ends it with the refusal
// text. A plan whose `PlanPresent` is 0 holds no equipment: the table is sized
// and no slot is read.
bool ReadPlanFile(const QString& planPath, PlanFileContents& out, QString* error = nullptr);

// Writes a whole plan: record 1 from `header` (with its kept tail), then
// `equip[1..]` as records 2 and up. The file is replaced only once complete.
bool WritePlanFile(const QString& planPath, const PlanHeaderRecord& header, const std::vector<EquipRecord>& equip,
    QString* error = nullptr);

}  // namespace granary
