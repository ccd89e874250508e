#pragma once
// A route and a part of a route as objects with properties: plain value
// holders named after the route's state fields.
#include <QString>
#include <QtGlobal>
#include <vector>

namespace granary {

struct CRoute
{
    qint16 ComplPathNum = 0;
    qint16 status = 0;
    qint16 Rebuild = 0;
    qint16 Joint = 0;
    // Milliseconds; a hand-over travel of more than 32.767 s must fit.
    qint32 JointTimer = 0;
    qint16 Selected = 0;
    qint16 SelectedT = 0;
    QString NumEndTerminal;
    QString NumBegTerminal;
    qint16 PhaseStop = 0;
    qint16 AccidEquip = 0;
    qint16 AccidAspEquip = 0;
    qint16 StopIndex = 0;
    qint16 IndList = 0;
    qint16 IndListR = 0;
    qint32 TimerPrepare = 0;
    qint16 PhasePrepare = 0;
    qint16 FlagPrep = 0;
    qint16 Phase = 0;
    qint32 Timer = 0;
    qint16 BegSyl = 0;
    QString BegSylList;
    qint16 EndSyl = 0;
    qint16 Acc = 0;
    qint16 FlagPanel = 0;
    QString StringPanel;
    qint32 CountPanel = 0;
};

class CRoutePart
{
public:
    qint16 status = 0;
    // Number of items as last counted by Count, Add or Remove; may be set directly.
    qint16 NumEquip = 0;

    // The item at 1-based position `position`, 0 outside the list.
    qint16 Item(int position) const;
    // Empties the list; false when it was empty. NumEquip is left as it was.
    bool Clear();
    // Counts the items into NumEquip.
    qint16 Count();
    bool Add(qint16 value);
    // False (and no change) for a position outside the list.
    bool Remove(int position);

private:
    std::vector<qint16> items_;
};

}  // namespace granary
