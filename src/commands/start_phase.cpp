#include "commands/start_phase.h"

namespace granary {

namespace {
constexpr quint8 MaxController = 31;
constexpr quint8 MaxCard = 8;
constexpr quint8 MaxChannel = 8;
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

}  // namespace granary
