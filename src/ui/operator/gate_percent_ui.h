#pragma once
// The percent gate window on screen (client area 3810 x 3450 twips, fixed
// border). No menu, button or command of the station opens it, by design;
// whoever opens it fills the table of percent gates first.
#include "commands/gate_percent.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QWidget>

namespace granary {

class frmGatePersent : public QWidget
{
    Q_OBJECT
public:
    frmGatePersent(
        PlantContext& plant, const std::vector<PercentGateRecord>& gates, int index, QWidget* parent = nullptr);

    // Loads and shows the window; false (and nothing shown) for a gate that is
    // not in the table.
    bool ShowWindow();

    GatePercentLogic& Logic() { return logic_; }
    QSlider* Slider1() const { return Slider1_; }
    QLabel* LabelPersent() const { return LabelPersent_; }
    QProgressBar* ProgressBar1() const { return ProgressBar1_; }
    QPushButton* OpenPersent() const { return OpenPersent_; }
    QPushButton* ClosePersent() const { return ClosePersent_; }
    QPushButton* CloseGate() const { return CloseGate_; }
    QTimer& TimerOpenGate() { return TimerOpenGate_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    template <typename Event> void Run(Event event);
    void Refresh();

    GatePercentLogic logic_;
    QSlider* Slider1_;
    QLabel* Label2_;
    QLabel* LabelPersent_;
    QProgressBar* ProgressBar1_;
    QPushButton* OpenPersent_;
    QPushButton* ClosePersent_;
    QPushButton* CloseGate_;
    QTimer TimerOpenGate_;
};

}  // namespace granary
