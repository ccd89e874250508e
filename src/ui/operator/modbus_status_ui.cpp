/*
 * Two windows that mirror device state as check boxes the operator cannot tick. Both read the
 * shared image tables of the plant, but their timing differs. The distributor window reads once on
 * opening and then on a repeating timer, without asking the device for anything. The belt sensor
 * window sends a request on one timer, and each request arms a second, single-shot timer that
 * reads the answer. When a read yields nothing, both leave the boxes as they were last shown.
 */
#include "ui/operator/modbus_status_ui.h"

#include "commands/command_layer.h"
#include "model/tables.h"
#include "plant/plant_context.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace granary {

namespace {

// The boxes show the device's word; the operator does not tick them.
QCheckBox* ShownBox(const QString& caption, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    // With mouse and focus both shut off, neither a click nor the space bar can toggle the box,
    // yet it stays enabled and so is not drawn greyed out.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

void SetBox(QCheckBox* box, bool on)
{
    if (box->isChecked() != on)
        box->setChecked(on);
}

}  // namespace

prop_TubeStrongco::prop_TubeStrongco(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , plant_(plant)
    , index_(index)
    , window_(plant.tables.Equip.at(size_t(index)))
    , txtNumPos_(new QLineEdit(this))
    , timer_(new QTimer(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("prop_TubeStrongco"));
    setWindowTitle(QStringLiteral("ТЕКУЩЕЕ СОСТОЯНИЕ ДИСТРИБЮТЕРА"));
    auto* layout = new QVBoxLayout(this);
    for (const QString& caption : DistributorStatusCaptions()) {
        // The caption order fixes the box index: ReadStatusStrongco pairs status_[n] with
        // Boxes[n], so there must be at least BoxCount captions, in the same order.
        status_ << ShownBox(caption, this);
        layout->addWidget(status_.back());
    }
    auto* position = new QHBoxLayout;
    position->addWidget(new QLabel(QStringLiteral("номер позиции"), this));
    txtNumPos_->setReadOnly(true);
    position->addWidget(txtNumPos_);
    layout->addLayout(position);
    auto* errors = new QGroupBox(QStringLiteral("ОШИБКИ"), this);
    auto* errorLayout = new QVBoxLayout(errors);
    for (const QString& caption : DistributorErrorCaptions()) {
        errors_ << ShownBox(caption, errors);
        errorLayout->addWidget(errors_.back());
    }
    layout->addWidget(errors);
    // The first read happens here because the timer fires only after a full RefreshMs; until then
    // the boxes would be blank.
    ReadStatusStrongco();
    // The word comes with the link's cyclic reads; the window only looks.
    connect(timer_, &QTimer::timeout, this, [this] { ReadStatusStrongco(); });
    // The timer is a child of the window, so closing, which deletes the window, also ends the
    // refresh.
    timer_->start(DistributorStatusWindow::RefreshMs);
}

void prop_TubeStrongco::ReadStatusStrongco()
{
    // An empty result leaves ticks and position number at their last values instead of clearing
    // them.
    const std::optional<DistributorStatus> status = window_.ReadStatusStrongco(plant_.tables.Images);
    if (!status)
        return;
    for (int box = 0; box < DistributorStatus::BoxCount; ++box)
        SetBox(status_[box], status->Boxes[size_t(box)]);
    if (status->HideErrors)
        for (QCheckBox* box : errors_)
            box->hide();
    txtNumPos_->setText(status->NumPos);
}

prop_Sensor_Modb::prop_Sensor_Modb(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , plant_(plant)
    , index_(index)
    , window_(plant.tables.Equip.at(size_t(index)))
    , request_(new QTimer(this))
    , show_(new QTimer(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("prop_Sensor_Modb"));
    setWindowTitle(QStringLiteral("датчик схода ленты 1"));
    auto* layout = new QVBoxLayout(this);
    for (const QString& caption : BeltSensorCaptions()) {
        errors_ << ShownBox(caption, this);
        layout->addWidget(errors_.back());
    }
    // One request gives one read: the timer stays idle after firing until timDataReq_Timer starts
    // it again.
    show_->setSingleShot(true);
    connect(request_, &QTimer::timeout, this, [this] { timDataReq_Timer(); });
    connect(show_, &QTimer::timeout, this, [this] { ReadStatusErr(); });
    // Nothing is requested on opening, so the first ticks can appear only after RequestMs plus
    // ShowDelayMs.
    request_->start(BeltSensorWindow::RequestMs);
}

void prop_Sensor_Modb::timDataReq_Timer()
{
    window_.RequestStatus(plant_.commands.ModbusRtu);
    // Starting a running timer restarts it, so ShowDelayMs has to stay shorter than RequestMs;
    // otherwise each new request would push the read back before it could happen.
    show_->start(BeltSensorWindow::ShowDelayMs);
}

void prop_Sensor_Modb::ReadStatusErr()
{
    const auto boxes = window_.ReadStatusErr(plant_.tables.Images);
    if (!boxes)
        return;
    for (int i = 0; i < BeltSensorWindow::BoxCount; ++i)
        SetBox(errors_[i], (*boxes)[size_t(i)]);
}

}  // namespace granary
