/*
 * Shows the window that drives one gate by percent: a slider for the percent, a progress bar and
 * three buttons. Slider moves, clicks and timer ticks all pass through Run, which lets the logic
 * handle the event and then has Refresh copy the logic's view into the widgets and set the timer.
 * The logic thus holds the state, and the widgets only mirror it. ShowWindow has to load the gate
 * before anything appears.
 */
#include "ui/operator/gate_percent_ui.h"

#include "util/twips.h"

#include <QCloseEvent>

namespace granary {

namespace {

QRect Twips(int left, int top, int width, int height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

}  // namespace

frmGatePersent::frmGatePersent(
    PlantContext& plant, const std::vector<PercentGateRecord>& gates, int index, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , logic_(plant, gates, index)
    , Slider1_(new QSlider(Qt::Horizontal, this))
    , Label2_(new QLabel(QStringLiteral("0    10    20    30    40    50    60    70    80   90 100"), this))
    , LabelPersent_(new QLabel(QStringLiteral("0"), this))
    , ProgressBar1_(new QProgressBar(this))
    , OpenPersent_(new QPushButton(QStringLiteral("ОТКРЫВАТЬ  ПО ПРОЦЕНТАМ"), this))
    , ClosePersent_(new QPushButton(QStringLiteral("ПРИКРЫВАТЬ ПО ПРОЦЕНТАМ"), this))
    , CloseGate_(new QPushButton(QStringLiteral("ПОЛНОЕ ЗАКРЫТИЕ"), this))
{
    setWindowTitle(QStringLiteral("открытие/закрытие задв."));
    setFixedSize(TwipsToPixels(3810), TwipsToPixels(3450));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    Slider1_->setGeometry(Twips(120, 120, 3570, 450));
    Slider1_->setRange(0, 100);
    Slider1_->setTickPosition(QSlider::TicksBelow);
    Slider1_->setTickInterval(10);
    Label2_->setGeometry(Twips(120, 600, 3570, 285));
    LabelPersent_->setGeometry(Twips(1500, 960, 810, 300));
    LabelPersent_->setAlignment(Qt::AlignCenter);
    LabelPersent_->setVisible(false);
    ProgressBar1_->setGeometry(Twips(120, 1320, 3570, 255));
    ProgressBar1_->setRange(0, 100);
    ProgressBar1_->setTextVisible(false);
    for (QPushButton* button : { OpenPersent_, ClosePersent_ })
        button->setStyleSheet(QStringLiteral("text-align: center"));
    // The two buttons together span the slider's width: 120 + 1755 = 1875, a gap of 60, then 1935
    // + 1755 = 3690, which is also 120 + 3570.
    OpenPersent_->setGeometry(Twips(120, 1800, 1755, 600));
    ClosePersent_->setGeometry(Twips(1935, 1800, 1755, 600));
    CloseGate_->setGeometry(Twips(120, 2640, 3570, 495));

    connect(Slider1_, &QSlider::valueChanged, this, [this](int value) {
        // A value the view already holds did not come from a new move, so the logic is not told of
        // it again.
        if (value != logic_.View().Slider)
            Run([this, value] { logic_.Slider1_Scroll(value); });
    });
    connect(OpenPersent_, &QPushButton::clicked, this, [this] { Run([this] { logic_.OpenPersent_Click(); }); });
    connect(ClosePersent_, &QPushButton::clicked, this, [this] { Run([this] { logic_.ClosePersent_Click(); }); });
    connect(CloseGate_, &QPushButton::clicked, this, [this] { Run([this] { logic_.CloseGate_Click(); }); });
    connect(&TimerOpenGate_, &QTimer::timeout, this, [this] { Run([this] { logic_.TimerOpenGate_Timer(); }); });
}

// Paint goes through Run so that the widgets already match the view, and the timer its state, when
// the window appears.
bool frmGatePersent::ShowWindow()
{
    if (!logic_.Load())
        return false;
    Run([this] { logic_.Paint(); });
    show();
    raise();
    return true;
}

void frmGatePersent::closeEvent(QCloseEvent* event)
{
    // The window stays while the gate moves.
    if (!logic_.QueryUnload()) {
        event->ignore();
        return;
    }
    // The window is not set to be deleted on close, so a timer left running would keep ticking
    // into the logic of a hidden window.
    TimerOpenGate_.stop();
    event->accept();
}

template <typename Event> void frmGatePersent::Run(Event event)
{
    event();
    Refresh();
}

void frmGatePersent::Refresh()
{
    const GatePercentView& view = logic_.View();
    if (Slider1_->value() != view.Slider) {
        // Keeps valueChanged quiet, so a position set by the logic does not come back as an
        // operator's move.
        const QSignalBlocker blocker(Slider1_);
        Slider1_->setValue(view.Slider);
    }
    LabelPersent_->setVisible(view.LabelVisible);
    LabelPersent_->setText(view.Label);
    ProgressBar1_->setValue(view.Progress);
    OpenPersent_->setEnabled(view.OpenEnabled);
    ClosePersent_->setEnabled(view.CloseEnabled);
    // The logic decides after each event whether ticks are wanted, so a timer stopped by closing
    // starts again on the next showing if they still are.
    if (!logic_.TimerEnabled()) {
        TimerOpenGate_.stop();
    } else {
        TimerOpenGate_.setInterval(logic_.TimerInterval());
        if (!TimerOpenGate_.isActive())
            TimerOpenGate_.start();
    }
}

}  // namespace granary
