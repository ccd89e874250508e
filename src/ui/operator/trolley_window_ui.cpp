/*
 * Polls one trolley's controller and shows four of its positions in read-only boxes. The
 * constructor sends the first request and starts the timer; each tick then sends another request
 * and copies the stored positions into the boxes. The element index is copied at opening, so later
 * picks elsewhere do not change it.
 */
#include "ui/operator/trolley_window_ui.h"

#include "commands/trolley_position.h"
#include "controls/window_helpers.h"

#include <QGridLayout>
#include <QLabel>

namespace granary {

namespace {

constexpr int PollMs = 2000;

}  // namespace

frmTrolMov::frmTrolMov(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , plant_(plant)
    , index_(index)
    , txtReq_(new QLineEdit(this))
    , txtFloat_(new QLineEdit(this))
    , txtPrev_(new QLineEdit(this))
    , txtPrevPrev_(new QLineEdit(this))
    , timTroll_(new QTimer(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("СОСТОЯНИЕ ТЕЛЕЖКИ"));
    auto* layout = new QGridLayout(this);
    // Both previous positions carry the same caption and are told apart by column: txtPrevPrev_ is
    // in column 1, txtPrev_ in column 2.
    const std::pair<const char*, QLineEdit*> boxes[] = { { "треб.поз.", txtReq_ }, { "пред.поз.", txtPrevPrev_ },
        { "пред.поз.", txtPrev_ }, { "тек.позиц.", txtFloat_ } };
    int column = 0;
    for (const auto& [caption, box] : boxes) {
        box->setReadOnly(true);
        layout->addWidget(new QLabel(QString::fromUtf8(caption), this), 0, column);
        layout->addWidget(box, 1, column++);
    }
    SetFormTopmost(this);
    // Only asks; the boxes stay empty until the first tick, PollMs later, reads the positions.
    RequestTrolleyState(plant_, index_);
    connect(timTroll_, &QTimer::timeout, this, [this] { timTroll_Timer(); });
    timTroll_->start(PollMs);
}

void frmTrolMov::timTroll_Timer()
{
    // A controller outside 1..31 is asked nothing and nothing is shown.
    if (!RequestTrolleyState(plant_, index_))
        return;
    // The array runs in the same order as the columns: required, the two previous ones, current.
    // Index 3 therefore belongs to txtFloat_.
    const std::array<qint16, 4> positions = TakeTrolleyPositions(plant_, index_);
    txtReq_->setText(QString::number(positions[0]));
    txtPrevPrev_->setText(QString::number(positions[1]));
    txtPrev_->setText(QString::number(positions[2]));
    txtFloat_->setText(QString::number(positions[3]));
}

}  // namespace granary
