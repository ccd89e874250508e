/*
 * Declares a window that owns a LotMeter and repaints itself from it after each command or timer
 * tick, together with the separate list it can open.
 */
#pragma once
// The plumb-line level meter's control window (frmLotRT) and its diagnostics
// list (frmLotDiagnost). The measurement and the history are the plant's
// (commands/lot_meter.h); the window paints them and runs their timer.
#include "commands/lot_meter.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPushButton;
class QTimer;
class QAction;

namespace granary {

struct PlantContext;

class frmLotDiagnost : public QWidget
{
    Q_OBJECT
public:
    explicit frmLotDiagnost(QWidget* parent = nullptr);
};

class frmLotRT : public QWidget
{
    Q_OBJECT
public:
    // The index is handed to the meter and is not changed by this window afterwards; Element gives
    // back the meter's own.
    frmLotRT(PlantContext& plant, int index, QWidget* parent = nullptr);
    ~frmLotRT() override;

    void comMeasureExec_Click();
    void comClearHistory_Click();
    void TimerSendReq_Timer();
    frmLotDiagnost* mnuDiagnost_Click();

    // Changes made directly through this reference appear on screen with the next Paint.
    LotMeter& Meter() { return meter_; }
    int Element() const { return meter_.Index(); }
    QLineEdit* txtNetAddr() const { return txtNetAddr_; }
    QLineEdit* txtStatus() const { return txtStatus_; }
    QLineEdit* txtDate() const { return txtDate_; }
    QLineEdit* txtMeasure() const { return txtMeasure_; }
    QListWidget* lstData() const { return lstData_; }
    QLabel* labDiagn() const { return labDiagn_; }
    QLabel* labErr() const { return labErr_; }
    QPushButton* comMeasureExec() const { return comMeasureExec_; }
    QPushButton* comClearHistory() const { return comClearHistory_; }
    QAction* mnuDiagnost() const { return mnuDiagnost_; }
    QTimer* TimerSendReq() const { return timerSendReq_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Copies the meter's state into the controls and starts or stops the timer to match.
    void Paint();

    LotMeter meter_;
    QLineEdit* txtNetAddr_;
    QLineEdit* txtStatus_;
    QLineEdit* txtDate_;
    QLineEdit* txtMeasure_;
    QListWidget* lstData_;
    QLabel* labDiagn_;
    QLabel* labErr_;
    QPushButton* comMeasureExec_;
    QPushButton* comClearHistory_;
    QAction* mnuDiagnost_;
    QTimer* timerSendReq_;
    // The meter's start number at the last timer start here; a different number makes Paint start
    // the timer again.
    int timerStarts_ = 0;
    // Becomes null by itself when the operator closes the list, which deletes it.
    QPointer<frmLotDiagnost> diagnost_;
};

}  // namespace granary
