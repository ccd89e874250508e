/*
 * Shows and edits the properties of a regulator or a humidifier in one shared dialog class whose
 * layout depends on the kind. The logic object loads the data first, Build creates the widgets,
 * and Mirror copies the loaded values into them. Edits travel back as one input when the write
 * button is pressed, while the deblock box and the state label act at once. A timer polls the
 * device state while the window is active. DevicePropertyDialogs opens the dialogs for menu
 * requests and discards one whose load failed.
 */
#include "ui/main/device_property_dialogs.h"

#include "commands/menu_windows.h"
#include "ui/main/mnemo_window.h"
#include "ui/operator/sensor_dialog_ui.h"
#include "ui/operator/window_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace granary {

namespace {

// The state label is refreshed four times a second.
constexpr int StatusIntervalMs = 250;
const QColor StatusOnColor(0, 255, 0);

// Made without a parent; the box gets one when its layout is installed on the dialog. Read-only
// still allows focus, which the caret handling in eventFilter relies on.
QLineEdit* ShownBox(const QString& name)
{
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setMinimumWidth(220);
    return box;
}

QCheckBox* Box(const QString& name, const QString& caption, bool enabled)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    box->setEnabled(enabled);
    return box;
}

}  // namespace

DevicePropertiesDialog::DevicePropertiesDialog(
    PlantContext& plant, DevicePropertiesKind kind, int index, std::function<bool()> devicesHostLoaded, QWidget* parent)
    : GuardedPopup(parent, Qt::Window)
    , logic_(plant, kind, index, std::move(devicesHostLoaded))
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Loading comes first because Build takes the caption and the enabled state of the log box
    // from the loaded view. A constructor cannot refuse, so the result is kept for
    // DevicePropertyDialogs::Show, which deletes the dialog when it is false.
    loaded_ = logic_.Form_Load();
    Build();
    Mirror();
    timStat_.setInterval(StatusIntervalMs);
    connect(&timStat_, &QTimer::timeout, this, &DevicePropertiesDialog::timStat_Timer);
}

void DevicePropertiesDialog::Build()
{
    const bool regulator = logic_.Kind() == DevicePropertiesKind::Regulator;
    setObjectName(regulator ? QStringLiteral("frmURZ") : QStringLiteral("prop_Humidifier"));
    setWindowTitle(logic_.View().Caption);

    auto* lblEqIndex = new QLabel(logic_.View().lblEqIndex);
    lblEqIndex->setObjectName(QStringLiteral("lblEqIndex"));
    txtName_ = ShownBox(QStringLiteral("txtName"));
    txtAddress_ = ShownBox(QStringLiteral("txtAddress"));
    auto* fields = new QFormLayout;
    fields->addRow(
        regulator ? QStringLiteral("Наименование канала") : QStringLiteral("Наименование устройства увлажнения:"),
        txtName_);
    fields->addRow(regulator ? QStringLiteral("Сетевой номер периферийн.устройства")
                             : QStringLiteral("Сетевой номер периферийного устройства"),
        txtAddress_);
    if (regulator) {
        txtChannel_ = ShownBox(QStringLiteral("txtChannel"));
        fields->addRow(QStringLiteral("Номер канала данных"), txtChannel_);
        // A regulator has one unit box and a humidifier three; units_ holds them in the order of
        // the view's txtUnits.
        units_.append(ShownBox(QStringLiteral("txtUnits")));
        fields->addRow(QStringLiteral("Единица измерения"), units_[0]);
    } else {
        const char* captions[] = { "Единица измерения текущей влажности", "Единица измерения текущего расхода зерна",
            "Единица измерения текущего расхода воды" };
        for (int i = 0; i < 3; ++i) {
            units_.append(ShownBox(QStringLiteral("txtUnits_%1").arg(i)));
            fields->addRow(QString::fromUtf8(captions[i]), units_[i]);
        }
        // The mode list and the code box exist for a humidifier, the channel box for a regulator.
        // Mirror tests these pointers instead of asking for the kind again.
        lstModesCtrl_ = new QListWidget;
        lstModesCtrl_->setObjectName(QStringLiteral("lstModesCtrl"));
        lstModesCtrl_->setMaximumHeight(90);
        lstModesCtrl_->setMinimumWidth(220);
        fields->addRow(QStringLiteral("Основные режими работы устройства увлажнения"), lstModesCtrl_);
        txtCodeForMN_ = ShownBox(QStringLiteral("txtCodeForMN"));
        auto* codeLabel = new QLabel(QStringLiteral(
            "Код, используемый для обозначения устройства при записи значений текущих параметров в лог"));
        auto* codeRow = new QHBoxLayout;
        codeRow->addWidget(codeLabel, 1);
        codeRow->addWidget(txtCodeForMN_);
        txtCodeForMN_->setMinimumWidth(60);
        txtCodeForMN_->setMaximumWidth(80);
        fields->addRow(codeRow);
    }
    // The filter lets eventFilter place the caret when one of these boxes gets the focus.
    for (QLineEdit* units : units_)
        units->installEventFilter(this);

    chkWriteLog_ = Box(QStringLiteral("chkWriteLog"),
        regulator ? QStringLiteral("Запись значений параметров устройства в лог")
                  : QStringLiteral("Запись значений параметров устройства увлажнения в лог"),
        logic_.View().chkWriteLogEnabled);
    // The element's options are shown only; the dialogs store none of them.
    chkNoSwOff_ = Box(QStringLiteral("chkNoSwOff"), QStringLiteral("не выключать при аварии в маршруте"), false);
    chkBegTransp_ = Box(QStringLiteral("chkBegTransp"), QStringLiteral("начальный транспортер"), false);
    chkArmEquip_ = Box(QStringLiteral("chkArmEquip"), QStringLiteral("при пуске открывать вручную"), false);
    chkRepair_ = Box(QStringLiteral("chkRepair"), QStringLiteral("Ремонт"), true);
    chkDeblock_ = Box(QStringLiteral("chkDeblock"), QStringLiteral("ДЕБЛОКИРОВАНО"), true);

    txtTimeOut_ = new QLineEdit;
    txtTimeOut_->setObjectName(QStringLiteral("txtTimeOut"));
    // Three characters at most for a regulator, so 999 is the largest plain number that fits; the
    // humidifier's box has no such limit.
    if (regulator)
        txtTimeOut_->setMaxLength(3);
    txtTimeStart_ = new QLineEdit;
    txtTimeStart_->setObjectName(QStringLiteral("txtTimeStart"));
    auto* delays = new QFormLayout;
    delays->addRow(QStringLiteral("временная задержка при плановых выключениях,с"), txtTimeOut_);
    delays->addRow(QStringLiteral("время на включение(разгон),с"), txtTimeStart_);

    labStat_ = new QLabel(QStringLiteral("ВЫКЛ"));
    labStat_->setObjectName(QStringLiteral("labStat_0"));
    labStat_->setAlignment(Qt::AlignCenter);
    labStat_->setMinimumWidth(60);
    labStat_->setFrameShape(QFrame::Panel);
    labStat_->setAutoFillBackground(true);
    // Remembered before the label is first coloured, so that timStat_Timer can go back from green
    // to the normal background.
    statusBackColor_ = labStat_->palette().color(QPalette::Window);
    // The label shows the device's answer at the next tick, not the click.
    OnLeftClick(labStat_, [this] { logic_.labStat_Click(); });

    cmdYes_ = new QPushButton(QStringLiteral("Записать"));
    // The object name differs in case between the two kinds, and Qt looks names up
    // case-sensitively.
    cmdYes_->setObjectName(regulator ? QStringLiteral("cmdYES") : QStringLiteral("cmdYes"));
    cmdCancel_ = new QPushButton(QStringLiteral("Отмена"));
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));

    auto* options = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*> {
             chkWriteLog_, chkNoSwOff_, chkBegTransp_, chkArmEquip_, chkRepair_, chkDeblock_ })
        options->addWidget(w);
    auto* stateRow = new QHBoxLayout;
    stateRow->addLayout(options, 1);
    stateRow->addWidget(labStat_, 0, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdYes_);
    buttons->addWidget(cmdCancel_);
    // Giving the layout to the dialog makes the dialog the parent of the widgets in it, the nested
    // rows included, so they are deleted together with it.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblEqIndex);
    layout->addLayout(fields);
    layout->addLayout(stateRow);
    layout->addLayout(delays);
    layout->addLayout(buttons);

    // clicked comes from the user's action and not from setChecked, so neither Mirror nor the line
    // below calls the logic again. The box is then set from the view, so it shows what the logic
    // accepted, which may differ from the tick.
    connect(chkDeblock_, &QCheckBox::clicked, this, [this](bool ticked) {
        logic_.chkDeblock_Click(ticked);
        chkDeblock_->setChecked(logic_.View().chkDeblock);
    });
    connect(cmdYes_, &QPushButton::clicked, this, &DevicePropertiesDialog::cmdYes_Click);
    // Cancelling skips cmdYes_Click, but a click on the deblock box or the state label has already
    // reached the logic and is not taken back here.
    connect(cmdCancel_, &QPushButton::clicked, this, &QWidget::close);
}

// One-way copy from the view to the widgets, run once from the constructor. A second run would
// double the mode list, because addItems appends.
void DevicePropertiesDialog::Mirror()
{
    const DevicePropertiesView& v = logic_.View();
    txtName_->setText(v.txtName);
    txtAddress_->setText(v.txtAddress);
    if (txtChannel_)
        txtChannel_->setText(v.txtChannel);
    // Bounded by both lists, so a view with fewer units than boxes leaves the remaining boxes
    // empty.
    for (int i = 0; i < units_.size() && i < v.txtUnits.size(); ++i)
        units_[i]->setText(v.txtUnits[i]);
    if (lstModesCtrl_)
        lstModesCtrl_->addItems(v.lstModesCtrl);
    if (txtCodeForMN_)
        txtCodeForMN_->setText(v.txtCodeForMN);
    chkWriteLog_->setChecked(v.chkWriteLog);
    chkNoSwOff_->setChecked(v.chkNoSwOff);
    chkBegTransp_->setChecked(v.chkBegTransp);
    chkArmEquip_->setChecked(v.chkArmEquip);
    chkArmEquip_->setVisible(v.chkArmEquipVisible);
    chkRepair_->setChecked(v.chkRepair);
    chkDeblock_->setChecked(v.chkDeblock);
    txtTimeOut_->setText(v.txtTimeOut);
    txtTimeStart_->setText(v.txtTimeStart);
}

// Asks the logic for the state afresh on each call, so the label follows the device whether the
// change came from this dialog or from elsewhere.
void DevicePropertiesDialog::timStat_Timer()
{
    const bool on = logic_.StatusOn();
    QPalette palette = labStat_->palette();
    palette.setColor(QPalette::Window, on ? StatusOnColor : statusBackColor_);
    labStat_->setPalette(palette);
    labStat_->setText(on ? QStringLiteral("ВКЛ") : QStringLiteral("ВЫКЛ"));
}

void DevicePropertiesDialog::cmdYes_Click()
{
    // Carries the four values that are stored on writing. The deblock tick is left out because it
    // was passed on when clicked. The delays go as typed text, so this dialog does no number
    // checks on them.
    DevicePropertiesInput input;
    input.Repair = chkRepair_->isChecked();
    input.WriteLog = chkWriteLog_->isChecked();
    input.TimeOut = txtTimeOut_->text();
    input.TimeStart = txtTimeStart_->text();
    logic_.cmdYes_Click(input);
    // The dialog closes whatever the logic did with the input; no result is looked at.
    close();
}

bool DevicePropertiesDialog::event(QEvent* event)
{
    // The state is polled only while this window is the active one. The direct call to
    // timStat_Timer fills the label at once instead of after the first 250 ms. The first field
    // gets the focus again on each activation, not just on opening.
    if (event->type() == QEvent::WindowActivate) {
        (logic_.Kind() == DevicePropertiesKind::Regulator ? txtAddress_ : txtName_)->setFocus();
        timStat_Timer();
        timStat_.start();
    } else if (event->type() == QEvent::WindowDeactivate) {
        timStat_.stop();
    }
    return GuardedPopup::event(event);
}

bool DevicePropertiesDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto* units = qobject_cast<QLineEdit*>(watched); units && units_.contains(units)) {
            // The regulator's caret stands after the unit's first letter, the
            // humidifier's before its text; nothing is selected.
            const bool regulator = logic_.Kind() == DevicePropertiesKind::Regulator;
            // Queued so that it runs after the box has handled the focus event, which may set its
            // own selection and caret. With units as the context object, the call is dropped if
            // the box is destroyed first.
            QMetaObject::invokeMethod(
                units,
                [units, regulator] {
                    units->deselect();
                    // For a regulator with the unit "t/h" the caret goes to position 1, after the
                    // "t"; an empty text gives 0, as does any humidifier unit.
                    units->setCursorPosition(regulator && !units->text().isEmpty() ? 1 : 0);
                },
                Qt::QueuedConnection);
        }
    }
    // The event is watched and not consumed here, so the box still gets its normal focus handling
    // unless the base class decides otherwise.
    return GuardedPopup::eventFilter(watched, event);
}

void DevicePropertiesDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape closes only when pressed without Shift, Ctrl or Alt; other combinations go to the
    // base class. Closing this way stores nothing, as with the cancel button.
    if (event->key() == Qt::Key_Escape
        && (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
        close();
        return;
    }
    GuardedPopup::keyPressEvent(event);
}

// Runs for each way of closing: the write button, cancel, Escape or the window frame. Visible lamp
// and sensor dialogs are closed whichever element they belong to. topLevelWidgets() returns its
// own list, so closing windows does not disturb the loop.
void DevicePropertiesDialog::closeEvent(QCloseEvent* event)
{
    timStat_.stop();
    // The lamp and sensor dialogs opened beside this one go with it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (qobject_cast<prop_Mnemo*>(w) || qobject_cast<prop_Sensor*>(w)))
            w->close();
    GuardedPopup::closeEvent(event);
}

// Adds just the kind; the differences between the two dialogs are handled in the base class
// through logic_.Kind().
frmURZ::frmURZ(PlantContext& plant, int index, std::function<bool()> devicesHostLoaded, QWidget* parent)
    : DevicePropertiesDialog(plant, DevicePropertiesKind::Regulator, index, std::move(devicesHostLoaded), parent)
{
}

prop_Humidifier::prop_Humidifier(
    PlantContext& plant, int index, std::function<bool()> devicesHostLoaded, QWidget* parent)
    : DevicePropertiesDialog(plant, DevicePropertiesKind::Humidifier, index, std::move(devicesHostLoaded), parent)
{
}

DevicePropertyDialogs::DevicePropertyDialogs(
    PlantContext& plant, std::function<bool()> devicesHostLoaded, QWidget* owner)
    : QObject(owner)
    , plant_(plant)
    , devicesHostLoaded_(std::move(devicesHostLoaded))
    , owner_(owner)
{
}

// The handlers capture this, so this object must live as long as the registry can call them. They
// answer false when the dialog could not load its element.
void DevicePropertyDialogs::Register(WindowRegistry& windows)
{
    windows.Register(MenuWindow::frmURZ, [this](const MenuRequest& request) {
        return Show(DevicePropertiesKind::Regulator, request.Element) != nullptr;
    });
    windows.Register(MenuWindow::prop_Humidifier, [this](const MenuRequest& request) {
        return Show(DevicePropertiesKind::Humidifier, request.Element) != nullptr;
    });
}

// Both kinds share the single open_ slot, so a regulator dialog and a humidifier dialog replace
// one another. A null result means that the load failed and no dialog was kept.
DevicePropertiesDialog* DevicePropertyDialogs::Show(DevicePropertiesKind kind, int index)
{
    return ReplaceWindow(open_, [&]() -> DevicePropertiesDialog* {
        // The cast gives both branches of the conditional a common pointer type, which two sibling
        // classes do not have by themselves.
        DevicePropertiesDialog* dialog = kind == DevicePropertiesKind::Regulator
            ? static_cast<DevicePropertiesDialog*>(new frmURZ(plant_, index, devicesHostLoaded_, owner_))
            : new prop_Humidifier(plant_, index, devicesHostLoaded_, owner_);
        // Form_Load has already run in the constructor. The dialog has not been shown, so it is
        // deleted directly; WA_DeleteOnClose would act only on a close.
        if (!dialog->loaded_) {
            delete dialog;
            return nullptr;
        }
        return dialog;
    });
}

}  // namespace granary
