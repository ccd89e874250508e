/*
 * Builds a plant held wholly in memory for tests to run against. The constructor sizes the
 * equipment tables and sets the tick, poll and cycle flags, and the Add methods then fill slots
 * and routes in those same tables. Context() ties the tables, settings, dialogs and clock into a
 * PlantContext whose two senders store what they are given in frames and tcpQueries.
 */
#include "support/plant_fixture.h"

#include "model/plan_capacity.h"
#include "silos/silo_selections.h"

namespace granary::test {

PlantFixture::PlantFixture(int slots)
{
    tables.EquipCount = static_cast<qint16>(slots);
    tables.EquipCodeBase = 1024;
    tables.EquipCodeDiv = 1024;
    // One record more than the count, so that the highest index equals slots: the default 31 gives
    // 32 records, indexes 0 to 31.
    tables.Equip.assign(static_cast<size_t>(slots) + 1, EquipRecord {});
    tables.EquipState.assign(static_cast<size_t>(slots) + 1, EquipStateRecord {});
    tables.EquipStateSaved.assign(static_cast<size_t>(slots) + 1, EquipStateRecord {});
    InitBitMasks(settings, true);
    EnableRealTimeDebug(settings);
    settings.MainTickMs = 100;
    settings.ControllerCount = 3;
    settings.PollMode = 1;
    cycle.CycleEnabled = true;
    cycle.PlanLoaded = true;
}

PlantContext PlantFixture::Context()
{
    // Both senders capture this, so the fixture has to outlive whatever holds them.
    PlantLinkParts links { rxWatchdog, linkIndicators,
        [this](std::span<const int> frame) { frames.emplace_back(frame.begin(), frame.end()); },
        [this](const QString& text) {
            if (tcpLinkUp)
                tcpQueries.push_back(text);
            return tcpLinkUp;
        }, nullptr };
    return MakePlantContext(tables, settings, *this, std::move(links), dialogs, clock, QString());
}

EquipRecord& PlantFixture::AddSiloSelection(int index, quint8 role)
{
    EquipRecord& eq = AddItem(index, 71, 71);
    eq.PointRole = role;
    eq.SavedBinBlock = -1;
    eq.TopSilageSel = -1;
    CreateEquipObject(siloSelections, tables, settings, 71, index);
    return eq;
}

EquipRecord& PlantFixture::AddItem(int index, qint16 mode, quint8 pictureType)
{
    // at() throws for an index beyond the table; fields not set below keep what the slot held.
    EquipRecord& eq = tables.Equip.at(static_cast<size_t>(index));
    eq.InUse = 1;
    eq.Mode = mode;
    eq.PictureType = pictureType;
    return eq;
}

void PlantFixture::AddRoutes(int count)
{
    AllocRouteArrays(tables, static_cast<qint16>(count), settings);
    tables.RouteCount = static_cast<qint16>(count);
}

}  // namespace granary::test
