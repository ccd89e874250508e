/*
 * Turns the stored settings of one gate into the texts, ticks and visibility of its dialog, and
 * converts between a one-bit channel mask and its bit number. ShowMarkerGate reads the plant
 * tables without changing them and returns a fresh view by value. It fills the view in stages and
 * stops early when the index or the record gives nothing to show.
 */
#include "commands/marker_gate_dialog.h"

#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/gate_view.h"
#include "plant/plant_context.h"
#include "util/text_trim.h"

#include <bit>

namespace granary {

namespace {

constexpr qint16 InitialGate = 0x0001;
constexpr qint16 OpenByHand = 0x0002;
constexpr qint16 UpperLevelControl = 0x0080;
constexpr qint16 OpenWhileRouteRuns = 0x0100;
constexpr qint16 AboveWasteBunker = 0x0200;

constexpr int ClosedInputRow = 2;
constexpr int DurationRow = 7;

}  // namespace

// Mask 0x0010 gives 4, and 0x0011 gives 0 because two bits are set. The unsigned cast lets 0x8000,
// negative as qint16, give 15.
int MaskToBitNumber(qint16 mask)
{
    const auto bits = static_cast<quint16>(mask);
    // Bit 0 needs no test: it is the answer for every mask that names no other single bit.
    if (std::popcount(bits) != 1 || bits == 0x0001)
        return 0;
    return std::countr_zero(bits);
}

// Bit 15 gives 0x8000, which is -32768 as qint16. The range test also keeps the shift within the
// width of the type.
qint16 BitNumberToMask(int bit)
{
    return bit >= 0 && bit <= 15 ? static_cast<qint16>(quint16(1u << bit)) : qint16(0);
}

MarkerGateDialogView ShowMarkerGate(const PlantContext& plant, int index)
{
    MarkerGateDialogView v;
    v.Index = QStringLiteral("index=%1").arg(index);
    if (!IsEquipIndex(plant.tables, index))
        return v;
    const EquipRecord& eq = plant.tables.Equip[static_cast<size_t>(index)];
    const MarkerGateView<const EquipRecord> gate(eq);
    // A record whose settings were never applied shows only its index, with RecordShown left as
    // the view starts.
    if (gate.SettingsApplied() == 0)
        return v;

    v.RecordShown = true;
    v.NoSwOff = gate.KeptOpenOnRouteFailure() != 0;
    v.HiLev = eq.Flags & UpperLevelControl;
    v.ArmContr = eq.LocalControl != 0;
    v.NoClosed = gate.KeptOpenOnRouteStop() > 0;
    // The manual-opening tick is read only for an initial gate.
    if (eq.Flags & InitialGate) {
        v.BegGate = true;
        v.ArmGate = eq.Flags & OpenByHand;
        v.ArmGateVisible = true;
    }
    if (eq.GateSystem > 0) {
        v.Sys = QString::number(eq.GateSystem);
        v.SysDetailsVisible = true;
        v.SysTicked = true;
        v.SysEnableOpen = eq.Flags & OpenWhileRouteRuns;
        v.SysLifting = eq.Flags & AboveWasteBunker;
    }
    v.SysVisible = true;

    for (int k = 0; k < MarkerGateDialogView::CommandRows; ++k) {
        const ChanRecord& row = eq.Chan[size_t(MarkerGateDialogView::CommandChannelRow[size_t(k)])];
        v.ContrMark[size_t(k)] = QString::number(row.Controller);
        v.Marker[size_t(k)] = QString::number(row.Card);
        v.Bit[size_t(k)] = QString::number(MaskToBitNumber(row.Channel));
    }
    v.ContrDur = QString::number(eq.Chan[DurationRow].Controller);
    v.MarkDur = QString::number(eq.Chan[DurationRow].Card);
    for (int j = 0; j < 2; ++j) {
        // The inputs sit in channel rows 2 and 3.
        const ChanRecord& input = eq.Chan[size_t(ClosedInputRow + j)];
        v.Contr[size_t(j)] = QString::number(input.Controller);
        v.Mod[size_t(j)] = QString::number(input.Card);
        v.Chann[size_t(j)] = QString::number(input.Channel);
        v.Norm[size_t(j)] = input.Flags > 0;
    }
    v.NameEquip = TrimPlanText(eq.Name);
    v.TechName = TrimPlanText(eq.TechNum);
    return v;
}

}  // namespace granary
