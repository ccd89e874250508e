#pragma once
// The status window of the element picked last (frmStatusShow): its state
// line, block and bell marks and one row per configured sensor, refreshed
// every two seconds. The main window closes it when another element is
// picked, so it always belongs to the element it was opened for.
#include "model/sensor_table.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <array>

namespace granary {

struct PlantContext;

class frmStatusShow : public QWidget
{
    Q_OBJECT
public:
    // Reads `curEquipIndex` anew at every refresh.
    frmStatusShow(PlantContext& plant, const qint16& curEquipIndex, QWidget* parent = nullptr);

    void StatusDet();

    QLabel* labSwOnOff() const { return labSwOnOff_; }
    QLabel* labDeblock() const { return labDeblock_; }
    QLabel* labBell() const { return labBell_; }
    QLabel* labNumSens() const { return labNumSens_; }
    QLabel* labName(int k) const { return labName_[size_t(k)]; }
    QLabel* labStat(int k) const { return labStat_[size_t(k)]; }
    QLabel* labRepair(int k) const { return labRepair_[size_t(k)]; }
    QTimer* timerDet() const { return timerDet_; }

private:
    PlantContext& plant_;
    const qint16& curEquipIndex_;
    QLabel* labSwOnOff_;
    QLabel* labDeblock_;
    QLabel* labBell_;
    QLabel* labNumSens_;
    std::array<QLabel*, SensorSlots> labName_ {};
    std::array<QLabel*, SensorSlots> labStat_ {};
    std::array<QLabel*, SensorSlots> labRepair_ {};
    QTimer* timerDet_;
};

}  // namespace granary
