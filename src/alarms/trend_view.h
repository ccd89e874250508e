#pragma once
// What the trend window shows, without the widget: the hour it shows (live:
// from 50 minutes ago, or a fixed whole hour), the samples of its channel
// read from the trend files, and the plot's scale, labels and caption.
#include "alarms/trend_files.h"

#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

namespace granary {

inline constexpr int TrendWindowSeconds = 3600;
inline constexpr int TrendLiveRefreshMs = 4000;

struct TrendView
{
    qint16 Channel = 0;  // Index_graf: the analog item and its trend channel
    QString ItemName;    // the item's name, trimmed
    QString YCaption;    // unit text after the top value label
    QString XCaption;    // text after the last time label
    float Norm = 0;      // norm line value; none when not above 0
    int GridX = 5;
    int GridY = 5;
    bool Live = true;
    QDateTime WindowStart;
    TrendWindowSamples Samples;
};

// Live: the window runs from now - 50 minutes.
QDateTime LiveWindowStart(const QDateTime& now);
// The start moved by `hours` and cut to its whole hour.
QDateTime StepWindow(const QDateTime& start, int hours);
// A calendar date at the present hour.
QDateTime CalendarWindow(const QDate& date, const QDateTime& now);

// Reads the samples of the window starting at `start` from the trend folder.
void RefreshTrendView(TrendView& view, const QString& trendFolder, const QDateTime& start);

// The plot's vertical range: 1.1 x the largest of the samples, 0 and the
// norm, rounded to a whole number, at least 1 so the scale stays finite.
float TrendTopValue(const std::vector<float>& values, float norm);
// Value labels bottom up (GridY + 1 of them, the last with the unit).
QStringList TrendValueLabels(float top, int gridY, const QString& unit);
// Time labels left to right (GridX + 1 of them, the last with XCaption).
QStringList TrendTimeLabels(const QDateTime& start, int seconds, int gridX, const QString& caption);
// Pixel positions of the samples inside `plot`.
std::vector<QPoint> TrendPoints(const TrendView& view, const QRect& plot, float top);
// The window caption: "<name>  hh:mm по hh:mm   dd.MM.yyyy", or "Нет данных "
// with the window's start and end when fewer than two samples are there.
QString TrendCaption(const TrendView& view);

}  // namespace granary
