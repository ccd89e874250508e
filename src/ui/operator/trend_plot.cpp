#include "ui/operator/trend_plot.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace granary {

namespace {

constexpr int Margin = 5;
// Between the plot's edge and a label.
constexpr int LabelGap = 3;

QFont LabelFont()
{
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(14);
    return font;
}

}  // namespace

TrendPlot::TrendPlot(const TrendView& view, QWidget* parent)
    : QWidget(parent)
    , view_(view)
{
    setMinimumSize(420, 120);
}

QString TrendPlot::NoDataText()
{
    return QStringLiteral("Нет данных");
}

QStringList TrendPlot::ValueLabels() const
{
    return TrendValueLabels(TrendTopValue(view_.Samples.Values, view_.Norm), view_.GridY, view_.YCaption);
}

QStringList TrendPlot::TimeLabels() const
{
    return TrendTimeLabels(view_.WindowStart, TrendWindowSeconds, view_.GridX, view_.XCaption);
}

QRect TrendPlot::PlotRect() const
{
    const QFontMetrics fm(LabelFont());
    int valueColumn = 0;
    for (const QString& label : ValueLabels())
        valueColumn = std::max(valueColumn, fm.horizontalAdvance(label));
    // The last time label is centred on the plot's right edge: half of it
    // must fit beside the plot as well.
    const QStringList times = TimeLabels();
    const int right
        = std::max(valueColumn + LabelGap + 2, (times.isEmpty() ? 0 : fm.horizontalAdvance(times.last()) / 2) + 2);
    const int bottom = fm.height() + LabelGap + 2;
    return QRect(Margin, Margin, std::max(width() - Margin - right, 10), std::max(height() - Margin - bottom, 10));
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

    p.setFont(LabelFont());
    p.setPen(Qt::black);
    const QFontMetrics fm = p.fontMetrics();
    // Each time label centred under its grid line, the last under the right edge.
    const QStringList times = TimeLabels();
    for (int k = 0; k < times.size(); ++k) {
        const int w = fm.horizontalAdvance(times[k]);
        const int lineX = k + 1 < times.size() ? plot.left() + (k + 1) * stepX : plot.right();
        const int x = std::clamp(lineX - w / 2, 0, std::max(0, width() - w));
        p.drawText(QPoint(x, plot.bottom() + LabelGap + fm.ascent()), times[k]);
    }
    // Each value label hangs below its grid line (the labels count from the
    // bottom, the lines from the top), the top one below the top edge.
    const QStringList values = ValueLabels();
    for (int k = 0; k < values.size(); ++k) {
        const int lineY = plot.top() + (int(values.size()) - 1 - k) * stepY;
        p.drawText(QPoint(plot.right() + LabelGap, lineY + fm.ascent()), values[k]);
    }
    if (view_.Samples.Values.size() < 2) {
        // On a patch of paper, so that the grid does not run through it.
        QFont big = LabelFont();
        big.setPixelSize(20);
        big.setBold(true);
        p.setFont(big);
        const QRect text = p.fontMetrics().boundingRect(plot, Qt::AlignCenter, NoDataText()).adjusted(-6, -3, 6, 3);
        p.fillRect(text, ColorPaper);
        p.drawText(plot, Qt::AlignCenter, NoDataText());
        return;
    }

    const float top = TrendTopValue(view_.Samples.Values, view_.Norm);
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
