#include "ui/operator/trend_plot.h"

#include <QPainter>
#include <QPolygon>

namespace granary {

TrendPlot::TrendPlot(const TrendView& view, QWidget* parent) : QWidget(parent), view_(view)
{
    setMinimumSize(420, 120);
}

QRect TrendPlot::PlotRect() const
{
    return QRect(5, 5, std::max(width() - 315, 10), std::max(height() - 20, 10));
}

void TrendPlot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QRect plot = PlotRect();
    p.setPen(QPen(ColorLineGrid, 1));
    p.setBrush(ColorPaper);
    p.drawRect(plot);
    const int stepX = qRound(double(plot.width()) / (view_.GridX + 1));
    for (int k = 1; k <= view_.GridX; ++k)
        p.drawLine(plot.left() + k * stepX, plot.top(), plot.left() + k * stepX, plot.bottom());
    const int stepY = qRound(double(plot.height()) / (view_.GridY + 1));
    for (int k = 1; k <= view_.GridY; ++k)
        p.drawLine(plot.left(), plot.top() + k * stepY, plot.right(), plot.top() + k * stepY);

    QFont font(QStringLiteral("Courier"));
    font.setPixelSize(14);
    p.setFont(font);
    p.setPen(Qt::black);
    const QStringList times
        = TrendTimeLabels(view_.WindowStart, TrendWindowSeconds, view_.GridX, view_.XCaption);
    for (int k = 0; k < times.size(); ++k)
        p.drawText(QPoint((k + 1) * stepX - 20, plot.bottom() + 16), times[k]);
    if (view_.Samples.Values.size() < 2)
        return;

    const float top = TrendTopValue(view_.Samples.Values, view_.Norm);
    const QStringList values = TrendValueLabels(top, view_.GridY, view_.YCaption);
    for (int k = 0; k < values.size(); ++k)
        p.drawText(QPoint(plot.right() + 4, plot.bottom() - (k + 1) * stepY + 12), values[k]);
    p.setRenderHint(QPainter::Antialiasing);
    if (view_.Norm > 0) {
        const int y = qRound(plot.top() + plot.height() - plot.height() / double(top) * view_.Norm);
        p.setPen(QPen(ColorNorma, 3));
        p.drawLine(plot.left(), y, plot.right(), y);
    }
    const std::vector<QPoint> points = TrendPoints(view_, plot, top);
    p.setPen(QPen(ColorGraf, 2));
    p.drawPolyline(QPolygon(QList<QPoint>(points.begin(), points.end())));
}

}  // namespace granary
