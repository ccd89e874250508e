#pragma once
// The two text-archive windows: the route and event archive (frmArch) and the
// sensor-repair archive (frmArchSensor). One design; they differ in the file
// they read and the captions of their columns. Modeless; every activation
// goes back to today and reloads.
#include "alarms/archive_view.h"

#include <QDateEdit>
#include <QLabel>
#include <QTreeWidget>
#include <QWidget>

namespace granary {

struct PlantContext;

class frmArch : public QWidget
{
    Q_OBJECT
public:
    explicit frmArch(PlantContext& plant, QWidget* parent = nullptr);

    // Activation: the day goes back to today and the list is reloaded.
    void Form_Activate();
    // Reloads the list and the result text for the day in DTPicker1.
    void LoadRouteArchive();
    // Adds one row at `position` (from 1) with the five values as given.
    void AddArchiveItem(int position, const ArchiveViewRow& values);

    QDateEdit* DTPicker1() const { return DTPicker1_; }
    QTreeWidget* ListView1() const { return ListView1_; }
    QLabel* Label1() const { return Label1_; }

protected:
    frmArch(PlantContext& plant, TextArchiveKind kind, const QString& caption, const QStringList& columns,
        QWidget* parent);
    void changeEvent(QEvent* event) override;

private:
    PlantContext& plant_;
    TextArchiveKind kind_;
    QDateEdit* DTPicker1_;
    QTreeWidget* ListView1_;
    QLabel* Label1_;
};

class frmArchSensor : public frmArch
{
    Q_OBJECT
public:
    explicit frmArchSensor(PlantContext& plant, QWidget* parent = nullptr);
};

}  // namespace granary
