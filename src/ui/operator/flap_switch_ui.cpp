/*
 * Two small windows, each wrapped around a logic object: control events go to the logic, and
 * Refresh then copies the logic's view back into the widgets. While it copies, refreshing_ is set
 * so that a spin box changed by the program is not taken for operator input. frmFlapSwitch also
 * runs a timer, which follows the logic's wish after each event, and it unloads the logic on
 * closing. frmGateAuto stores its record once on closing.
 */
#include "ui/operator/flap_switch_ui.h"

#include "controls/window_helpers.h"
#include "util/vb_color.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace granary {

namespace {

// ToQColor converts the VB colour and name() gives it as #rrggbb for the style sheet. The call
// replaces the button's whole style sheet, so any other styling set there would be lost.
void Paint(QPushButton* button, qint32 vbColor)
{
    button->setStyleSheet(QStringLiteral("background-color: %1").arg(ToQColor(vbColor).name()));
}

}  // namespace

frmFlapSwitch::frmFlapSwitch(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , logic_(plant, index)
    , cmdOpenT_(new QPushButton(this))
    , cmdCloseT_(new QPushButton(this))
    , upDnGate_(new QSpinBox(this))
    , lblTimeOpen_(new QLabel(QStringLiteral("0 c"), this))
{
    setObjectName(QStringLiteral("frmFlapSwitch"));
    // The window deletes itself once closed: create it with new, and do not use a plain pointer to
    // it after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    cmdOpenT_->setObjectName(QStringLiteral("cmdOpenT"));
    cmdCloseT_->setObjectName(QStringLiteral("cmdCloseT"));
    upDnGate_->setObjectName(QStringLiteral("UpDnGate"));
    lblTimeOpen_->setObjectName(QStringLiteral("lblTimeOpen"));
    auto* label1 = new QLabel(QStringLiteral("продолжительность открытия/закрытия"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    auto* spin = new QHBoxLayout;
    spin->addWidget(upDnGate_);
    spin->addWidget(lblTimeOpen_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cmdOpenT_);
    layout->addWidget(cmdCloseT_);
    layout->addWidget(label1);
    layout->addLayout(spin);

    timerGate_.setInterval(FlapSwitchLogic::TimerGateIntervalMs);
    connect(&timerGate_, &QTimer::timeout, this, &frmFlapSwitch::TimerGate_Timer);
    connect(cmdOpenT_, &QPushButton::clicked, this, [this] { Run([this] { logic_.cmdOpenT_Click(); }); });
    connect(cmdCloseT_, &QPushButton::clicked, this, [this] { Run([this] { logic_.cmdCloseT_Click(); }); });
    // Changes made by Refresh carry values the logic already holds; passing them back would call
    // Run, and so Refresh, from inside Refresh.
    connect(upDnGate_, &QSpinBox::valueChanged, this, [this](int value) {
        if (!refreshing_)
            Run([this, value] { logic_.UpDnGate_Change(value); });
    });
    // Comes last because Run ends in Refresh, which writes to all the controls and may start the
    // timer.
    Run([this] { logic_.Load(); });
}

void frmFlapSwitch::TimerGate_Timer()
{
    Run([this] { logic_.TimerGate_Timer(); });
}

// Runs one step of the logic and then redraws, so that controls and timer match the new state
// whichever handler was called.
template <typename Event> void frmFlapSwitch::Run(Event event)
{
    event();
    Refresh();
}

void frmFlapSwitch::Refresh()
{
    const FlapSwitchView& v = logic_.View();
    refreshing_ = true;
    setWindowTitle(v.Caption);
    cmdOpenT_->setText(v.OpenCaption);
    cmdCloseT_->setText(v.CloseCaption);
    Paint(cmdOpenT_, v.OpenColor);
    Paint(cmdCloseT_, v.CloseColor);
    cmdOpenT_->setEnabled(v.OpenEnabled);
    cmdCloseT_->setEnabled(v.CloseEnabled);
    // The range goes before the value because a spin box clamps to its range: with an old maximum
    // of 5, a new value of 8 set first would be cut to 5.
    upDnGate_->setRange(0, v.SpinnerMax);
    upDnGate_->setValue(v.SpinnerValue);
    upDnGate_->setEnabled(v.SpinnerEnabled);
    lblTimeOpen_->setText(v.TimeOpen);
    refreshing_ = false;
    // A running timer is left alone, since start() would begin its interval anew and each click
    // would delay the next tick.
    if (logic_.TimerEnabled() && !timerGate_.isActive())
        timerGate_.start();
    else if (!logic_.TimerEnabled())
        timerGate_.stop();
}

void frmFlapSwitch::showEvent(QShowEvent* event)
{
    // Placed at the lower right of the screen, clear of the mimic's centre.
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // The factor 3/2 leaves half a window height free at the bottom: a window 200 pixels high
        // starts 300 above the lower edge and ends 100 above it.
        move(area.right() - frameGeometry().width(), area.bottom() - frameGeometry().height() * 3 / 2);
    }
    QWidget::showEvent(event);
}

void frmFlapSwitch::closeEvent(QCloseEvent* event)
{
    // Going through Run lets Refresh stop the timer if the logic no longer wants it after
    // unloading.
    Run([this] { logic_.Unload(); });
    QWidget::closeEvent(event);
}

frmGateAuto::frmGateAuto(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , logic_(plant, index)
    , chkLogicOn_(new QCheckBox(QStringLiteral("отключить автоматическ.режим открытия"), this))
    , chkFact_(new QCheckBox(QStringLiteral("открытие задвижки производилось"), this))
    , upDown1_(new QSpinBox(this))
    , txtTon_(new QLineEdit(QStringLiteral("0,5"), this))
{
    setObjectName(QStringLiteral("frmGateAuto"));
    setWindowTitle(QStringLiteral("РЕЖИМ РАБОТЫ ЗАДВИЖКИ"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The window lives only while it has the focus: losing it stores the
    // record and closes the window.
    CloseWhenDeactivatedWhileShown(this);
    chkLogicOn_->setObjectName(QStringLiteral("chkLogicOn"));
    chkFact_->setObjectName(QStringLiteral("chkFact"));
    upDown1_->setObjectName(QStringLiteral("UpDown1"));
    txtTon_->setObjectName(QStringLiteral("txtTon"));
    chkFact_->setEnabled(false);
    txtTon_->setReadOnly(true);
    // Set before valueChanged is connected, so a first value moved up to StepsMin is not reported
    // to the logic as a change by the operator.
    upDown1_->setRange(GateAutoLogic::StepsMin, GateAutoLogic::StepsMax);

    // The closing row stores nothing: it is shown as designed but takes no input.
    auto* check1 = new QCheckBox(QStringLiteral("отключить автоматическ.режим закрытия"), this);
    check1->setObjectName(QStringLiteral("Check1"));
    auto* upDown2 = new QSpinBox(this);
    upDown2->setObjectName(QStringLiteral("UpDown2"));
    auto* txtToff = new QLineEdit(QStringLiteral("0,5"), this);
    txtToff->setObjectName(QStringLiteral("txtToff"));
    for (QWidget* w : std::initializer_list<QWidget*> { check1, upDown2, txtToff })
        w->setEnabled(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(chkLogicOn_, 0, 0, 1, 2);
    grid->addWidget(chkFact_, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("ПРОДОЛЖИТЕЛЬНОСТЬ ОТКРЫТИЯ ЗАДВИЖКИ,c"), this), 2, 0, 1, 2);
    grid->addWidget(txtTon_, 3, 0);
    grid->addWidget(upDown1_, 3, 1);
    grid->addWidget(check1, 4, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("ПРОДОЛЖИТЕЛЬНОСТЬ ЗАКРЫТИЯ ЗАДВИЖКИ,c"), this), 5, 0, 1, 2);
    grid->addWidget(txtToff, 6, 0);
    grid->addWidget(upDown2, 6, 1);

    connect(upDown1_, &QSpinBox::valueChanged, this, [this](int value) {
        if (refreshing_)
            return;
        logic_.UpDown1_Change(value);
        Refresh();
    });
    // clicked comes from the operator only, setChecked in Refresh does not raise it, so no test of
    // refreshing_ is needed here.
    connect(chkLogicOn_, &QCheckBox::clicked, this, [this](bool ticked) {
        logic_.chkLogicOn_Click(ticked);
        Refresh();
    });
    logic_.Load();
    Refresh();
}

// Only the spin box needs the refreshing_ guard: setValue raises valueChanged, whose handler would
// otherwise call this method again.
void frmGateAuto::Refresh()
{
    const GateAutoView& v = logic_.View();
    refreshing_ = true;
    chkLogicOn_->setChecked(v.chkLogicOn);
    chkFact_->setChecked(v.chkFact);
    upDown1_->setValue(v.UpDown1);
    txtTon_->setText(v.txtTon);
    refreshing_ = false;
}

void frmGateAuto::closeEvent(QCloseEvent* event)
{
    // The flag is set before Save, so that another close event, even one arriving while Save still
    // runs, does not store the record a second time.
    if (!saved_) {
        saved_ = true;
        logic_.Save();
    }
    QWidget::closeEvent(event);
}

}  // namespace granary
