#pragma once
// What the main window shows besides the mimic and the link labels, kept as
// data: the main cycle, the scan and the route sequencing set it, the window
// paints it.
#include "util/vb_color.h"

#include <QString>
#include <vector>

namespace granary {

// One route status label "M<n>": it blinks while its route waits and takes the
// route's colour.
struct RouteLabelState
{
    bool Enabled = true;
    qint32 BackColor = VbRgb(128, 128, 128);
    QString ToolTipText;
};

struct MainWindowDisplay
{
    // Hidden while the station starts; the end of the first scan shows it.
    bool Visible = false;
    // Clock label, refreshed by the bell timer.
    QString lblTime;
    // Barcode-reader poll indicator: green while a reader is asked, grey otherwise.
    qint32 shp1FillColor = VbRgb(192, 192, 192);

    // Failure line: the text shown last (with its time), 1 while it is shown
    // and not acknowledged, and the flag that it still has to go to the text board.
    QString FailureMsg;
    qint16 FailureMsgShown = 0;
    bool DisplayMsgPending = false;

    // Route status labels by route number (element 0 unused).
    std::vector<RouteLabelState> lblRouteStat;

    RouteLabelState& RouteLabel(int routeNumber)
    {
        if (routeNumber < 0)
            routeNumber = 0;
        if (static_cast<size_t>(routeNumber) >= lblRouteStat.size())
            lblRouteStat.resize(static_cast<size_t>(routeNumber) + 1);
        return lblRouteStat[static_cast<size_t>(routeNumber)];
    }
};

}  // namespace granary
