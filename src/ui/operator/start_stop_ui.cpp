/*
 * Asks the operator to confirm a route command and passes the answer on. The StartStop functions
 * make the decisions on plant_, command_ and form_, and Paint() copies form_ into the widgets.
 * Form_Load() prepares a question, while AskAgain() reuses the open window for a later one. A yes
 * may keep the window open, put a new question or close it, and closing by any route ends in
 * StartStopUnload().
 */
#include "ui/operator/start_stop_ui.h"

#include "util/vb_color.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace granary {

// Either callback may be empty: the route number then counts as 0 and no fault view is opened.
frmStartStop::frmStartStop(PlantContext& plant, RouteCommandState& command, std::function<int()> curRouteNum,
    std::function<void()> showFaults, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
    , plant_(plant)
    , command_(command)
    , curRouteNum_(std::move(curRouteNum))
    , showFaults_(std::move(showFaults))
    , labNumRout_(new QLabel(this))
    , label1_(new QLabel(this))
    , lblTxtRoute_(new QLabel(this))
    , label2_(new QLabel(QStringLiteral("КУЛЬТУРА:"), this))
    , combo1_(new QComboBox(this))
    , chkBellOff_(new QCheckBox(QStringLiteral("ОТКЛЮЧИТЬ ЗВОНОК"), this))
    , cndYes_(new QPushButton(QStringLiteral("ДА"), this))
    , cmdNo_(new QPushButton(QStringLiteral("НЕТ"), this))
{
    setObjectName(QStringLiteral("frmStartStop"));
    setWindowTitle(QStringLiteral(" ПОДТВЕРДИТЕ ВЫПОЛНЕНИЕ"));
    setAttribute(Qt::WA_DeleteOnClose);
    labNumRout_->setObjectName(QStringLiteral("labNumRout"));
    label1_->setObjectName(QStringLiteral("Label1"));
    lblTxtRoute_->setObjectName(QStringLiteral("lblTxtRoute"));
    label2_->setObjectName(QStringLiteral("Label2"));
    combo1_->setObjectName(QStringLiteral("Combo1"));
    chkBellOff_->setObjectName(QStringLiteral("chkBellOff"));
    cndYes_->setObjectName(QStringLiteral("cndYes"));
    cmdNo_->setObjectName(QStringLiteral("cmdNo"));
    QFont big = labNumRout_->font();
    big.setPointSize(14);
    big.setBold(true);
    labNumRout_->setFont(big);
    labNumRout_->setAlignment(Qt::AlignCenter);
    QFont bold = label1_->font();
    bold.setBold(true);
    label1_->setFont(bold);
    lblTxtRoute_->setFont(bold);
    combo1_->setMinimumWidth(200);
    cndYes_->setMinimumWidth(100);
    cmdNo_->setMinimumWidth(100);

    auto* crop = new QHBoxLayout;
    crop->addWidget(label2_);
    crop->addWidget(combo1_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cndYes_);
    buttons->addWidget(cmdNo_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labNumRout_);
    layout->addWidget(label1_);
    layout->addWidget(lblTxtRoute_);
    layout->addLayout(crop);
    layout->addWidget(chkBellOff_);
    layout->addLayout(buttons);

    // activated comes only from the operator's choice, so filling the list in Paint() does not
    // count as picking a crop.
    connect(combo1_, &QComboBox::activated, this, [this](int index) { StartStopCropClick(form_, index); });
    // toggled also fires when code changes the box, so clearing a ticked box for a new question
    // passes the off state to the plant too.
    connect(chkBellOff_, &QCheckBox::toggled, this, [this](bool on) { StartStopBellOff(plant_, on); });
    connect(cndYes_, &QPushButton::clicked, this, &frmStartStop::cndYes_Click);
    connect(cmdNo_, &QPushButton::clicked, this, &frmStartStop::cmdNO_Click);
    // Comes last because Paint() needs every widget and the layout in place.
    Form_Load();
}

void frmStartStop::Form_Load()
{
    StartStopLoad(plant_, command_, form_, curRouteNum_ ? curRouteNum_() : 0);
    Paint();
    // The size must be settled before centring. With the owner at left 100, width 1000, and this
    // window 300 wide, the left edge becomes 100 + 500 - 150 = 450.
    adjustSize();
    if (QWidget* main = parentWidget()) {
        const QRect m = main->geometry();
        move(m.left() + m.width() / 2 - width() / 2, m.top() + m.height() / 2 - height() / 2);
    }
}

// Reloads only if the question on show no longer stands; otherwise the crop and the bell box keep
// what the operator has set. The window is raised in both cases.
void frmStartStop::AskAgain()
{
    if (!StartStopStillAsked(plant_, command_, form_, curRouteNum_ ? curRouteNum_() : 0)) {
        // The box is the new question's, as in a window just opened.
        chkBellOff_->setChecked(false);
        Form_Load();
    }
    raise();
}

void frmStartStop::Paint()
{
    painting_ = true;
    labNumRout_->setText(form_.labNumRout);
    label1_->setText(form_.Label1);
    lblTxtRoute_->setText(form_.lblTxtRoute);
    combo1_->clear();
    combo1_->addItems(form_.CropList);
    // Must follow addItems(), which makes the first entry of an empty box current. An index of -1
    // leaves nothing selected.
    combo1_->setCurrentIndex(form_.CropListIndex);
    // A crop outside the list (a fixed crop, the crop of the last run) is
    // shown as the box's text.
    if (form_.CropListIndex < 0 && !form_.CropText.isEmpty()) {
        // The box has to be editable first, as setEditText() has no effect without a line edit.
        combo1_->setEditable(true);
        combo1_->setEditText(form_.CropText);
    } else {
        combo1_->setEditable(false);
    }
    combo1_->setEnabled(form_.ComboEnabled);
    combo1_->setVisible(form_.ComboVisible);
    label2_->setVisible(form_.ComboVisible);
    // A negative colour means none, and the empty style sheet then removes the colour of an
    // earlier question.
    if (form_.YesBackColor >= 0) {
        const QColor c = ToQColor(form_.YesBackColor);
        cndYes_->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name()));
    } else {
        cndYes_->setStyleSheet(QString());
    }
    painting_ = false;
}

void frmStartStop::cndYes_Click()
{
    const StartStopResult result = StartStopYes(plant_, command_, form_, curRouteNum_ ? curRouteNum_() : 0);
    if (result == StartStopResult::AskedAnew) {
        // Asked anew, as in a window just opened.
        chkBellOff_->setChecked(false);
        Paint();
        adjustSize();
        raise();
        return;
    }
    // Repainted before the result is checked, so a window that stays open shows what
    // StartStopYes() left in form_.
    Paint();
    if (result == StartStopResult::StayOpen)
        return;
    // Runs closeEvent(), and so StartStopUnload(), before the faults are shown. Deletion on close
    // is deferred to the event loop, so showFaults_ can still be called below.
    close();
    if (result == StartStopResult::UnloadShowFaults && showFaults_)
        showFaults_();
}

void frmStartStop::cmdNO_Click()
{
    StartStopNo(plant_, command_);
    close();
}

// Also reached after both answers, so StartStopUnload() runs after StartStopNo() or a closing
// StartStopYes(), and alone when the title bar is used.
void frmStartStop::closeEvent(QCloseEvent* event)
{
    StartStopUnload(plant_, command_, form_);
    event->accept();
}

}  // namespace granary
