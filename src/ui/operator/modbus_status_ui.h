#pragma once
// The status windows of Modbus RTU devices: the distributor's current state
// (prop_TubeStrongco, "ТЕКУЩЕЕ СОСТОЯНИЕ" of a pipe position) and the error
// boxes of a machine's motor-control unit (prop_Sensor_Modb). What they show
// comes from fieldbus/modbus_status_windows.h; each keeps the item it was
// opened for.
#include "fieldbus/modbus_status_windows.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QTimer;

namespace granary {

struct PlantContext;

class prop_TubeStrongco : public QWidget
{
    Q_OBJECT
public:
    prop_TubeStrongco(PlantContext& plant, int index, QWidget* parent = nullptr);

    void ReadStatusStrongco();

    int Element() const { return index_; }
    QCheckBox* StatusBox(DistributorStatus::Box box) const { return status_.at(box); }
    QCheckBox* chkErr(int i) const { return errors_.at(i); }
    QLineEdit* txtNumPos() const { return txtNumPos_; }
    QTimer* TimerReqStr() const { return timer_; }

private:
    PlantContext& plant_;
    int index_;
    DistributorStatusWindow window_;
    QList<QCheckBox*> status_;
    QList<QCheckBox*> errors_;
    QLineEdit* txtNumPos_;
    QTimer* timer_;
};

class prop_Sensor_Modb : public QWidget
{
    Q_OBJECT
public:
    prop_Sensor_Modb(PlantContext& plant, int index, QWidget* parent = nullptr);

    void timDataReq_Timer();
    void ReadStatusErr();

    int Element() const { return index_; }
    QCheckBox* chkErr(int i) const { return errors_.at(i); }
    QTimer* timDataReq() const { return request_; }
    QTimer* timDataVis() const { return show_; }

private:
    PlantContext& plant_;
    int index_;
    BeltSensorWindow window_;
    QList<QCheckBox*> errors_;
    QTimer* request_;
    QTimer* show_;
};

}  // namespace granary
