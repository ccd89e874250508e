/*
 * Builds a fresh picture of one item for the status window from its equipment record, its state
 * record and its sensors. StatusDet fills the bell and block texts first, then the state line,
 * then a row for each sensor; a bunker in a switched-machine mode ends before the rows. The
 * helpers return no text for a code they don't know, and the field then stays as it was.
 */
#include "commands/equip_status.h"

#include "interlocks/sensor_input.h"
#include "interlocks/sensor_warn.h"
#include "interlocks/start_permission.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "util/vb_color.h"

namespace granary {

namespace {

constexpr qint32 LightGreen = VbRgb(128, 255, 128);
constexpr qint32 LightRed = VbRgb(255, 128, 128);

std::optional<StatusText> BunkerState(qint16 inState)
{
    switch (inState) {
    case 0: return StatusText { QStringLiteral("СРАБОТКА"), VbRgb(255, 0, 0) };
    case 1: return StatusText { QStringLiteral("НОРМА"), VbRgb(0, 255, 0) };
    default: return std::nullopt;
    }
}

std::optional<StatusText> MachineState(qint16 inState)
{
    switch (inState) {
    case 0: return StatusText { QStringLiteral("ВЫКЛЮЧЕНО"), VbRgb(200, 200, 200) };
    case 1: return StatusText { QStringLiteral("ВКЛЮЧЕНО ПО МЕСТУ"), VbRgb(0, 196, 0) };
    case 2: return StatusText { QStringLiteral("АВАРИЯ/ВЫКЛЮЧЕНО"), VbRgb(255, 0, 0) };
    case 3: return StatusText { QStringLiteral("ВКЛЮЧЕНО"), VbRgb(0, 255, 0) };
    default: return std::nullopt;
    }
}

EquipStatusRow BinaryRow(PlantContext& plant, const EquipRecord& eq, const SensorRecord& r)
{
    // Flags[0] does two jobs: a negative value is the repair mark, and its NormLow bit tells which
    // input level is normal.
    EquipStatusRow row { r.Name, std::nullopt, r.Flags[0] < 0 };
    if (const std::optional<int> v = ReadSensorInput(plant, eq, r, r.Addr[0])) {
        const bool inverted = (r.Flags[0] & SensorFlag::NormLow) != 0;
        // An input of 1 is green without NormLow and red with it; an input of 0 is the reverse.
        const bool normal = inverted ? *v < 1 : *v > 0;
        row.Value = StatusText { QString::number(*v), normal ? LightGreen : LightRed };
    }
    return row;
}

EquipStatusRow CombinedRow(PlantContext& plant, int index, int slot, const SensorRecord& r)
{
    EquipStatusRow row { r.Name, std::nullopt, false };
    const qint16 m = r.Kind == 2 ? SensorInputState(plant, index, slot) : SensorStateCode(plant, index, slot);
    // The code indexes Flags and Texts, so anything outside 0..7 must end here; the row then shows
    // its name without a value.
    if (m < 0 || m > 7)
        return row;
    const qint16 flags = r.Flags[size_t(m)];
    // Zero flags mean a normal state, other values a fault with its own text. Code 3 with Flags[3]
    // = -1 shows Texts[3] in light red and the repair mark.
    if (flags == 0) {
        row.Value = StatusText { QStringLiteral("НОРМА"), LightGreen };
    } else {
        row.Value = StatusText { r.Texts[size_t(m)], LightRed };
        row.Repair = flags < 0;
    }
    return row;
}

}  // namespace

EquipStatus StatusDet(PlantContext& plant, int index)
{
    EquipStatus status;
    if (!IsEquipIndex(plant.tables, index))
        return status;
    const EquipRecord& eq = plant.tables.Equip[size_t(index)];
    const EquipStateRecord& st = plant.tables.EquipState[size_t(index)];

    status.Bell = st.BellArmed != 0 ? QStringLiteral("ЗВОНОК ПОДКЛЮЧЕН") : QStringLiteral("ЗВОНОК ОТКЛЮЧЕН");
    // A nonzero Blocked means that the block is lifted, as the text shows; read the field that way
    // round.
    status.Deblock = st.Blocked != 0 ? StatusText { QStringLiteral("ДЕБЛОКИРОВАНО"), VbRgb(255, 196, 0) }
                                     : StatusText { QStringLiteral("БЛОКИРОВАНО"), VbRgb(0, 255, 255) };
    const bool inRepair = st.InRepair != 0;
    if (inRepair)
        status.State = StatusText { StatusInRepairText, VbRgb(0, 0, 255) };

    if (ModeTraits(eq.Mode).switchedMachine) {
        if (eq.PictureType == PictureKind::Bunker) {
            if (!inRepair)
                if (std::optional<StatusText> state = BunkerState(st.RunState))
                    status.State = state;
            const SensorRecord* first = plant.tables.Sensors.At(index, 0);
            // A first sensor in repair replaces whatever the state line holds, even the item's own
            // repair text.
            if (first && first->Flags[0] < 0)
                status.State = StatusText { QStringLiteral("ДАТЧИК В РЕМОНТЕ"), VbRgb(0, 0, 255) };
            return status;
        }
        if (!inRepair)
            if (std::optional<StatusText> state = MachineState(st.RunState))
                status.State = state;
    }

    int n = 0;
    for (int k = 0; k < SensorSlots; ++k) {
        const SensorRecord* r = plant.tables.Sensors.At(index, k);
        if (!r || r->Kind == 0)
            continue;
        // The count and the slot are separate: sensors in slots 0 and 4 fill Rows[0] and Rows[4]
        // and give a count of 2. A kind outside 1..4 is counted but gets no row.
        ++n;
        if (r->Kind == 1 || r->Kind == 4)
            status.Rows[size_t(k)] = BinaryRow(plant, eq, *r);
        else if (r->Kind == 2 || r->Kind == 3)
            status.Rows[size_t(k)] = CombinedRow(plant, index, k, *r);
    }
    status.SensorCount = n == 0 ? QStringLiteral("ДАТЧИКИ ОТСУТСТВУЮТ") : QStringLiteral("ДАТЧИКОВ %1").arg(n);
    return status;
}

}  // namespace granary
