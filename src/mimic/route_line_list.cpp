#include "mimic/route_line_list.h"

#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/element_modes.h"

#include <algorithm>

namespace granary {

namespace {

bool NamesMimicLine(const Tables& tables, qint32 line)
{
    return line >= 1 && line <= tables.MimicLineCount && size_t(line - 1) < tables.MimicLines.Lines.size();
}

// One build: the list being filled and the links taken since the last reset.
struct LineWalk
{
    const Tables& tables;
    LineListRecord& list;
    int depth = 0;

    // A line met again, or one past the list's room, is not added a second
    // time; the walk goes on through it all the same.
    void Add(qint16 line)
    {
        const auto end = list.Lines.begin() + list.Count;
        if (list.Count < qint16(list.Lines.size()) && std::find(list.Lines.begin(), end, line) == end)
            list.Lines[size_t(list.Count++)] = line;
    }

    // Follows the links of `line`. The counter is shared by every level of the
    // walk: once it passes the limit, each open level stops at its next link
    // and gives up the lines it added itself.
    void Trace(qint16 line)
    {
        const qint16 start = list.Count;
        for (qint16 next : tables.MimicLines.Lines[size_t(line - 1)].LinkedLines) {
            if (!NamesMimicLine(tables, next))
                continue;
            Add(next);
            if (++depth > LineChainLimit) {
                list.Count = start;
                return;
            }
            Trace(next);
        }
    }

    void AddWithLinks(qint16 line)
    {
        if (!NamesMimicLine(tables, line))
            return;
        Add(line);
        Trace(line);
    }
};

}  // namespace

qint16 AttachedLine(const EquipRecord& eq, int slot)
{
    if (slot < 0 || slot >= AttachedLineSlots)
        return 0;
    if (size_t(slot) < eq.Lines.size())
        return eq.Lines[size_t(slot)];
    // Slots 12..23 lie in the plan record right after the first twelve,
    // little-endian words like them.
    const size_t at = 2 * (size_t(slot) - eq.Lines.size());
    return qint16(quint16(eq.Reserved162[at]) | quint16(eq.Reserved162[at + 1]) << 8);
}

void BuildRouteLineList(Tables& tables, int route)
{
    if (route < 0 || size_t(route) >= tables.Routes.size())
        return;
    RouteRecord& r = tables.Routes[size_t(route)];
    r.LineList.Count = 0;
    LineWalk walk { tables, r.LineList };
    for (int k = 0; k < r.Equipment.ItemCount(); ++k) {
        const qint16 code = r.Equipment.Items[size_t(k)];
        const qint32 index = tables.CodeIndex(code);
        if (!IsEquipIndex(tables, index))
            continue;
        const EquipRecord& eq = tables.Equip[size_t(index)];
        const qint32 position = tables.CodePosition(code);
        if (eq.Reverse != 0) {
            walk.AddWithLinks(AttachedLine(eq, code < 2 * qint32(tables.EquipCodeBase) ? 0 : 1));
        } else if (ModeTraits(eq.Mode).flap) {
            // A flap without a position 1..3 has no line of its own to give.
            if (position >= 1 && position <= 3)
                walk.AddWithLinks(AttachedLine(eq, position - 1));
        } else {
            for (int s = 0; s < AttachedLineSlots; ++s) {
                walk.depth = 0;
                walk.AddWithLinks(AttachedLine(eq, s));
            }
        }
    }
}

}  // namespace granary
