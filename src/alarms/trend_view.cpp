/*
 * Works out what a trend plot shows, from the choice of window to the pixel positions of the line.
 * A start from LiveWindowStart, StepWindow or CalendarWindow goes to RefreshTrendView, which
 * stores it in the view and loads the samples. TrendTopValue then turns those into the top of the
 * scale, and TrendValueLabels and TrendPoints must be given the same top, or the line will not
 * match its labels.
 */
#include "alarms/trend_view.h"

#include "util/ole_date.h"
#include "util/vb.h"

#include <algorithm>

namespace granary {

namespace {

QString OneDecimal(double value)
{
    // The station writes numbers with a decimal comma.
    return QString::number(RoundHalfEven(value, 1), 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString DateTimeText(const QDateTime& t)
{
    return FormatDate(t.date()) + QLatin1Char(' ') + FormatTime(t.time());
}

int Pixel(double v)
{
    return static_cast<int>(RoundHalfEven(v));
}

}  // namespace

QDateTime LiveWindowStart(const QDateTime& now)
{
    // The window is an hour long, so ten minutes stay free on the right for new samples: at 12:00
    // it runs from 11:10 to 12:10.
    return now.addSecs(-50 * 60);
}

QDateTime StepWindow(const QDateTime& start, int hours)
{
    const QDateTime moved = start.addSecs(qint64(hours) * 3600);
    // The cut comes after the move: 14:37 with -1 hour becomes 13:37, then 13:00.
    return QDateTime(moved.date(), QTime(moved.time().hour(), 0));
}

QDateTime CalendarWindow(const QDate& date, const QDateTime& now)
{
    return QDateTime(date, QTime(now.time().hour(), 0));
}

void RefreshTrendView(TrendView& view, const QString& trendFolder, const QDateTime& start)
{
    view.WindowStart = start;
    // With an empty folder the day file's name would be looked up in the current directory, so the
    // samples are cleared instead.
    if (trendFolder.isEmpty()) {
        view.Samples = TrendWindowSamples {};
        view.Samples.LoadedStart = start;
        return;
    }
    // The result can be ignored: a new start clears the samples even when the file is missing, and
    // TrendCaption then reports no data.
    LoadDayArchive(trendFolder, start, TrendWindowSeconds, view.Channel, view.Samples);
}

float TrendTopValue(const std::vector<float>& values, float norm)
{
    float m = 0;
    for (const float v : values)
        m = std::max(m, v);
    m = std::max(m, norm);
    // A largest sample of 52 with a norm of 40 gives 57.2, so the top is 57.
    const double top = RoundHalfEven(1.1 * m);
    // A top that rounds to 0 would make the scale infinite: keep one unit.
    return top < 1 ? 1.0f : float(top);
}

QStringList TrendValueLabels(float top, int gridY, const QString& unit)
{
    QStringList labels;
    // The gridY inner lines make gridY + 1 bands: top 57 with 5 lines gives steps of 9.5, labelled
    // from "9,5" to "57,0".
    const double step = double(top) / (gridY + 1);
    for (int k = 1; k <= gridY + 1; ++k)
        labels << OneDecimal(k * step) + (k == gridY + 1 ? unit : QString());
    return labels;
}

QStringList TrendTimeLabels(const QDateTime& start, int seconds, int gridX, const QString& caption)
{
    QStringList labels;
    const double step = double(seconds) / (gridX + 1);
    for (int k = 1; k <= gridX + 1; ++k) {
        // For 3600 seconds and 5 lines the step is ten minutes; the start itself gets no label.
        const QDateTime t = start.addMSecs(qint64(RoundHalfEven(k * step * 1000)));
        labels << t.toString(QStringLiteral("HH:mm")) + (k == gridX + 1 ? caption : QString());
    }
    return labels;
}

std::vector<QPoint> TrendPoints(const TrendView& view, const QRect& plot, float top)
{
    std::vector<QPoint> points;
    // Divides by the top, which must not be 0; TrendTopValue guarantees at least 1.
    const double scale = plot.height() / double(top);
    const auto& values = view.Samples.Values;
    const auto& times = view.Samples.Times;
    points.reserve(values.size());
    for (size_t i = 0; i < values.size() && i < times.size(); ++i) {
        const double seconds = view.Samples.LoadedStart.msecsTo(times[i]) / 1000.0;
        // Screen y grows downwards, so value 0 lies at the plot's lower edge and the top value at
        // its upper one. A sample 1800 seconds in lands halfway across.
        points.emplace_back(Pixel(plot.left() + seconds * plot.width() / TrendWindowSeconds),
            Pixel(plot.top() + plot.height() - scale * values[i]));
    }
    return points;
}

QString TrendCaption(const TrendView& view)
{
    const QDateTime start = view.WindowStart;
    const QDateTime end = start.addSecs(TrendWindowSeconds);
    if (view.Samples.Values.size() < 2)
        return QStringLiteral("Нет данных ") + DateTimeText(start) + QStringLiteral(" по ") + DateTimeText(end);
    return view.ItemName + QStringLiteral("  ") + start.toString(QStringLiteral("HH:mm")) + QStringLiteral(" по ")
        + end.toString(QStringLiteral("HH:mm")) + QStringLiteral("   ") + end.toString(QStringLiteral("dd.MM.yyyy"));
}

}  // namespace granary
