#pragma once
// The trend window of one analog item: follows the present (the hour from 50
// minutes ago, redrawn every 4 s) until the operator steps by an hour or a day
// or picks a date; then it shows that whole hour. Opened from the item's
// pop-up menu entry "График".
#include "alarms/trend_view.h"

#include <QTimer>
#include <QWidget>

class QCalendarWidget;
class QToolBar;

namespace granary {

class Clock;
class TrendPlot;

class frmGraf : public QWidget
{
public:
    // `trendFolder` is the trend files' folder (empty while recording is off).
    frmGraf(TrendView view, QString trendFolder, const Clock& clock, QWidget* parent = nullptr);

    const TrendView& View() const { return view_; }
    TrendPlot* Plot() const { return plot_; }
    QTimer& Timer1() { return timer1_; }

    void Timer1_Timer();
    void Menu_left_hour_Click() { Step(-1); }
    void Menu_right_hour_Click() { Step(1); }
    void Menu_left_day_Click() { Step(-24); }
    void Menu_right_day_Click() { Step(24); }
    void MonthView1_DateClick(const QDate& date);

private:
    void Step(int hours);
    void Refresh(const QDateTime& start);

    TrendView view_;
    QString trendFolder_;
    const Clock& clock_;
    QTimer timer1_;
    TrendPlot* plot_;
    QCalendarWidget* MonthView1_;
};

}  // namespace granary
