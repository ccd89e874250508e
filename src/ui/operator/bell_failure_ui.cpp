/*
 * Puts the bell question held in the plant's BellFailure state on screen and passes the operator's
 * answer back. The constructor hangs two callbacks on that state, through which the plant shows
 * and hides the window. Texts and button visibility are copied from the state at each showing, and
 * the window keeps no copy of its own to decide by.
 */
#include "ui/operator/bell_failure_ui.h"

#include "plant/plant_context.h"
#include "routes/sequencing/bell_failure.h"
#include "routes/sequencing/route_cycle.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace granary {

frmBellFailure::frmBellFailure(PlantContext& plant, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
    , plant_(plant)
    , labSend_(new QLabel(this))
    , cmdYes_(new QPushButton(QStringLiteral("ДА"), this))
    , cmdNo_(new QPushButton(QStringLiteral("НЕТ"), this))
    , cmdOk_(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(BellFailureCaption);
    labSend_->setObjectName(QStringLiteral("labSend"));
    labSend_->setAlignment(Qt::AlignCenter);
    labSend_->setWordWrap(true);
    QFont big = labSend_->font();
    big.setPointSize(12);
    big.setBold(true);
    labSend_->setFont(big);
    labSend_->setMinimumWidth(360);
    cmdYes_->setObjectName(QStringLiteral("cmdYES"));
    cmdNo_->setObjectName(QStringLiteral("cmdNO"));
    cmdOk_->setObjectName(QStringLiteral("cmdOk"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdYes_);
    buttons->addWidget(cmdNo_);
    buttons->addWidget(cmdOk_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labSend_);
    layout->addLayout(buttons);

    // The handlers only report the answer; hiding is left to the unload callback.
    connect(cmdYes_, &QPushButton::clicked, this, [this] { BellFailureYes(plant_); });
    connect(cmdNo_, &QPushButton::clicked, this, [this] { BellFailureNo(plant_); });
    connect(cmdOk_, &QPushButton::clicked, this, [this] { BellFailureOk(plant_); });

    BellFailureState& state = plant_.routeCycle.BellFailure;
    // The state has room for one pair of callbacks, so a plant can serve one such window at a
    // time. Refresh runs before show, so the previous question's text is not seen.
    state.show = [this] {
        Refresh();
        show();
        raise();
    };
    // hide sends no close event, so a call from the plant does not come back through closeEvent.
    state.unload = [this] { hide(); };
}

frmBellFailure::~frmBellFailure()
{
    // Both callbacks capture this and must not outlive the window.
    BellFailureState& state = plant_.routeCycle.BellFailure;
    state.show = nullptr;
    state.unload = nullptr;
}

void frmBellFailure::Refresh()
{
    const BellFailureState& state = plant_.routeCycle.BellFailure;
    labSend_->setText(state.labSend);
    cmdYes_->setVisible(state.cmdYesVisible);
    cmdNo_->setVisible(state.cmdNoVisible);
    cmdOk_->setVisible(state.cmdOkVisible);
}

void frmBellFailure::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Closing the window is taking it away: a route still waiting is asked next.
    UnloadBellFailure(plant_);
}

}  // namespace granary
