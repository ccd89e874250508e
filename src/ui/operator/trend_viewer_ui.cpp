/*
 * Drives the trend plot over a movable time window. Live ticks, hour and day steps and calendar
 * picks each work out a new window start and hand it to Refresh, which reloads view_, renames the
 * window and repaints. The plot holds a reference to view_, so the view is changed in place and
 * never handed over again.
 */
#include "ui/operator/trend_viewer_ui.h"

#include "ui/operator/trend_plot.h"
#include "util/clock.h"

#include <QCalendarWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace granary {

frmGraf::frmGraf(TrendView view, QString trendFolder, const Clock& clock, QWidget* parent)
    : QWidget(parent), view_(std::move(view)), trendFolder_(std::move(trendFolder)), clock_(clock)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    // Live refreshing stops before the calendar opens, so the curve stays put while a date is
    // being picked.
    bar->addAction(QStringLiteral("Дата"), this, [this] {
        timer1_.stop();
        MonthView1_->setVisible(true);
    });
    bar->addAction(QStringLiteral("<<"), this, [this] { Menu_left_day_Click(); });
    bar->addAction(QStringLiteral(" <"), this, [this] { Menu_left_hour_Click(); });
    bar->addAction(QStringLiteral("> "), this, [this] { Menu_right_hour_Click(); });
    bar->addAction(QStringLiteral(">>"), this, [this] { Menu_right_day_Click(); });
    layout->addWidget(bar, 0, Qt::AlignRight);
    plot_ = new TrendPlot(view_, this);
    layout->addWidget(plot_, 1);
    MonthView1_ = new QCalendarWidget(this);
    MonthView1_->setSelectedDate(clock_.Now().date());
    MonthView1_->setVisible(false);
    layout->addWidget(MonthView1_, 0, Qt::AlignRight);
    connect(MonthView1_, &QCalendarWidget::clicked, this, [this](const QDate& d) { MonthView1_DateClick(d); });

    resize(900, 420);
    timer1_.setInterval(TrendLiveRefreshMs);
    connect(&timer1_, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    timer1_.start();
    // The first load is done at once instead of one interval later; it needs plot_ to exist,
    // because Refresh repaints it.
    Timer1_Timer();
}

void frmGraf::Timer1_Timer()
{
    view_.Live = true;
    Refresh(LiveWindowStart(clock_.Now()));
}

// Steps count from the start of the window now shown, not from the present: -1 is an hour back, 24
// a day forward. The timer is stopped first, or its next tick would jump back to the live hour.
void frmGraf::Step(int hours)
{
    timer1_.stop();
    view_.Live = false;
    Refresh(StepWindow(view_.WindowStart, hours));
}

void frmGraf::MonthView1_DateClick(const QDate& date)
{
    timer1_.stop();
    view_.Live = false;
    Refresh(CalendarWindow(date, clock_.Now()));
    MonthView1_->setVisible(false);
}

// Live must be set before this call, as both the loader and the caption receive view_. The caption
// is built after loading, so that it describes the new window.
void frmGraf::Refresh(const QDateTime& start)
{
    RefreshTrendView(view_, trendFolder_, start);
    setWindowTitle(TrendCaption(view_));
    plot_->update();
}

}  // namespace granary
