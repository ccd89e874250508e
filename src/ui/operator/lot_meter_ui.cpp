/*
 * Shows one level meter and passes the operator's commands to it. The buttons, the timer and a
 * click on the error text each call the LotMeter and then Paint, which copies the meter's state
 * into the controls. The window holds no measurement state of its own apart from the last timer
 * start it has seen. The diagnostics list is a separate window that the menu opens and that closes
 * together with the meter's window.
 */
#include "ui/operator/lot_meter_ui.h"

#include "controls/window_helpers.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace granary {

// The first text becomes the window title and the others become labels from top to bottom. With an
// empty list value(0) gives an empty title instead of failing.
frmLotDiagnost::frmLotDiagnost(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmLotDiagnost"));
    const QStringList texts = LotDiagnostTexts();
    setWindowTitle(texts.value(0));
    auto* layout = new QVBoxLayout(this);
    for (qsizetype i = 1; i < texts.size(); ++i) {
        auto* label = new QLabel(texts[i], this);
        // The two headings stand out from the conditions under them.
        if (texts[i] == QStringLiteral("ТЕХНИЧЕСКОЕ ОБСЛУЖИВАНИЕ") || texts[i] == QStringLiteral("ОШИБКИ")) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
        }
        layout->addWidget(label);
    }
}

frmLotRT::frmLotRT(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , meter_(plant, index)
    , txtNetAddr_(new QLineEdit(this))
    , txtStatus_(new QLineEdit(this))
    , txtDate_(new QLineEdit(this))
    , txtMeasure_(new QLineEdit(this))
    , lstData_(new QListWidget(this))
    , labDiagn_(new QLabel(this))
    , labErr_(new QLabel(this))
    , comMeasureExec_(new QPushButton(QStringLiteral("ВЫПОЛНИТЬ ИЗМЕРЕНИЕ"), this))
    , comClearHistory_(new QPushButton(QStringLiteral("ОЧИСТИТЬ ИСТОРИЮ ИЗМЕРЕНИЙ"), this))
    , timerSendReq_(new QTimer(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmLotRT"));
    setWindowTitle(QStringLiteral("ЛОТОВЫЙ ИЗМЕРИТЕЛЬ УРОВНЯ"));
    auto* menu = new QMenuBar(this);
    mnuDiagnost_ = menu->addAction(QStringLiteral("ОШИБКИ/ДИАГНОСТИКА"));
    auto* layout = new QGridLayout(this);
    layout->setMenuBar(menu);
    int row = 0;
    const std::pair<const char*, QLineEdit*> fields[] = { { "СЕТЕВОЙ АДРЕС", txtNetAddr_ },
        { "ТЕКУЩЕЕ СОСТОЯНИЕ ЛОТА", txtStatus_ }, { "ДАТА ПОСЛЕДНЕГО ИЗМЕРЕНИЯ", txtDate_ } };
    // The caption goes into the current row and the box into the same row, after which row++ moves
    // on to the next.
    for (const auto& [caption, box] : fields) {
        box->setReadOnly(true);
        layout->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        layout->addWidget(box, row++, 1);
    }
    txtMeasure_->setReadOnly(true);
    layout->addWidget(new QLabel(QStringLiteral("ПОСЛЕДНИЕ ПОКАЗАНИЯ, м"), this), row, 0);
    layout->addWidget(txtMeasure_, row++, 1);
    layout->addWidget(lstData_, row++, 0, 1, 2);
    layout->addWidget(labDiagn_, row++, 0, 1, 2);
    labErr_->setStyleSheet(QStringLiteral("color: red"));
    labErr_->setWordWrap(true);
    // A QLabel has no clicked signal, so the press that hides the error is caught in eventFilter.
    labErr_->installEventFilter(this);
    layout->addWidget(labErr_, row++, 0, 1, 2);
    layout->addWidget(comMeasureExec_, row, 0);
    layout->addWidget(comClearHistory_, row, 1);

    connect(comMeasureExec_, &QPushButton::clicked, this, [this] { comMeasureExec_Click(); });
    connect(comClearHistory_, &QPushButton::clicked, this, [this] { comClearHistory_Click(); });
    connect(mnuDiagnost_, &QAction::triggered, this, [this] { mnuDiagnost_Click(); });
    connect(timerSendReq_, &QTimer::timeout, this, [this] { TimerSendReq_Timer(); });

    // A window for a silo whose gates are unknown shows nothing but why.
    if (!meter_.Caption().isEmpty()) {
        setWindowTitle(meter_.Caption());
        SetFormTopmost(this);
    }
    // Comes last because it needs the controls in place; it also starts the timer if the meter is
    // already running one.
    Paint();
}

// The list was created without a parent, so Qt would not remove it with this window. Closing it
// also deletes it, and diagnost_ is null if the operator has closed it before.
frmLotRT::~frmLotRT()
{
    // The diagnostics list belongs to this window; a measurement the device
    // is running goes on without it.
    if (diagnost_)
        diagnost_->close();
}

void frmLotRT::comMeasureExec_Click()
{
    meter_.Start();
    Paint();
}

void frmLotRT::comClearHistory_Click()
{
    meter_.ClearHistory();
    Paint();
}

void frmLotRT::TimerSendReq_Timer()
{
    meter_.Tick();
    Paint();
}

// An open list is brought to the front again. Once closed it is deleted, which empties the
// QPointer, and the next call makes a new one.
frmLotDiagnost* frmLotRT::mnuDiagnost_Click()
{
    if (!diagnost_)
        diagnost_ = new frmLotDiagnost;
    diagnost_->show();
    diagnost_->raise();
    return diagnost_;
}

bool frmLotRT::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == labErr_ && event->type() == QEvent::MouseButtonPress) {
        meter_.HideError();
        Paint();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Every handler that changes the meter ends here, so a new one has to call it too or its change
// stays unseen until the next repaint.
void frmLotRT::Paint()
{
    txtNetAddr_->setText(meter_.NetAddr());
    txtStatus_->setText(meter_.Status());
    txtDate_->setText(meter_.LastDate());
    txtMeasure_->setText(meter_.LastMeasure());
    // The list is refilled only when the history changed, so a tick keeps
    // the operator's place in it.
    QStringList shown;
    for (int i = 0; i < lstData_->count(); ++i)
        shown << lstData_->item(i)->text();
    if (shown != meter_.History()) {
        lstData_->clear();
        lstData_->addItems(meter_.History());
    }
    labDiagn_->setText(meter_.Diagn());
    labErr_->setText(meter_.Error());
    labErr_->setVisible(meter_.ErrorVisible());
    comMeasureExec_->setEnabled(meter_.MeasureEnabled());
    // The timer is started only when the meter's start number differs from the one last seen.
    // Paint runs on each tick and click, and an unconditional start would begin the interval anew
    // every time. For example, with timerStarts_ at 0 and the meter at 1 the timer starts; the
    // next Paint finds 1 and 1 and leaves it running.
    if (!meter_.TimerRunning()) {
        timerSendReq_->stop();
    } else if (meter_.TimerStarts() != timerStarts_) {
        timerStarts_ = meter_.TimerStarts();
        timerSendReq_->start(meter_.TimerInterval());
    }
}

}  // namespace granary
