#pragma once
// What the main window shows of the controller link, kept as data: the
// receivers and the main cycle set it, the window paints it.
#include "util/vb_color.h"

#include <QString>
#include <array>

namespace granary {

struct NetLabelState
{
    qint32 BackColor = VbRed;
    QString Caption;
    bool Visible = false;
};

// Group label plus one label per controller of the network list.
inline constexpr int NetLabelCount = 33;

struct LinkIndicators
{
    // "обмен": green on every received controller frame, red once the link is silent.
    qint32 lblNetBackColor = VbRed;
    // "Гр " and the numbers of the controllers that answer.
    QString lblNetStatusCaption;
    // Element 0 is the group label "Гр", element k the k-th controller of the list.
    std::array<NetLabelState, NetLabelCount> labNetStat {};
    // Mode of the cooler regulator: "РУЧНОЙ" or "АВТОМАТ".
    QString mnuCoolerRegCaption;
};

}  // namespace granary
