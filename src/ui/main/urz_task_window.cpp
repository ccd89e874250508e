/*
 * Builds the control dialog and keeps it in step with one URZDevice. Refresh and FillCommands copy
 * Display() into the widgets, while the click handlers and the list's index handler pass the
 * operator's input back to the device. Refresh ends with ApplyLocks but leaves the command list
 * alone, so a changed set of commands needs FillCommands as well. Ok, Esc and loss of activation
 * all end in closeEvent, which either refuses while the window is guarded or releases the device
 * before the window goes.
 */
#include "ui/main/urz_task_window.h"

#include "controls/window_helpers.h"
#include "devices/urz_device.h"
#include "ui/main/task_window_focus.h"
#include "util/input_parsers.h"
#include "util/vb_color.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTimer>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcTaskWindow, "granary.ui")

void Paint(QWidget* w, qint32 back)
{
    QPalette pal = w->palette();
    // Labels paint their background from Window and edit boxes from Base, so both roles get the
    // colour and one helper serves either kind. A label also needs autoFillBackground to show it.
    pal.setColor(QPalette::Window, ToQColor(back));
    pal.setColor(QPalette::Base, ToQColor(back));
    w->setAutoFillBackground(true);
    w->setPalette(pal);
}

}  // namespace

// The device and the prompt are held by reference, so both must outlive the window.
frmURZTask::frmURZTask(URZDevice& device, PasswordPrompt& prompt, QString chiefPassword, QWidget* parent,
    DialogService* dialogs, QString projectName)
    : QDialog(parent)
    , device_(device)
    , prompt_(prompt)
    , chiefPassword_(std::move(chiefPassword))
    , dialogs_(dialogs)
    , projectName_(std::move(projectName))
    , tasklab1_(new QLabel(this))
    , tasktxt1_(new QLineEdit(this))
    , taskbtn1_(new QPushButton(QStringLiteral("Установить"), this))
    , tasklab3_(new QLabel(this))
    , taskbtn2_(new QPushButton(QStringLiteral("Обнулить"), this))
    , lblCurrentMode_(new QLabel(this))
    , cboCommand_(new QComboBox(this))
    , cmdExecute_(new QPushButton(QStringLiteral("Выполнить"), this))
    , lblExecuteState_(new QLabel(this))
    , cmdOk_(new QPushButton(QStringLiteral("Ok"), this))
{
    setObjectName(QStringLiteral("frmURZTask"));
    setWindowTitle(QStringLiteral("Управление УРЗ '%1'").arg(device_.name()));
    // An accepted close deletes the window, so it has to be created with new, and no pointer to it
    // may be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    tasktxt1_->setObjectName(QStringLiteral("tasktxt1"));
    taskbtn1_->setObjectName(QStringLiteral("taskbtn1"));
    tasklab3_->setObjectName(QStringLiteral("tasklab3"));
    taskbtn2_->setObjectName(QStringLiteral("taskbtn2"));
    lblCurrentMode_->setObjectName(QStringLiteral("lblCurrentMode"));
    cboCommand_->setObjectName(QStringLiteral("cboCommand"));
    cmdExecute_->setObjectName(QStringLiteral("cmdExecute"));
    lblExecuteState_->setObjectName(QStringLiteral("lblExecuteState"));
    cmdOk_->setObjectName(QStringLiteral("cmdOk"));
    tasklab1_->setText(QStringLiteral("Заданный расход зерна, %1:").arg(device_.Units));
    for (QLabel* l : { tasklab3_, lblCurrentMode_, lblExecuteState_ })
        l->setFrameShape(QFrame::Panel), l->setFrameShadow(QFrame::Sunken);

    auto* grid = new QGridLayout(this);
    grid->addWidget(tasklab1_, 0, 0);
    grid->addWidget(tasktxt1_, 0, 1);
    grid->addWidget(taskbtn1_, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Количество пропущенного зерна"), this), 1, 0);
    grid->addWidget(tasklab3_, 1, 1);
    grid->addWidget(taskbtn2_, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Текущий режим работы:"), this), 2, 0);
    grid->addWidget(lblCurrentMode_, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Доступные команды:"), this), 3, 0);
    grid->addWidget(cboCommand_, 3, 1);
    grid->addWidget(cmdExecute_, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("Текущее состояние:"), this), 4, 0);
    grid->addWidget(lblExecuteState_, 4, 1, 1, 2);
    grid->addWidget(cmdOk_, 5, 2);

    connect(taskbtn1_, &QPushButton::clicked, this, &frmURZTask::taskbtn1_Click);
    connect(taskbtn2_, &QPushButton::clicked, this, &frmURZTask::taskbtn2_Click);
    connect(cmdExecute_, &QPushButton::clicked, this, &frmURZTask::cmdExecute_Click);
    connect(cmdOk_, &QPushButton::clicked, this, &QWidget::close);
    // Enter sets the stream from its box and executes from the command list.
    DefaultButtonOnFocus(tasktxt1_, taskbtn1_, true);
    DefaultButtonOnFocus(cboCommand_, cmdExecute_, false);
    // Only a choice by the operator may reach the device. Refilling moves the index too: adding
    // the first item to an empty list takes it from -1 to 0, which would select that command if
    // filling_ did not block it.
    connect(cboCommand_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!filling_ && i >= 0)
            device_.SelectCommand(static_cast<quint8>(cboCommand_->itemData(i).toInt()));
    });
    FillCommands();
    Refresh();
}

void frmURZTask::Refresh()
{
    const RegulatorDisplay& d = device_.Display();
    // The box keeps what the operator types until the regulator writes it.
    if (shownStream_.isNull() || shownStream_ != d.tasktxt1.Caption) {
        // shownStream_ holds the regulator's last caption, not the box's text. With caption "10"
        // and "12" typed, further refreshes leave "12" standing; once the caption turns to "15",
        // the box shows "15".
        shownStream_ = d.tasktxt1.Caption;
        tasktxt1_->setText(d.tasktxt1.Caption);
    }
    Paint(tasktxt1_, d.tasktxt1.BackColor);
    tasklab3_->setText(d.GrainAmountLabel.Caption);
    Paint(tasklab3_, d.GrainAmountLabel.BackColor);
    lblCurrentMode_->setText(d.CurrentModeLabel.Caption);
    Paint(lblCurrentMode_, d.CurrentModeLabel.BackColor);
    lblExecuteState_->setText(d.CommandStateLabel.Caption);
    Paint(lblExecuteState_, d.CommandStateLabel.BackColor);
    Paint(cboCommand_, d.cboCommandBackColor);
    ApplyLocks();
}

void frmURZTask::FillCommands()
{
    const RegulatorDisplay& d = device_.Display();
    filling_ = true;
    cboCommand_->clear();
    // The code travels as item data, so the handlers read it back without depending on the list's
    // order or wording.
    for (quint8 code : d.Commands)
        cboCommand_->addItem(CapitalizeFirst(URZCommandText(code)), code);
    // findData gives -1 when the selected command is not among those offered, which leaves the
    // list with no choice.
    cboCommand_->setCurrentIndex(cboCommand_->findData(d.SelectedCommand));
    filling_ = false;
}

void frmURZTask::ApplyLocks()
{
    const std::set<int>& locked = device_.Display().LockedSlots;
    // A pending read or write of the stream locks both its box and its button. The box turns
    // read-only rather than disabled, so it can still take the focus.
    const bool stream = locked.count(URZDevice::ReadGivenStreamSlot) || locked.count(URZDevice::WriteGivenStreamSlot);
    tasktxt1_->setReadOnly(stream);
    taskbtn1_->setEnabled(!stream);
    taskbtn2_->setEnabled(!locked.count(URZDevice::ResetGrainAmountSlot));
    const bool command = locked.count(URZDevice::CommandSlot) != 0;
    cboCommand_->setEnabled(!command);
    cmdExecute_->setEnabled(!command);
}

void frmURZTask::taskbtn1_Click()
{
    // The guard keeps a message shown during the call from closing this window through the loss of
    // activation.
    BeginModalGuard(*this);
    device_.ApplyGivenStreamText(tasktxt1_->text());
    EndModalGuard(*this);
}

void frmURZTask::taskbtn2_Click()
{
    if (ConfirmByPassword(*this, prompt_, chiefPassword_, dialogs_, projectName_))
        device_.ResetGrainAmount();
}

void frmURZTask::cmdExecute_Click()
{
    const int i = cboCommand_->currentIndex();
    // Without a choice itemData would be invalid and convert to 0, so code 0 would be executed.
    if (i < 0)
        return;
    device_.ExecuteCommand(static_cast<quint8>(cboCommand_->itemData(i).toInt()));
}

void frmURZTask::SetTopmost(bool on)
{
    // Through the window handle: hiding the window to change its flags
    // would take its activation, and that closes it.
    if (on)
        SetFormTopmost(this);
    else
        ClearFormTopmost(this);
}

void frmURZTask::PostActivate()
{
    // Activation waits until control is back in the event loop; with this as context, the call is
    // dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { activateWindow(); });
}

void frmURZTask::keyPressEvent(QKeyEvent* event)
{
    // QDialog's own Esc handling calls reject(), which would bypass closeEvent and with it both
    // the guard and SetTask_Unload.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool frmURZTask::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // The visibility test keeps a deactivation that arrives once the window is hidden from closing
    // it a second time.
    if (event->type() == QEvent::WindowDeactivate && isVisible() && !isNotAllowUnload)
        close();
    return handled;
}

void frmURZTask::closeEvent(QCloseEvent* event)
{
    // Ignoring the event makes close() fail, so the window stays open whichever way the close was
    // asked for.
    if (isNotAllowUnload) {
        event->ignore();
        return;
    }
    qCDebug(lcTaskWindow) << "control window closed" << device_.name();
    // Set before the device is called, so IsClosing() already answers true to whatever
    // SetTask_Unload runs.
    closing_ = true;
    device_.SetTask_Unload();
    QDialog::closeEvent(event);
}

}  // namespace granary
