#pragma once
// What the main window shows besides the mimic and the link labels, kept as
// data: the main cycle, the scan and the route sequencing set it, the window
// paints it.
#include "model/route_building_display.h"
#include "util/vb_color.h"

#include <QString>
#include <functional>
#include <vector>

namespace granary {

// One route status label "M<n>": it blinks while its route waits and takes the
// route's colour.
struct RouteLabelState
{
    bool Enabled = true;
    qint32 BackColor = VbRgb(128, 128, 128);
    QString Caption;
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
    // The failure line itself: the last failure text (without its time; empty
    // until the first one, the line then keeps its own caption) and whether
    // the line is shown (the operator's click hides it). Written through
    // ShowFailureLine and HideFailureLine, which call OnFailureLineChange when
    // the line changes, so the window repaints it then and only then.
    QString FailureCaption;
    // What the failure line shows before the first failure.
    static QString FailureLineDesignCaption() { return QStringLiteral("сообщение об аварии"); }
    bool FailureLineVisible = true;
    std::function<void()> OnFailureLineChange;

    void ShowFailureLine(const QString& text)
    {
        if (FailureCaption == text && FailureLineVisible)
            return;
        FailureCaption = text;
        FailureLineVisible = true;
        if (OnFailureLineChange)
            OnFailureLineChange();
    }
    void HideFailureLine()
    {
        if (!FailureLineVisible)
            return;
        FailureLineVisible = false;
        if (OnFailureLineChange)
            OnFailureLineChange();
    }

    // The remote client's last command (labBarcodeMsg): the message and the
    // clock's time; hidden until the first one. ShowBarcodeMsg calls
    // OnBarcodeMsgChange so the window repaints it.
    QString BarcodeMsg;
    bool BarcodeMsgVisible = false;
    std::function<void()> OnBarcodeMsgChange;

    void ShowBarcodeMsg(const QString& text)
    {
        BarcodeMsg = text;
        BarcodeMsgVisible = true;
        if (OnBarcodeMsgChange)
            OnBarcodeMsgChange();
    }

    // Demonstration box txtCollection: a site's countdown as text. Written
    // through ShowCollection, which calls OnCollectionChange on a change.
    QString txtCollection;
    std::function<void()> OnCollectionChange;

    void ShowCollection(const QString& text)
    {
        if (txtCollection == text)
            return;
        txtCollection = text;
        if (OnCollectionChange)
            OnCollectionChange();
    }

    // Route status labels by route number (element 0 unused).
    std::vector<RouteLabelState> lblRouteStat;

    // Variant spinner and join question of the route being composed.
    RouteBuildingDisplay routeBuilding;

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
