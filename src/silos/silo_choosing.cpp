/*
 * Carries out what the operator picks on the silo-selection panel by changing the live equipment
 * tables and bin blocks. A choice first passes the route check, then splits on the selection's
 * PointRole. With role 1 a bottom silo takes a slot row and its gate data is copied into the gate
 * element that row names; with other roles the top silo is handed to CSilagesSelection. Mimic
 * changes are returned as data for the caller to apply. Repair marks go out with the bin blocks,
 * while tripper settings go into the plan file.
 */
#include "silos/silo_choosing.h"

#include "model/plan_file.h"
#include "model/settings.h"
#include "model/tables.h"
#include "silos/silo_panel.h"
#include "silos/silo_selection_state.h"
#include "silos/silo_selections.h"
#include "util/file_lookup.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSiloChoosing, "granary.silos.choosing")

namespace granary {

namespace {

// An item of the table that is in use; row contents name other items and
// are not trusted beyond that.
EquipRecord* Item(Tables& tables, int index)
{
    // Items count from 1 and EquipCount itself is a valid index, so the vector size is checked
    // separately. With EquipCount 40 and 41 entries, 1..40 pass.
    if (index < 1 || index > tables.EquipCount || size_t(index) >= tables.Equip.size())
        return nullptr;
    EquipRecord& eq = tables.Equip[size_t(index)];
    return eq.InUse != 0 ? &eq : nullptr;
}

const EquipRecord* Item(const Tables& tables, int index)
{
    return Item(const_cast<Tables&>(tables), index);
}

EquipStateRecord* StateOf(Tables& tables, int index)
{
    // Unlike Item, this accepts index 0 and ignores InUse; it checks just the bounds of the state
    // table.
    return index >= 0 && size_t(index) < tables.EquipState.size() ? &tables.EquipState[size_t(index)] : nullptr;
}

// The caption element a slot's gate element names in its row 5; 0 for none
// or for an index that is no item.
int CaptionElement(const Tables& tables, const EquipRecord& gate)
{
    // Row 5 lies outside rows 0..3, which a choice overwrites, so the caption can still be found
    // after the gate's rows are cleared.
    const int c = gate.Chan[5].Flags;
    return c > 0 && Item(tables, c) ? c : 0;
}

bool AnySlotChosen(const EquipRecord& sel)
{
    for (int i = 0; i < SiloSelectionSlots; ++i)
        if (SiloSelectionView(sel).BottomSiloChosen(i))
            return true;
    return false;
}

}  // namespace

bool HasGates(const SilageRecord& s)
{
    return s.Gates.Dimensioned;
}

bool FindBottomSlot(const Tables& tables, int equipIdx, qint32 silo, qint16& slot)
{
    // The first free row is remembered while the search goes on for the silo itself. If row 0 is
    // free and row 1 holds silo 7, a search for 7 sets slot to 0, then to 1, and returns true; a
    // search for 9 returns false with slot 0.
    slot = -1;
    const EquipRecord* sel = Item(tables, equipIdx);
    if (!sel)
        return false;
    for (int i = 0; i < SiloSelectionSlots; ++i) {
        const ChanRecord& row = sel->Chan[size_t(i)];
        if (row.Channel == 0)
            continue;
        if (!Item(tables, row.Channel)) {
            qCWarning(lcSiloChoosing).noquote()
                << QStringLiteral("silo selection %1: slot %2 names gate element %3, not an item; slot skipped")
                       .arg(equipIdx)
                       .arg(i)
                       .arg(row.Channel);
            continue;
        }
        // Flags decides before Card is looked at: a released row has Card 0, which is also the
        // index of a block's first silo.
        if (row.Flags != 0) {
            if (row.Card == silo) {
                slot = qint16(i);
                return true;
            }
        } else if (slot == -1) {
            slot = qint16(i);
        }
    }
    return false;
}

SiloChoiceResult ToggleSilageSelection(const SiloChoice& c, qint32 silo, int select)
{
    SiloChoiceResult r;
    EquipRecord* sel = Item(c.tables, c.equipIdx);
    EquipStateRecord* selState = StateOf(c.tables, c.equipIdx);
    SilageRecord* s = c.links.Silage(c.block, silo);
    if (!sel || !selState || !s)
        return r;
    // This stands ahead of all changes, so neither selecting nor releasing touches the tables
    // while RouteState is above 1.
    if (selState->RouteState > 1) {
        r.Refusal = SiloChoiceText::RouteActive;
        return r;
    }
    // With silo 3 chosen, a toggle of 3 releases it, a toggle of 5 moves the choice to 5, and
    // select 1 on 3 leaves Changed false.
    if (sel->PointRole != 1) {
        const qint32 cur = c.selection.SelectedTopSilage();
        if (cur == silo || select == 0) {
            if (select != 1 && cur >= 0) {
                c.selection.DeselectTopSilage();
                r.Changed = true;
            }
        } else {
            r.Changed = c.selection.SelectTopSilage(c.block, silo);
        }
        return r;
    }

    // The first bottom silo gives the selection its crop, replacing whatever CropIdx was left
    // there, and later ones must match it. After a silo with crop 3, one with crop 5 is refused.
    if (c.settings.CropControlEnabled) {
        if (AnySlotChosen(*sel)) {
            if (s->CropIdx != sel->CropIdx) {
                r.Refusal = SiloChoiceText::CropMismatch;
                return r;
            }
        } else {
            sel->CropIdx = s->CropIdx;
        }
    }
    qint16 slot = -1;
    const bool found = FindBottomSlot(c.tables, c.equipIdx, silo, slot);
    if (found) {
        if (select == 1)
            return r;
        ChanRecord& row = sel->Chan[size_t(slot)];
        const int t = row.Channel;
        // FindBottomSlot hands out just rows whose Channel names an item in use, which is what
        // this dereference relies on.
        EquipRecord& gate = *Item(c.tables, t);
        for (int i = 0; i < 4; ++i)
            gate.Chan[size_t(i)] = ChanRecord {};
        gate.TimeParam = 0;
        // Channel keeps its value, so the row still names its gate element and can be lent to
        // another silo.
        row.Card = 0;
        row.Flags = 0;
        r.Mimic.push_back({ t, 0, false, -1 });
        if (const int cap = CaptionElement(c.tables, gate))
            r.Mimic.push_back({ cap, 0, false, -1 });
        c.selection.DeselectBottomSilage(c.block, silo);
        r.Changed = true;
        return r;
    }
    if (select == 0)
        return r;
    // Not found and still -1 means that no usable row is free.
    if (slot == -1) {
        r.Refusal = SiloChoiceText::NoSlot;
        return r;
    }
    ChanRecord& row = sel->Chan[size_t(slot)];
    const int t = row.Channel;
    EquipRecord& gate = *Item(c.tables, t);
    // A silo without a gate still takes the slot, but the gate element's rows, repair mark and
    // travel time stay as they were.
    if (const SiloGateRecord* gp = s->Gates.At(0)) {
        const SiloGateRecord& g = *gp;
        const bool blocked = IsBottomBlocked(*s);
        gate.RepairMark = blocked ? -1 : 0;
        if (EquipStateRecord* gs = StateOf(c.tables, t))
            gs->InRepair = blocked ? 1 : 0;
        for (int i = 0; i < 4; ++i)
            gate.Chan[size_t(i)] = g.Channels[size_t(i)];
        gate.TimeParam = g.TravelTime;
        const bool controlled = gate.Chan[0].Controller > 0;
        if (controlled)
            gate.ChanMask |= 0xF;
        // A controlled gate is shown, and a blocked one gets state 5. One that is blocked but not
        // controlled keeps its visibility, and one that is neither needs no entry.
        if (controlled || blocked)
            r.Mimic.push_back({ t, controlled ? 1 : -1, false, blocked ? 5 : -1 });
    }
    if (const int cap = CaptionElement(c.tables, gate)) {
        // TechNum is made exactly 16 characters long: a 6-character name gets 10 trailing spaces,
        // a 20-character one loses its last 4.
        c.tables.Equip[size_t(cap)].TechNum = s->Name.left(16).leftJustified(16, QLatin1Char(' '));
        r.Mimic.push_back({ cap, 1, true, -1 });
    }
    row.Card = qint16(silo);
    row.Flags = -1;
    c.selection.SelectBottomSilage(c.block, silo);
    r.Changed = true;
    return r;
}

bool ApplySiloRepair(const SiloChoice& c, qint32 silo, SiloRepair what)
{
    SilageRecord* s = c.links.Silage(c.block, silo);
    if (!s)
        return false;
    // Both kinds of repair share the steps below; the pointer selects which field they test and
    // change.
    qint16* mark = nullptr;
    if (what == SiloRepair::GateRepair || what == SiloRepair::GateUnrepair) {
        SiloGateRecord* g = s->Gates.At(0);
        if (!g)
            return false;
        mark = &g->InRepair;
    } else {
        mark = &s->TrolleyPosRepair;
    }
    const bool into = what == SiloRepair::GateRepair || what == SiloRepair::TrolleyPosRepair;
    if (into == (*mark != 0))
        return false;
    *mark = into ? -1 : 0;
    // This has to follow the write to the mark, because the flag is built from the new value.
    // Clearing the position mark leaves it non-zero while the silo itself is in repair.
    if ((what == SiloRepair::TrolleyPosRepair || what == SiloRepair::TrolleyPosUnrepair)
        && c.selection.SelectedBinBlock() == c.block && c.selection.SelectedTopSilage() == silo) {
        if (EquipStateRecord* st = StateOf(c.tables, c.equipIdx))
            SiloSelectionState(*st).TopSiloDirect() = qint16(s->TrolleyPosRepair | s->InRepair);
    }
    CommitPanelChanges(c.links);
    return true;
}

void CommitPanelChanges(BinBlockLinks& links)
{
    links.BinBlocksDirty = true;
    SaveBinBlocksIfDirty(links);
}

bool CommitTrolley(Tables& tables, const Settings& settings, int equipIdx, const SiloTrolleyRecord& trolley)
{
    EquipRecord* eq = Item(tables, equipIdx);
    if (!eq)
        return false;
    // The live record is updated before the file is written, so a failed save returns false with
    // the new settings already in memory. Without a project base there is no file to write, and
    // the change in memory counts as success.
    StoreTrolley(trolley, *eq);
    if (settings.ProjectBase.isEmpty())
        return true;
    const QString plan = FindFileCaseInsensitive(settings.ProjectBase + QStringLiteral(".pln11"));
    QString error;
    if (!SaveEquipRecord(tables.Equip, plan, equipIdx, &error)) {
        qCWarning(lcSiloChoosing).noquote()
            << QStringLiteral("silo selection %1: tripper settings not saved in the plan: %2").arg(equipIdx).arg(error);
        return false;
    }
    return true;
}

}  // namespace granary
