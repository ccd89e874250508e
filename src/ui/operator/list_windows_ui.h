#pragma once
// Three small list windows of the main window: the recent alarms
// (frmAlarmArch), the equipment and sensors in repair (frmListOfRepairs) and
// the equipment of one route (frmDebugRoute). All modeless.
#include "alarms/list_views.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>
#include <functional>

namespace granary {

struct PlantContext;

// Newest message first; closes itself once another window becomes active.
class frmAlarmArch : public QWidget
{
    Q_OBJECT
public:
    explicit frmAlarmArch(PlantContext& plant, QWidget* parent = nullptr);

    void FillAlarmList();
    // Removes the selected line and the message it shows.
    void DeleteSelectedLine();

    QListWidget* lstAlarm() const { return lstAlarm_; }
    QPushButton* comClear() const { return comClear_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The list over the inner width above the centred clear button.
    void LayOut();

    PlantContext& plant_;
    QListWidget* lstAlarm_;
    QPushButton* comClear_;
};

class frmListOfRepairs : public QWidget
{
    Q_OBJECT
public:
    explicit frmListOfRepairs(PlantContext& plant, QWidget* parent = nullptr);

    // Selects an item on the mimic as the operator's click there would; the
    // main window installs it.
    std::function<void(int index)> SelectEquipment;

    void comDone_Click();

    QListWidget* ListOfEquipm() const { return ListOfEquipm_; }
    QListWidget* ListOfSensors() const { return ListOfSensors_; }
    QPushButton* comDone() const { return comDone_; }

private:
    void Select(const std::vector<qint16>& indices, int line);

    PlantContext& plant_;
    RepairLists lists_;
    QListWidget* ListOfEquipm_;
    QListWidget* ListOfSensors_;
    QPushButton* comDone_;
};

// The equipment of route DebugRouteIndex as it was when the window loaded.
class frmDebugRoute : public QWidget
{
    Q_OBJECT
public:
    frmDebugRoute(PlantContext& plant, int debugRouteIndex, QWidget* parent = nullptr);

    const std::vector<RouteEquipmentEntry>& Entries() const { return entries_; }
    QListWidget* lstRoute() const { return lstRoute_; }

private:
    std::vector<RouteEquipmentEntry> entries_;
    QListWidget* lstRoute_;
    QTreeWidget* ListView1_;
    QLabel* Label1_;
};

}  // namespace granary
