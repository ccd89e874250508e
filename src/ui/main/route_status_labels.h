#pragma once
// The row of route status labels lblRouteStat(n) of the status area: one per
// route, captioned and sized by the route's record of the toolbar file,
// coloured as the route sequencing sets them; and the clock label lblTime on
// the mimic's clock element. A press, release or click on a label reaches the
// main window's picks.
#include <QLabel>
#include <QObject>
#include <QRect>
#include <QTimer>
#include <vector>

namespace granary {

class MimicPicking;
struct PlantContext;
struct RouteToolbars;

// Place of label n (twips): its left, top and width.
struct RouteLabelPlace
{
    int Left = 0;
    int Top = 0;
    int Width = 0;
};

// The labels of routes 1..routeCount (at most 24) in one row 7000 twips
// right of lblNetStatus (`netStatus`, twips), 100 twips apart, each at least
// 500 twips wide; 350 twips higher on the filtration plant.
std::vector<RouteLabelPlace> RouteStatusLabelPlaces(
    const RouteToolbars& toolbars, int routeCount, const QRect& netStatus, bool filtrationPlant);

class RouteStatusLabels : public QObject
{
    Q_OBJECT
public:
    // The labels are made in `area` (the status area), lblTime in `mimic`.
    RouteStatusLabels(PlantContext& plant, MimicPicking& picking, QWidget& area, QWidget& mimic,
        QObject* parent = nullptr);

    // Makes and places the labels; the status area's layout calls it once.
    void ArrangeRouteStatusLabels(const QRect& netStatusTwips);
    // Label of route n (1..), nullptr outside.
    QLabel* lblRouteStat(int n) const;
    QLabel* lblTime() const { return lblTime_; }
    // Colours, captions and tool tips as the plant left them.
    void Refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PlantContext& plant_;
    MimicPicking& picking_;
    QWidget& area_;
    QLabel* lblTime_;
    std::vector<QLabel*> labels_;  // element 0 unused
    QTimer refresh_;
};

}  // namespace granary
