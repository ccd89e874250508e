#include "plant/output_readback.h"

#include "model/equip_index.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"
#include "model/controller_record.h"
#include "model/settings.h"
#include "model/tables.h"
#include "util/vb.h"

namespace granary {

namespace {

// Cycle time between two read-back requests.
constexpr qint32 ReadBackPeriodMs = 1000;
// Frame type 11, command 4: report the states of all outputs.
constexpr int ExtCommandType = 11;
constexpr int ReadChannelStates = 4;
// Frame type 4, command 63: show a number on a digital indicator.
constexpr int IoCommandType = 4;
constexpr int ShowIndicatorValue = 63;

}  // namespace

void RequestOutputReadBack(PlantContext& plant, int node)
{
    if (node >= 1 && node <= ReadBackNodes)
        plant.outputReadBack.Pending[static_cast<size_t>(node - 1)] = true;
}

void PollOutputReadBack(PlantContext& plant)
{
    OutputReadBackState& rb = plant.outputReadBack;
    rb.TimerMs += plant.cycle.CycleTimeMs;
    if (rb.TimerMs < ReadBackPeriodMs)
        return;
    rb.TimerMs = 0;
    if (rb.Cursor < 0 || rb.Cursor >= ReadBackNodes)
        rb.Cursor = 0;
    // One request per period; a period that finds no pending node up to the
    // end of the table passes without one and starts again from node 1.
    for (int n = rb.Cursor; n < ReadBackNodes; ++n) {
        rb.Cursor = static_cast<qint16>(n + 1 < ReadBackNodes ? n + 1 : 0);
        if (rb.Pending[static_cast<size_t>(n)]) {
            plant.SendFrame({ n + 1, 1, 0, ExtCommandType, ReadChannelStates, 1 });
            return;
        }
    }
}

void SendPanelIndicator(PlantContext& plant, int index, qint32 value)
{
    const std::vector<MnemoLampRecord>& map = plant.tables.MnemoMap;
    if (index < 0 || static_cast<size_t>(index) >= map.size())
        return;
    // The indicator's address is the first eight bytes of the item's lamp
    // record: enable, node, card, mode, (unused), first and last position.
    const MnemoLampRecord& rec = map[static_cast<size_t>(index)];
    const int node = rec.Lamp[0].Controller;
    const int card = rec.Lamp[0].Card;
    const int mode = rec.Lamp[0].Channel;
    const int first = rec.Lamp[1].Controller;
    const int last = rec.Lamp[1].Card;
    if (rec.Lamp[0].Flags == 0 || node < 1 || node > 31 || card < 1 || card > plant.tables.Controllers.MaxNumSlots
        || (mode != 1 && mode != 2) || first < 1 || first > 8 || last < 1 || last > 8 || last < first)
        return;
    if (!plant.settings.WorkMode)
        return;
    const quint32 bits = static_cast<quint32>(value);
    const int frame[] = { node, 8, 0, IoCommandType, ShowIndicatorValue, card, mode, first, last - first + 1,
        int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF), int((bits >> 24) & 0xFF) };
    // Sent twice: the indicator does not answer.
    if (plant.sendFrame) {
        plant.sendFrame(frame);
        plant.sendFrame(frame);
    }
}

void MarkRoutesOfEquip(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipStateRecord& st = t.EquipState[static_cast<size_t>(index)];
    for (size_t r = 0; r < st.RouteMarks.size() && r < t.Routes.size(); ++r)
        if (st.RouteMarks[r] > 0)
            t.Routes[r].FailMark = VbTrue;
}

}  // namespace granary
