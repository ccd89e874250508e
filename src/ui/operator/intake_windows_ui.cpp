/*
 * Provides two operator windows, one for entering a wagon number and one for viewing and testing
 * an element's barcode, and the object that opens them. Each window leaves the decisions to its
 * logic and uses a timer to poll it while shown. IntakeWindows registers both with the window
 * registry and keeps at most one current window of each kind: a new request closes the previous
 * one first. Both windows delete themselves on closing, so they are created with new.
 */
#include "ui/operator/intake_windows_ui.h"

#include "commands/menu_windows.h"
#include "plant/plant_context.h"
#include "ui/operator/window_registry.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace granary {

// --- frmWagNum ---------------------------------------------------------------

frmWagNum::frmWagNum(PlantContext& plant, int equip, int route, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , logic_(plant, equip, route)
    , text1_(new QLineEdit(this))
    , cmdYes_(new QPushButton(QStringLiteral("ПОДТВЕРЖДЕНИЕ"), this))
    , label1_(new QLabel(this))
{
    setObjectName(QStringLiteral("frmWagNum"));
    setWindowTitle(QStringLiteral("ВВОД НОМЕРА ВАГОНА"));
    setAttribute(Qt::WA_DeleteOnClose);
    text1_->setObjectName(QStringLiteral("Text1"));
    cmdYes_->setObjectName(QStringLiteral("cmdYES"));
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setAlignment(Qt::AlignCenter);
    // Leaves room for two lines of text plus 4 pixels, so that a longer message does not move the
    // layout.
    label1_->setMinimumHeight(2 * fontMetrics().height() + 4);
    QFont bold = label1_->font();
    bold.setBold(true);
    label1_->setFont(bold);
    text1_->setFont(bold);
    // The longest message fits without the window growing under the operator.
    label1_->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(QStringLiteral("НЕДОПУСТИМЫЙ НОМЕР ВАГОНА!")) + 16);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text1_);
    layout->addWidget(cmdYes_);
    layout->addWidget(label1_);
    // Every 2 seconds the logic is asked whether the window is finished.
    timer1_.setInterval(2000);
    connect(cmdYes_, &QPushButton::clicked, this, &frmWagNum::cmdYES_Click);
    connect(text1_, &QLineEdit::returnPressed, this, &frmWagNum::cmdYES_Click);
    connect(&timer1_, &QTimer::timeout, this, &frmWagNum::Timer1_Timer);
}

void frmWagNum::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    text1_->clear();
    text1_->setFocus();
    timer1_.start();
}

void frmWagNum::closeEvent(QCloseEvent* event)
{
    timer1_.stop();
    // Tells the logic that the window is going, whether the operator or the timer closed it.
    logic_.Form_Unload();
    QWidget::closeEvent(event);
}

// When the logic returns true the box is emptied for another entry; otherwise the text stays for
// correction. The label is updated in both cases, since the logic sets its message either way.
void frmWagNum::cmdYES_Click()
{
    if (logic_.cmdYES_Click(text1_->text())) {
        text1_->clear();
        text1_->setFocus();
    }
    label1_->setText(logic_.Label1);
}

// The message is shown before the result is acted on, so the label is current also on ticks that
// leave the window open.
void frmWagNum::Timer1_Timer()
{
    const bool done = logic_.Timer1_Timer();
    label1_->setText(logic_.Label1);
    if (done) {
        timer1_.stop();
        close();
    }
}

// --- frmStatusEquip ----------------------------------------------------------

frmStatusEquip::frmStatusEquip(PlantContext& plant, int equip, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , logic_(plant, equip)
    , label1_(new QLabel(QStringLiteral("ШТРИХКОД"), this))
    , txtStroke_(new QLineEdit(this))
    , shape1_(new QFrame(this))
    , cmdClear_(new QPushButton(QStringLiteral("СБРОСИТЬ"), this))
    , buttonPanel_(new QWidget(this))
{
    setObjectName(QStringLiteral("frmStatusEquip"));
    setWindowTitle(QStringLiteral("ПРОСМОТР ШТРИХКОДА"));
    setAttribute(Qt::WA_DeleteOnClose);
    label1_->setObjectName(QStringLiteral("Label1"));
    txtStroke_->setObjectName(QStringLiteral("txtStroke"));
    txtStroke_->setReadOnly(true);
    shape1_->setObjectName(QStringLiteral("Shape1"));
    shape1_->setFrameShape(QFrame::Box);
    shape1_->setFixedSize(12, 12);
    cmdClear_->setObjectName(QStringLiteral("cmdClear"));

    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(label1_);
    codeRow->addWidget(txtStroke_, 1);
    auto* grid = new QGridLayout(buttonPanel_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(shape1_, 0, 0);
    grid->addWidget(cmdClear_, 0, 1);
    // Buttons are numbered from 1, but the array from 0. They stand three to a row below row 0,
    // which holds the frame and the clear button: button 1 goes to row 1, column 0, button 4 to
    // row 2, column 0, and button 6 to row 2, column 2.
    for (int b = 1; b <= BarcodeTestLogic::Buttons; ++b) {
        auto* button = new QPushButton(BarcodeTestLogic::Caption(b), buttonPanel_);
        button->setObjectName(QStringLiteral("Command%1").arg(b));
        commands_[size_t(b - 1)] = button;
        grid->addWidget(button, 1 + (b - 1) / 3, (b - 1) % 3);
        // The number is captured by value, because the loop variable is gone by the time of a
        // click.
        connect(button, &QPushButton::clicked, this, [this, b] { logic_.Command_Click(b); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(codeRow);
    layout->addWidget(buttonPanel_);
    connect(cmdClear_, &QPushButton::clicked, this, [this] { logic_.cmdClear_Click(); });
    timerDisp_.setInterval(1000);
    connect(&timerDisp_, &QTimer::timeout, this, &frmStatusEquip::TimerDisp_Timer);

    if (logic_.NetworkMode()) {
        for (int b = 1; b <= BarcodeTestLogic::Buttons; ++b)
            commands_[size_t(b - 1)]->setVisible(logic_.ButtonVisible(b));
        cmdClear_->hide();
        shape1_->hide();
        // Only the code row stays in view: the window is three code boxes high.
        buttonPanel_->hide();
        setFixedHeight(3 * txtStroke_->sizeHint().height());
    }
}

void frmStatusEquip::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The code box is filled by the timer alone, so it stays empty for the first second, and later
    // changes show at the next tick.
    timerDisp_.start();
}

void frmStatusEquip::closeEvent(QCloseEvent* event)
{
    timerDisp_.stop();
    QWidget::closeEvent(event);
}

void frmStatusEquip::TimerDisp_Timer()
{
    logic_.TimerDisp_Timer();
    // Setting the text resets the cursor and selection, so an unchanged code is left alone and the
    // operator can select it for copying.
    if (txtStroke_->text() != logic_.ShownCode)
        txtStroke_->setText(logic_.ShownCode);
}

// --- IntakeWindows -----------------------------------------------------------

IntakeWindows::IntakeWindows(PlantContext& plant, QWidget* owner)
    : plant_(plant)
    , owner_(owner)
{
}

// The windows are children of the owner and could outlive this object, so they are deleted here.
// Deleting a null pointer does nothing, which covers a window that was not opened.
IntakeWindows::~IntakeWindows()
{
    delete wagon_.data();
    delete barcode_.data();
}

// The handlers capture this object, so it must exist for as long as the registry may call them.
// They return true even when the logic did not load and no window appeared.
void IntakeWindows::Register(WindowRegistry& windows)
{
    windows.Register(MenuWindow::frmWagNum, [this](const MenuRequest& request) {
        ShowWagonNumber(request.Element, request.Value);
        return true;
    });
    windows.Register(MenuWindow::frmStatusEquip, [this](const MenuRequest& request) {
        ShowBarcodeTest(request.Element);
        return true;
    });
}

frmWagNum* IntakeWindows::ShowWagonNumber(int equip, int route)
{
    // The old window is closed before the new one is built, so its logic has finished unloading
    // when the new logic starts.
    if (wagon_)
        wagon_->close();
    // A window that deletes itself on close goes only when control returns to the event loop, so
    // the pointer is dropped at once.
    wagon_ = nullptr;
    auto* window = new frmWagNum(plant_, equip, route, owner_);
    if (!window->Logic().Loaded()) {
        // Deleted rather than closed: closing would run the unload step for a logic that did not
        // load.
        delete window;
        return nullptr;
    }
    wagon_ = window;
    window->setWindowFlag(Qt::Window);
    window->show();
    window->raise();
    return window;
}

// Works as ShowWagonNumber does: the earlier window is closed, and the new one is remembered and
// shown only if its logic loaded for this element.
frmStatusEquip* IntakeWindows::ShowBarcodeTest(int equip)
{
    if (barcode_)
        barcode_->close();
    barcode_ = nullptr;
    auto* window = new frmStatusEquip(plant_, equip, owner_);
    if (!window->Logic().Loaded()) {
        delete window;
        return nullptr;
    }
    barcode_ = window;
    window->show();
    window->raise();
    return window;
}

}  // namespace granary
