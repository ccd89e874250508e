/*
 * Keeps the list of users of one start-phase output and switches the output by it. OnPh adds a
 * machine and sends 255; OffPh removes it and sends 0 once the list is empty. An address that a
 * setter rejects clears exist_, and both then return before touching the list.
 */
#include "commands/start_phase.h"

#include "plant/plant_context.h"

namespace granary {

namespace {
constexpr quint8 MaxController = 31;
constexpr quint8 MaxCard = 8;
constexpr quint8 MaxChannel = 8;
// Keeps routes apart from machines in the shared list: route 5 is stored as 65541, machine 5 as 5.
constexpr qint32 RouteUserBase = 65536;
}  // namespace

void CStartPhase::SetContr(quint8 contr)
{
    if (contr == 0 || contr > MaxController)
        exist_ = false;
    else
        contr_ = contr;
}

void CStartPhase::SetCard(quint8 card)
{
    if (card == 0 || card > MaxCard)
        exist_ = false;
    else
        card_ = card;
}

void CStartPhase::SetChann(quint8 chann)
{
    if (chann == 0 || chann > MaxChannel)
        exist_ = false;
    else
        chann_ = chann;
}

void CStartPhase::OnPh(PlantContext& plant, int index)
{
    if (!exist_)
        return;
    AddEquip(index);
    SendOutput(plant, 255);
    SendOutput(plant, 255);
}

void CStartPhase::OffPh(PlantContext& plant, int index)
{
    if (!exist_)
        return;
    ExtractEquip(index);
    // Routes count too: with users 12 and 65541, OffPh for 12 sends nothing.
    if (Count() < 1) {
        SendOutput(plant, 0);
        SendOutput(plant, 0);
    }
}

void CStartPhase::AddEquip(int index)
{
    Add(index);
}

void CStartPhase::AddRoute(int route)
{
    Add(RouteUserBase + route);
}

void CStartPhase::ExtractEquip(int index)
{
    Extract(index);
}

void CStartPhase::ExtractRoute(int route)
{
    Extract(RouteUserBase + route);
}

void CStartPhase::Add(qint32 user)
{
    // With no duplicates, one removeOne is enough to drop a user.
    if (!users_.contains(user))
        users_.append(user);
}

void CStartPhase::Extract(qint32 user)
{
    users_.removeOne(user);
}

// The controllers' own output write: [node, 3, 0, 4, 13, card, channel, value].
void CStartPhase::SendOutput(PlantContext& plant, int value) const
{
    plant.SendFrame({ contr_, 3, 0, 4, 13, card_, chann_, value });
}

}  // namespace granary
