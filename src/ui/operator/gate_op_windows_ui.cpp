/*
 * The windows for operating a gate, and the collection that keeps one window per gate index. In a
 * window, clicks and timer ticks pass through Run to the logic, and Refresh then brings controls
 * and both timers in line with it. GateOpWindows::Show picks the window kind from the protocol,
 * replaces a window of another kind and loads the logic. Closing a window unloads its logic but
 * keeps the object in the collection, so a later Show loads the same object again.
 */
#include "ui/operator/gate_op_windows_ui.h"

#include "controls/lv_buttons.h"
#include "controls/window_helpers.h"
#include "util/twips.h"
#include "util/vb_color.h"

#include <QCloseEvent>
#include <QHBoxLayout>

namespace granary {

namespace {

QRect Twips(int left, int top, int width, int height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

void SetBackColor(QLabel* label, qint32 vbColor)
{
    // -1 stands for no colour of its own: the label keeps the one it has, including one set by an
    // earlier call.
    if (vbColor == -1)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, ToQColor(vbColor));
    label->setPalette(palette);
}

}  // namespace

GateOpWindow::GateOpWindow(PlantContext& plant, GateOpKind kind, int index, QWidget* parent)
    : QWidget(parent, Qt::Dialog)
    , logic_(plant, kind, index)
    , ProgressBar1_(new QProgressBar(this))
    , Label2_(new QLabel(QStringLiteral("0   10   20  30   40   50  60  70   80  90 100"), this))
    , lblStatus_(new QLabel(this))
    , Label1_(new QLabel(QStringLiteral("продолжительность открытия/закрытия"), this))
    , lblTimeOpen_(new QLabel(QStringLiteral("0 с"), this))
    , UpDown1_(new QWidget(this))
    , upDownUp_(new QToolButton(UpDown1_))
    , upDownDown_(new QToolButton(UpDown1_))
    , cmdOpenT_(new lvButtons_H(this))
    , cmdCloseT_(new lvButtons_H(this))
    , cmdStop_(new QPushButton(QStringLiteral("СТОП   "), this))
    , cmdClose_(new QPushButton(QStringLiteral("ПОЛНОЕ ЗАКРЫТИЕ"), this))
{
    setWindowTitle(QStringLiteral("открытие/закрытие задв."));
    setFixedSize(TwipsToPixels(3150), TwipsToPixels(3300));
    // The layout was made for the small dialog font.
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    ProgressBar1_->setGeometry(Twips(60, 0, 3045, 255));
    ProgressBar1_->setRange(0, 100);
    ProgressBar1_->setValue(0);
    ProgressBar1_->setTextVisible(false);
    Label2_->setGeometry(Twips(60, 300, 3135, 285));
    lblStatus_->setGeometry(Twips(300, 630, 2340, 360));
    // Without this the label would not paint the Window colour that SetBackColor puts into its
    // palette.
    lblStatus_->setAutoFillBackground(true);
    lblStatus_->setAlignment(Qt::AlignCenter);
    Label1_->setGeometry(Twips(90, 1050, 1665, 450));
    Label1_->setWordWrap(true);
    // The scale and the title fill their boxes in the narrow dialog font;
    // a point less keeps them whole with the fonts found here.
    for (QLabel* label : { Label1_, Label2_ })
        label->setFont(QFont(QStringLiteral("MS Sans Serif"), 7));
    lblTimeOpen_->setGeometry(Twips(1770, 1125, 705, 315));

    // The spinner is a pair of arrows: the number of steps shows as seconds in lblTimeOpen.
    UpDown1_->setGeometry(Twips(2310, 1080, 750, 390));
    auto* arrows = new QHBoxLayout(UpDown1_);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    upDownDown_->setArrowType(Qt::LeftArrow);
    upDownUp_->setArrowType(Qt::RightArrow);
    for (QToolButton* arrow : { upDownDown_, upDownUp_ }) {
        // An arrow held down repeats its click, and each repeat asks the logic for one more step.
        arrow->setAutoRepeat(true);
        arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        arrows->addWidget(arrow);
    }

    cmdOpenT_->setGeometry(Twips(150, 1620, 1380, 564));
    cmdOpenT_->SetCaption(QStringLiteral(" ОТКРЫВАТЬ  ПО ВРЕМЕНИ"));
    cmdCloseT_->setGeometry(Twips(1620, 1620, 1332, 564));
    cmdCloseT_->SetCaption(QStringLiteral("ПРИКРЫВАТЬ ПО ВРЕМЕНИ"));
    cmdStop_->setGeometry(Twips(180, 2310, 2580, 420));
    cmdClose_->setGeometry(Twips(210, 2820, 2580, 420));

    timerGate_.setInterval(GateOpWindowLogic::TimerGateIntervalMs);
    timerGateHL_.setSingleShot(false);

    // The arrows hold no number themselves: they ask the logic for its current value plus or minus
    // one, and Refresh shows what the logic made of it.
    connect(upDownUp_, &QToolButton::clicked, this,
        [this] { Run([this] { logic_.SpinnerChanged(logic_.View().SpinnerValue + 1); }); });
    connect(upDownDown_, &QToolButton::clicked, this,
        [this] { Run([this] { logic_.SpinnerChanged(logic_.View().SpinnerValue - 1); }); });
    connect(cmdOpenT_, &lvButtons_H::Click, this, [this] { Run([this] { logic_.cmdOpenT_Click(); }); });
    connect(cmdCloseT_, &lvButtons_H::Click, this, [this] { Run([this] { logic_.cmdCloseT_Click(); }); });
    connect(cmdStop_, &QPushButton::clicked, this, [this] { Run([this] { logic_.cmdStop_Click(); }); });
    connect(cmdClose_, &QPushButton::clicked, this, [this] { Run([this] { logic_.cmdClose_Click(); }); });
    connect(&timerGate_, &QTimer::timeout, this, [this] { Run([this] { logic_.TimerGate_Timer(); }); });
    connect(&timerGateHL_, &QTimer::timeout, this, [this] { Run([this] { logic_.TimerGateHL_Timer(); }); });
    // Draws the state of a logic that is not loaded yet; loading waits for ShowWindow.
    Refresh();
}

// Loads only when the logic is not loaded, so showing a window that is already open leaves its
// current state alone. The free function needs its namespace here because this method has the same
// name and hides it.
void GateOpWindow::ShowWindow()
{
    if (!logic_.Loaded())
        Run([this] { logic_.Load(); });
    granary::ShowWindow(this);
}

void GateOpWindow::closeEvent(QCloseEvent* event)
{
    // Unloading goes through Run so that Refresh stops the timers the logic has switched off.
    Run([this] { logic_.Unload(); });
    event->accept();
}

template <typename Event> void GateOpWindow::Run(Event event)
{
    event();
    Refresh();
}

void GateOpWindow::Refresh()
{
    const GateOpView& view = logic_.View();
    // An empty caption keeps the title set earlier, at first the one from the constructor.
    if (!view.Caption.isEmpty())
        setWindowTitle(view.Caption);
    lblStatus_->setText(view.Status);
    SetBackColor(lblStatus_, view.StatusColor);
    lblTimeOpen_->setText(view.TimeOpen);
    UpDown1_->setEnabled(view.SpinnerEnabled);
    // Each arrow is disabled at its end of the range: with a maximum of 10, the right one at 10
    // and the left one at 0. This keeps the clicks from asking for -1 or 11.
    upDownUp_->setEnabled(view.SpinnerValue < view.SpinnerMax);
    upDownDown_->setEnabled(view.SpinnerValue > 0);
    cmdOpenT_->setEnabled(view.OpenEnabled);
    cmdOpenT_->SetBackColor(view.OpenColor);
    cmdCloseT_->setEnabled(view.CloseEnabled);
    cmdCloseT_->SetBackColor(view.CloseColor);

    // A running gate timer is not started again, as that would restart its interval at every
    // refresh.
    if (!logic_.GateTimerEnabled())
        timerGate_.stop();
    else if (!timerGate_.isActive())
        timerGate_.start();
    // The coil timer is restarted when the logic's start count has changed, even if it is still
    // running: going from 3 to 4 starts it with the current interval, while a second refresh at 4
    // leaves it alone.
    if (!logic_.CoilTimerEnabled()) {
        timerGateHL_.stop();
    } else if (logic_.CoilTimerStarts() != coilTimerStarts_) {
        timerGateHL_.start(logic_.CoilTimerInterval());
    }
    // Stored while the timer is off as well, so the logic must raise its count at each start;
    // enabling alone does not start a stopped timer.
    coilTimerStarts_ = logic_.CoilTimerStarts();
}

GateOpWindows::GateOpWindows(PlantContext& plant)
    : plant_(plant)
{
}

GateOpWindows::~GateOpWindows()
{
    // Closing unloads: no coil of a window's coil sequence stays on.
    for (auto& [index, window] : windows_) {
        // Destroying a widget sends no close event, so close() is called here to get to closeEvent
        // and its Unload.
        if (window->Logic().Loaded())
            window->close();
    }
}

GateOpWindow* GateOpWindows::Show(int protocolGate, int index)
{
    // An unknown protocol returns before the map is touched, so it leaves no empty entry behind.
    const std::optional<GateOpKind> kind = GateOpKindFor(protocolGate);
    if (!kind)
        return nullptr;
    // For a new index this creates an empty entry, which is filled below. The loops over windows_
    // rely on that, as they use each pointer without a test.
    std::unique_ptr<GateOpWindow>& window = windows_[index];
    // The old window is closed, and its logic unloaded, before its successor is built; the
    // assignment below destroys it only after the new one exists.
    if (window && window->Logic().Kind() != *kind)
        window->close();
    if (!window || window->Logic().Kind() != *kind) {
        switch (*kind) {
        case GateOpKind::Belm:
            window = std::make_unique<frmGateOpBelm>(plant_, index);
            break;
        case GateOpKind::Opc:
            window = std::make_unique<frmGateOpOPC>(plant_, index);
            break;
        case GateOpKind::ModbusTcp:
            window = std::make_unique<frmGateOp>(plant_, index);
            break;
        }
    }
    window->ShowWindow();
    return window.get();
}

// Also returns a window that has been closed, since closing does not remove it from the map;
// Logic().Loaded() tells the two apart. The result is nullptr for a gate with no window yet, and
// the collection keeps ownership.
GateOpWindow* GateOpWindows::Find(int index) const
{
    const auto it = windows_.find(index);
    return it == windows_.end() ? nullptr : it->second.get();
}

// Closes the loaded windows of this one kind and leaves the others open. The entries stay in the
// map, so the next Show for such a gate can load its window again.
void GateOpWindows::UnloadModbusTcpWindows()
{
    for (auto& [index, window] : windows_) {
        if (window->Logic().Kind() == GateOpKind::ModbusTcp && window->Logic().Loaded())
            window->close();
    }
}

}  // namespace granary
