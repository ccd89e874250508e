/*
 * Shows one humidifier's settings, amounts and commands in a dialog and passes the operator's
 * input to the device. The constructor gives the widgets object names, and the button connections,
 * ApplyBox and Refresh find them by those same strings, so a renamed widget must change
 * everywhere. Refresh copies the device's Display() into the widgets; input goes back through
 * ApplyTaskInput, ResetAmount, SelectCommand and ExecuteCommand. The flags refreshing_, filling_,
 * textWriting_ and spinWriting_ keep signals raised by the program's own writes from being taken
 * for operator input. Losing activation closes the window unless isNotAllowUnload is set, and an
 * accepted close deletes it.
 */
#include "ui/main/humidifier_task_window.h"

#include <QTimer>
#include <utility>

#include "controls/window_helpers.h"
#include "devices/humidifier.h"
#include "ui/main/task_window_focus.h"
#include "util/input_parsers.h"
#include "util/vb_color.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace granary {

namespace {

// The adjusting humidity's set button: a spinner change not yet set, and
// the button pressed (VB colours).
constexpr qint32 UnsetColor = 0x6464FF;  // RGB 255, 100, 100
constexpr qint32 PressedColor = 0xD2D2D2;  // RGB 210, 210, 210

// Sets three palette roles so that one helper serves labels (Window), edit boxes (Base) and
// buttons (Button). A label fills no background by itself, hence the auto-fill.
void Paint(QWidget* w, qint32 back)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, ToQColor(back));
    pal.setColor(QPalette::Base, ToQColor(back));
    pal.setColor(QPalette::Button, ToQColor(back));
    w->setAutoFillBackground(true);
    w->setPalette(pal);
}

// Returns the widget it names, so that a widget can be made, named and stored in one expression,
// even in the constructor's initializer list.
template <typename W> W* Named(QWidget* parent, const char* name, W* w)
{
    w->setObjectName(QString::fromLatin1(name));
    (void)parent;
    return w;
}

}  // namespace

frmHumidifierTask::frmHumidifierTask(Humidifier& device, PasswordPrompt& prompt, QString chiefPassword, QWidget* parent,
    DialogService* dialogs, QString projectName)
    : QDialog(parent)
    , prompt_(prompt)
    , chiefPassword_(std::move(chiefPassword))
    , dialogs_(dialogs)
    , projectName_(std::move(projectName))
    , device_(device)
    , cboCommand_(Named(this, "cboCommand", new QComboBox(this)))
    , tasktxt2_(Named(this, "tasktxt2", new QLineEdit(this)))
    , taskupd2_(Named(this, "taskupd2", new QSpinBox(this)))
{
    setObjectName(QStringLiteral("frmHumidifierTask"));
    setWindowTitle(QStringLiteral("Управление увлажнением '%1'").arg(device_.name()));
    // The window must live on the heap, and a plain pointer to it dangles after an accepted close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Set before the signals are connected. tasktxt2_Change also hands these limits to the parser
    // of the typed text.
    taskupd2_->setRange(-1000, 1000);
    const QString u1 = device_.Units1;
    auto* grid = new QGridLayout(this);
    auto label = [this](const char* name, const QString& text) { return Named(this, name, new QLabel(text, this)); };
    auto box = [this](const char* name) { return Named(this, name, new QLineEdit(this)); };
    auto button = [this](const char* name, const char* text) {
        return Named(this, name, new QPushButton(QString::fromUtf8(text), this));
    };
    auto value = [this](const char* name) {
        QLabel* l = Named(this, name, new QLabel(this));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        return l;
    };
    int row = 0;
    auto add = [&](QWidget* a, QWidget* b, QWidget* c = nullptr, QWidget* d = nullptr) {
        grid->addWidget(a, row, 0);
        grid->addWidget(b, row, 1);
        // A third widget without a fourth spans columns 2 and 3, so the set buttons reach the
        // right edge of the grid.
        if (c)
            grid->addWidget(c, row, d ? 2 : 2, 1, d ? 1 : 2);
        if (d)
            grid->addWidget(d, row, 3);
        ++row;
    };
    add(label("TaskLab9", QStringLiteral("ВХОДная влажность зерна, %1:").arg(u1)), box("txtInGrainHum"),
        button("cmdSetInGrainHum", "Установить"));
    add(label("tasklab3", QStringLiteral("Заданная ВЫХОДная влажность зерна, %1:").arg(u1)), box("tasktxt1"),
        button("taskbtn1", "Установить"));
    add(label("tasklab4", QStringLiteral("Поправочная влажность, %1:").arg(u1)), tasktxt2_, taskupd2_,
        button("taskbtn2", "Установить"));
    add(label("TaskLab10", QStringLiteral("Заданный расход воды, %1:").arg(device_.Units3)), box("txtGivenWtrStrm"),
        button("cmdSetGivenWtrStrm", "Установить"));
    add(label("TaskLab5", QStringLiteral("Количество пропущенного зерна")), value("tasklab6"),
        button("taskbtn3", "Обнулить"));
    add(label("lblWaterArchiveTag", QStringLiteral("Количество пропущенной воды")), value("lblWaterArchive"),
        button("cmdResetWaterArchive", "Обнулить"));
    add(label("TaskLab1", QStringLiteral("Текущий режим работы:")), value("lblCurrentMode"));
    add(label("TaskLab7", QStringLiteral("Доступные команды:")), cboCommand_, button("cmdExecute", "Выполнить"));
    add(label("TaskLab8", QStringLiteral("Текущее состояние:")), value("lblExecuteState"));
    cmdOk_ = button("cmdOk", "Ok");
    grid->addWidget(cmdOk_, row, 3);
    // The button was made by the local helper, so its pointer is fetched by name. This has to come
    // before the connections below that paint it.
    taskbtn2_ = findChild<QPushButton*>(QStringLiteral("taskbtn2"));

    connect(tasktxt2_, &QLineEdit::textChanged, this, &frmHumidifierTask::tasktxt2_Change);
    connect(taskupd2_, &QSpinBox::valueChanged, this, &frmHumidifierTask::taskupd2_Change);
    // A number typed into tasktxt2 also marks the button as unset, because tasktxt2_Change moves
    // the spinner. Refresh does the same when it writes the box, and refreshing_ keeps the colour
    // off then.
    connect(taskupd2_, &QSpinBox::valueChanged, this, [this] {
        if (!refreshing_)
            Paint(taskbtn2_, UnsetColor);
    });
    connect(taskbtn2_, &QPushButton::pressed, this, [this] { Paint(taskbtn2_, PressedColor); });
    connect(cmdOk_, &QPushButton::clicked, this, &QWidget::close);
    if (auto* given = findChild<QLineEdit*>(QStringLiteral("tasktxt1")))
        DefaultButtonOnFocus(given, findChild<QPushButton*>(QStringLiteral("taskbtn1")), true);
    // FillCommands changes the index while it rebuilds the list; without filling_ those changes
    // would reach the device as the operator's choice. An index of -1 means no selection.
    connect(cboCommand_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!filling_ && i >= 0)
            device_.SelectCommand(static_cast<quint8>(cboCommand_->itemData(i).toInt()));
    });
    // Finds the button by name and connects nothing if there is none, so a misspelt name leaves a
    // dead button without any message.
    auto onClick = [this](const char* name, auto action) {
        if (auto* b = findChild<QPushButton*>(QString::fromLatin1(name)))
            connect(b, &QPushButton::clicked, this, action);
    };
    onClick("cmdSetInGrainHum", [this] { ApplyBox(Humidifier::WriteInGivenHumSlot, "txtInGrainHum"); });
    onClick("taskbtn1", [this] { ApplyBox(Humidifier::WriteGivenHumSlot, "tasktxt1"); });
    onClick("taskbtn2", [this] { ApplyBox(Humidifier::WriteAdjustHumSlot, "tasktxt2"); });
    onClick("cmdSetGivenWtrStrm", [this] { ApplyBox(Humidifier::WriteGivenWaterSlot, "txtGivenWtrStrm"); });
    onClick("taskbtn3", [this] { ResetAmount(Humidifier::ResetGrainAmountSlot); });
    onClick("cmdResetWaterArchive", [this] { ResetAmount(Humidifier::ResetWaterAmountSlot); });
    onClick("cmdExecute", [this] {
        const int i = cboCommand_->currentIndex();
        if (i >= 0)
            device_.ExecuteCommand(static_cast<quint8>(cboCommand_->itemData(i).toInt()));
    });
    // Last, because both use the finished widgets: Refresh calls setEnabled on some lookups
    // without a null test.
    FillCommands();
    Refresh();
}

// Passes the text of the named box to the device for the given write slot. When the device
// accepts, the box takes the text as the call left it; otherwise the operator's entry stays for
// correction.
void frmHumidifierTask::ApplyBox(int slot, const char* box)
{
    auto* edit = findChild<QLineEdit*>(QString::fromLatin1(box));
    if (!edit)
        return;
    QString text = edit->text();
    // The early return stands above this line, so each begin is matched by its end.
    BeginModalGuard(*this);
    if (device_.ApplyTaskInput(slot, text))
        edit->setText(text);
    EndModalGuard(*this);
}

// Without a confirmed password nothing reaches the device and the amount stays.
void frmHumidifierTask::ResetAmount(int slot)
{
    if (ConfirmByPassword(*this, prompt_, chiefPassword_, dialogs_, projectName_))
        device_.ResetAmount(slot);
}

void frmHumidifierTask::SetTopmost(bool on)
{
    // Through the window handle: hiding the window to change its flags
    // would take its activation, and that closes it.
    if (on)
        SetFormTopmost(this);
    else
        ClearFormTopmost(this);
}

// Waits for the event loop, so activation comes after the event now being handled. With this
// window as context, the call is dropped if the window is deleted first.
void frmHumidifierTask::PostActivate()
{
    QTimer::singleShot(0, this, [this] { activateWindow(); });
}

// Works in three passes: texts and colours, then the controls the mode allows, then the locks. The
// locks must come last, since the mode pass would enable their buttons again.
void frmHumidifierTask::Refresh()
{
    const HumidifierDisplay& d = device_.Display();
    auto show = [this](const char* name, const DeviceLabel& label) {
        QWidget* w = findChild<QWidget*>(QString::fromLatin1(name));
        // A box takes the humidifier's text when it changes; what the
        // operator types stays until then.
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // Compares with the last caption written, not with the box. With "14.5" shown and "15"
            // typed, another refresh with "14.5" keeps "15", while "14.6" replaces it. The null
            // test makes the first refresh write even an empty caption.
            if (edit->property("shown").toString() != label.Caption || edit->property("shown").isNull()) {
                edit->setProperty("shown", label.Caption);
                edit->setText(label.Caption);
            }
        } else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(label.Caption);
        // The colour follows the device on every refresh, even when the typed text is kept.
        Paint(w, label.BackColor);
    };
    // Writing tasktxt2 moves the spinner through tasktxt2_Change; the flag tells the colour
    // handler that this was no operator's change.
    refreshing_ = true;
    show("txtInGrainHum", d.txtInGrainHum);
    show("tasktxt1", d.tasktxt1);
    show("tasktxt2", d.tasktxt2);
    show("txtGivenWtrStrm", d.txtGivenWtrStrm);
    show("tasklab6", d.GrainAmountLabel);
    show("lblWaterArchive", d.lblWaterArchive);
    show("lblCurrentMode", d.CurrentModeLabel);
    show("lblExecuteState", d.CommandStateLabel);
    refreshing_ = false;
    Paint(cboCommand_, d.cboCommandBackColor);
    // The setting fields of the mode; a pending request locks its controls.
    for (const char* name : { "cmdSetInGrainHum", "taskbtn3", "TaskLab10", "tasklab3", "tasklab4", "TaskLab5",
             "tasklab6", "TaskLab9", "tasktxt1", "taskbtn1", "tasktxt2", "taskupd2", "taskbtn2", "txtGivenWtrStrm",
             "cmdSetGivenWtrStrm", "txtInGrainHum" }) {
        if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(name)))
            w->setEnabled(d.EnabledControls.count(QString::fromLatin1(name)) != 0);
    }
    // A value has a read and a write slot; either one being locked is enough to lock its box and
    // button.
    auto locked = [&d](int a, int b) { return d.LockedSlots.count(a) || d.LockedSlots.count(b); };
    // Read-only is set both ways, so a box opens again once its slots are free. The button is only
    // ever disabled here; whether it may be enabled was settled by the mode pass.
    auto lock = [this](const char* box, const char* button, bool on) {
        if (auto* edit = findChild<QLineEdit*>(QString::fromLatin1(box)))
            edit->setReadOnly(on);
        if (on)
            if (QWidget* b = findChild<QWidget*>(QString::fromLatin1(button)))
                b->setEnabled(false);
    };
    lock("txtInGrainHum", "cmdSetInGrainHum", locked(Humidifier::ReadInGivenHumSlot, Humidifier::WriteInGivenHumSlot));
    lock("tasktxt1", "taskbtn1", locked(Humidifier::ReadGivenHumSlot, Humidifier::WriteGivenHumSlot));
    const bool adjust = locked(Humidifier::ReadAdjustHumSlot, Humidifier::WriteAdjustHumSlot);
    lock("tasktxt2", "taskbtn2", adjust);
    // Read-only stops typing but not setText, so a live spinner could still change the locked box.
    if (adjust)
        taskupd2_->setEnabled(false);
    lock("txtGivenWtrStrm", "cmdSetGivenWtrStrm",
        locked(Humidifier::ReadGivenWaterSlot, Humidifier::WriteGivenWaterSlot));
    if (d.LockedSlots.count(Humidifier::ResetGrainAmountSlot))
        findChild<QWidget*>(QStringLiteral("taskbtn3"))->setEnabled(false);
    // This button is not in the mode list above, so it is switched both on and off here, unlike
    // taskbtn3, which is only disabled.
    findChild<QWidget*>(QStringLiteral("cmdResetWaterArchive"))
        ->setEnabled(!d.LockedSlots.count(Humidifier::ResetWaterAmountSlot));
    const bool command = d.LockedSlots.count(Humidifier::CommandSlot) != 0;
    cboCommand_->setEnabled(!command);
    findChild<QWidget*>(QStringLiteral("cmdExecute"))->setEnabled(!command);
}

// Rebuilds the list from the device, keeping each command's code as item data, so handlers read
// the code and not the position.
void frmHumidifierTask::FillCommands()
{
    const HumidifierDisplay& d = device_.Display();
    // Adding the first item to an empty combo box selects it, which would otherwise send that
    // command to SelectCommand.
    filling_ = true;
    cboCommand_->clear();
    for (quint8 code : d.Commands)
        cboCommand_->addItem(CapitalizeFirst(HumidifierCommandText(code)), code);
    // If the selected command is not in the list, findData gives -1, the box shows no choice and
    // cmdExecute does nothing.
    cboCommand_->setCurrentIndex(cboCommand_->findData(d.SelectedCommand));
    filling_ = false;
}

// Carries typed text to the spinner. Text that yields no value leaves the spinner at its last
// number.
void frmHumidifierTask::tasktxt2_Change()
{
    if (spinWriting_)
        return;
    const auto v = AdjustSpinnerValue(tasktxt2_->text(), taskupd2_->minimum(), taskupd2_->maximum());
    if (!v)
        return;
    // setValue raises valueChanged at once; without the flag taskupd2_Change would rewrite the box
    // while the operator is still typing in it.
    textWriting_ = true;
    taskupd2_->setValue(*v);
    textWriting_ = false;
}

// The opposite direction: a spinner step writes the box, and spinWriting_ stops tasktxt2_Change
// from setting the spinner again.
void frmHumidifierTask::taskupd2_Change()
{
    if (textWriting_)
        return;
    spinWriting_ = true;
    tasktxt2_->setText(AdjustSpinnerText(taskupd2_->value()));
    spinWriting_ = false;
}

// Plain Escape goes through close(), so closeEvent can refuse it and the device is told. Escape
// with a modifier is left to QDialog.
void frmHumidifierTask::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Closes the window when another one takes the activation. The visibility test leaves out a window
// that is already hidden, and isNotAllowUnload keeps it open.
bool frmHumidifierTask::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowDeactivate && isVisible() && !isNotAllowUnload)
        close();
    return handled;
}

void frmHumidifierTask::closeEvent(QCloseEvent* event)
{
    // An ignored event makes close() fail: the window stays, is not deleted, and the device hears
    // nothing.
    if (isNotAllowUnload) {
        event->ignore();
        return;
    }
    closing_ = true;
    // Tells the device while the window still exists; deletion follows only after the close is
    // accepted.
    device_.SetTask_Unload();
    QDialog::closeEvent(event);
}

}  // namespace granary
