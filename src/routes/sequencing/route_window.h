#pragma once
// What the route sequencing shows on the main window besides the route status
// labels: the state of the route toolbar's buttons, the sequencer's countdown
// and action texts, and the square selection mark. The window paints from it.
#include <QString>
#include <QtGlobal>

namespace granary {

struct RouteToolbarButton
{
    bool Enabled = true;
    qint16 Value = 0;  // 0 raised, 1 pressed
};

struct RouteWindowDisplay
{
    RouteToolbarButton tbr1Start;
    RouteToolbarButton tbr1Stop;
    RouteToolbarButton tbr1Stop1;
    RouteToolbarButton tbr1Select;
    RouteToolbarButton tbr1Prepare;
    RouteToolbarButton tbr1Unselect;
    // The route toolbar itself, shown while a route button holds it open.
    bool Toolbar1Visible = false;
    // Text7(0): the step countdown; Text8: the sequencer's current action.
    QString Text7;
    QString Text8;
    // Element whose square selection mark shpSquare is shown, 0 = none.
    qint16 SquareMarkedEquip = 0;
    bool shpSquareVisible = false;
};

}  // namespace granary
