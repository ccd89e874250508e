#pragma once
// The trend plot: the curve of one channel's samples over one hour on a
// grid, the norm line, value labels on the right and time labels below. It
// paints what a TrendView holds; loading is the window's business.
#include "alarms/trend_view.h"

#include <QColor>
#include <QWidget>

namespace granary {

class TrendPlot : public QWidget
{
public:
    explicit TrendPlot(const TrendView& view, QWidget* parent = nullptr);

    // Colours the opener gives: paper, curve and norm line.
    QColor ColorPaper = QColor(255, 255, 230);
    QColor ColorGraf = QColor(0, 0, 0);
    QColor ColorNorma = QColor(0, 0, 230);
    QColor ColorLineGrid = QColor(0, 0, 0);

    // The plot area: the whole widget but for a margin of 5 pixels, the
    // value labels' column on the right and the time labels' row below.
    QRect PlotRect() const;
    // "Нет данных" in the middle of the plot when fewer than two samples are there.
    static QString NoDataText();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList ValueLabels() const;
    QStringList TimeLabels() const;

    const TrendView& view_;
};

}  // namespace granary
