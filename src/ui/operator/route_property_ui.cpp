/*
 * Provides two small tool windows for routes that stay on top of other windows. The first blocks
 * or unblocks a single route and closes after either choice. The second lists the faulty devices
 * and their messages from the route cycle state, and closes on Escape or when it loses activation.
 * Its closing path also clears the "loaded" flag in that shared state and notifies the owner, so
 * it should be dismissed through close().
 */
#include "ui/operator/route_property_ui.h"

#include "plant/plant_context.h"
#include "routes/building/route_commands.h"
#include "routes/sequencing/route_cycle.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace granary {

// The route number is fixed for the life of the window and appears in both button texts. The
// counts are read once here and do not follow later changes in the plant.
frmRouteProperty::frmRouteProperty(PlantContext& plant, int routeNumber, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
    , plant_(plant)
    , routeNumber_(routeNumber)
    , labBlock_(new QLabel(this))
    , cmdBlockRoute_(new QPushButton(this))
    , cmdDeblockRoute_(new QPushButton(this))
{
    setObjectName(QStringLiteral("frmRouteProperty"));
    setWindowTitle(QStringLiteral("блокировка/деблокировка"));
    setAttribute(Qt::WA_DeleteOnClose);
    labBlock_->setObjectName(QStringLiteral("labBlock"));
    cmdBlockRoute_->setObjectName(QStringLiteral("cmdBlockRoute"));
    cmdDeblockRoute_->setObjectName(QStringLiteral("cmdDeblockRoute"));
    const QString n = QString::number(routeNumber_);
    // The counts of the moment the window opens.
    labBlock_->setText(RoutePropertyCounts(plant_.tables, routeNumber_));
    cmdBlockRoute_->setText(QStringLiteral("блокировать маршрут №") + n);
    cmdDeblockRoute_->setText(QStringLiteral("деблокировать маршрут №") + n);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labBlock_);
    layout->addWidget(cmdBlockRoute_);
    layout->addWidget(cmdDeblockRoute_);
    connect(cmdBlockRoute_, &QPushButton::clicked, this, [this] {
        // The last argument selects the action: 0 blocks the route and 1, in the other handler,
        // unblocks it. The sense is easy to invert by mistake.
        SetRoutePropertyBlock(plant_, routeNumber_, 0);
        close();
    });
    connect(cmdDeblockRoute_, &QPushButton::clicked, this, [this] {
        SetRoutePropertyBlock(plant_, routeNumber_, 1);
        close();
    });
}

frmRouteEmergency::frmRouteEmergency(PlantContext& plant, std::function<void()> closed, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
    , plant_(plant)
    , closed_(std::move(closed))
    , label1_(new QLabel(this))
    , label2_(new QLabel(QStringLiteral("УСТРОЙСТВА"), this))
    , label3_(new QLabel(QStringLiteral("№ МАРШРУТОВ"), this))
    , lstEmerg_(new QListWidget(this))
    , lstEmMsg_(new QListWidget(this))
{
    setObjectName(QStringLiteral("frmRouteEmergency"));
    setWindowTitle(QStringLiteral("СПИСОК НЕИСПРАВНОСТЕЙ"));
    setAttribute(Qt::WA_DeleteOnClose);
    label1_->setObjectName(QStringLiteral("Label1"));
    lstEmerg_->setObjectName(QStringLiteral("lstEmerg"));
    lstEmMsg_->setObjectName(QStringLiteral("lstEmMsg"));
    QFont bold = label1_->font();
    bold.setBold(true);
    label1_->setFont(bold);
    label2_->setVisible(false);
    label3_->setVisible(false);
    auto* grid = new QGridLayout(this);
    grid->addWidget(label1_, 0, 0, 1, 2);
    grid->addWidget(label2_, 1, 0);
    grid->addWidget(label3_, 1, 1);
    grid->addWidget(lstEmerg_, 2, 0);
    grid->addWidget(lstEmMsg_, 2, 1);
    resize(520, 260);
    // Comes last because it fills the label and lists created above.
    Form_Load();
}

// Copies the caption, device names and messages as they stand at the call. The lists are cleared
// first, so a repeated call replaces the rows instead of adding to them.
void frmRouteEmergency::Form_Load()
{
    const RouteCycleState& rc = plant_.routeCycle;
    label1_->setText(rc.FaultCaption);
    lstEmerg_->clear();
    lstEmMsg_->clear();
    lstEmerg_->addItems(rc.FaultEquipNames);
    lstEmMsg_->addItems(rc.FaultMessages);
}

void frmRouteEmergency::CloseForm()
{
    close();
}

// Only Escape is consumed; other keys keep their default handling.
void frmRouteEmergency::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmRouteEmergency::changeEvent(QEvent* event)
{
    // The list lives while the operator looks at it: a click elsewhere
    // closes it.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    // ActivationChange arrives both on gaining and on losing activation, so the test above picks
    // out the loss and skips a window that is already hidden. The close is queued to let this
    // event finish first, and Qt drops the queued call if the window is destroyed before then.
    QWidget::changeEvent(event);
}

// Runs for close() but not when the widget is deleted directly, so the flag and the callback
// depend on a proper close. The flag is cleared before closed_ is called, so the callback already
// sees the window as unloaded. An empty callback is skipped, since calling one would throw.
void frmRouteEmergency::closeEvent(QCloseEvent* event)
{
    label2_->setVisible(false);
    label3_->setVisible(false);
    plant_.routeCycle.FaultWindowLoaded = false;
    if (closed_)
        closed_();
    event->accept();
}

}  // namespace granary
