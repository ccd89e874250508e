/*
 * Builds the property windows of the measuring elements and registers what opens them. Each
 * constructor lays out its controls, reads a form for its element through a Load function of the
 * command layer and copies it into them; the handlers hand operator changes back to that layer
 * with the same plant and element index. A window deletes itself when closed, so the openers hold
 * it in a shared QPointer slot, one slot for each kind of window. The plant is held by reference
 * throughout and has to outlive both the windows and the registered openers.
 */
#include "ui/operator/measure_dialogs_ui.h"

#include "commands/measure_dialogs.h"
#include "controls/window_helpers.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "ui/operator/shaker_window_ui.h"
#include "ui/operator/window_registry.h"
#include "util/dialog_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <memory>

namespace granary {

namespace {

// The serial port box of the bunker dialog: shown, neither filled nor stored.
constexpr int FirstCommPort = 1;
constexpr int LastCommPort = 24;
constexpr int ShownCommPort = 2;

// WA_DeleteOnClose makes close() the end of the object. The QPointer slots turn null once it is
// destroyed, which is how the openers and the bunker closer learn that no window is left.
void PrepareWindow(QWidget* window, const char* name, const QString& caption)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QString::fromLatin1(name));
    window->setWindowTitle(caption);
}

// The edit is created without a parent. addRow gives it to the window the form is installed on, so
// the window owns it and the returned pointer is valid only as long as the window is.
QLineEdit* Box(QFormLayout* form, const QString& label, const char* name, const QString& text = {})
{
    auto* box = new QLineEdit(text);
    // Shown from its first character: a name padded to its full width would
    // otherwise open scrolled to its blank end.
    box->setCursorPosition(0);
    box->setObjectName(QString::fromLatin1(name));
    form->addRow(label, box);
    return box;
}

}  // namespace

// findChildren is recursive, so labels and the inner parts of compound controls are disabled too.
// Only widgets already parented to the window are reached: call this after the rows are in the
// layout.
void DisableControls(QWidget* window)
{
    for (QWidget* control : window->findChildren<QWidget*>())
        control->setEnabled(false);
}

prop_GrainTank::prop_GrainTank(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , plant_(plant)
    , index_(index)
    , combProtocol_(new QComboBox)
    , txtName_(new QLineEdit)
    , txtTechName_(new QLineEdit)
    , labChannNetAddr_(new QLabel(QStringLiteral("адрес контроллера")))
    , txtChannNetAddr_(new QLineEdit)
    , labChannNum_(new QLabel(QStringLiteral("номер канала")))
    , txtChannNum_(new QLineEdit)
    , comSetData_(new QPushButton(QStringLiteral("УСТАНОВИТЬ")))
{
    PrepareWindow(this, "prop_GrainTank", QStringLiteral("СВОЙСТВА СИЛОСА(БУНКЕРА) С ИЗМЕРИТ.СИСТЕМ"));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("название устройства"), txtName_);
    form->addRow(QStringLiteral("надпись на изображении"), txtTechName_);
    form->addRow(QStringLiteral("тип измерительной системы"), combProtocol_);
    auto* commPort = new QSpinBox;
    commPort->setRange(FirstCommPort, LastCommPort);
    commPort->setValue(ShownCommPort);
    form->addRow(QStringLiteral("компорт"), commPort);
    form->addRow(labChannNetAddr_, txtChannNetAddr_);
    form->addRow(labChannNum_, txtChannNum_);
    form->addRow(comSetData_);
    // Hiding comes after addRow, when the four widgets are already children of the window. Each
    // row's label is a widget of its own, so label and box disappear together.
    for (QWidget* w : std::initializer_list<QWidget*> { labChannNetAddr_, txtChannNetAddr_, labChannNum_, txtChannNum_ })
        w->setVisible(false);
    connect(combProtocol_, &QComboBox::currentIndexChanged, this, [this] { combProtocol_Click(); });
    connect(comSetData_, &QPushButton::clicked, this, [this] { comSetData_Click(); });

    const GrainTankForm loaded = LoadGrainTank(plant_, index_);
    combProtocol_->addItems(GrainTankProtocols());
    combProtocol_->setCurrentIndex(loaded.Protocol);
    // Called by hand because setCurrentIndex signals only a real change: filling the empty combo
    // already selects entry 0, so a loaded protocol of 0 would emit nothing more.
    combProtocol_Click();
    txtName_->setText(loaded.Name);
    txtTechName_->setText(loaded.TechName);
    // Done last so that it covers every control built above. Disabling stops the operator's input
    // only; code can still set texts and visibility.
    DisableControls(this);
}

void prop_GrainTank::combProtocol_Click()
{
    const bool shown = GrainTankHasAddress(combProtocol_->currentIndex());
    for (QWidget* w : std::initializer_list<QWidget*> { labChannNetAddr_, txtChannNetAddr_, labChannNum_, txtChannNum_ })
        w->setVisible(shown);
}

// Collects the texts just as typed, the address boxes included even while they are hidden. Judging
// the input is left to StoreGrainTank, and after a refusal the boxes keep what was entered.
void prop_GrainTank::comSetData_Click()
{
    GrainTankForm form;
    form.Protocol = combProtocol_->currentIndex();
    form.Name = txtName_->text();
    form.TechName = txtTechName_->text();
    form.ChannNetAddr = txtChannNetAddr_->text();
    form.ChannNum = txtChannNum_->text();
    if (!StoreGrainTank(plant_, index_, form)) {
        plant_.dialogs.MsgBox(GrainTankInputError);
        return;
    }
    // Deletion on close is deferred to the event loop, so closing from the button's own click
    // handler still lets that handler return.
    close();
}

// Reads the channel once and keeps no plant reference, since no handler is connected and nothing
// goes back. Text in the boxes lives only as long as the window.
prop_ScalesBLM64_CP02::prop_ScalesBLM64_CP02(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , index_(index)
{
    PrepareWindow(this, "prop_ScalesBLM64_CP02", QStringLiteral("ОПИСАНИЕ ВЕСОВОГО КАНАЛА"));
    auto* form = new QFormLayout(this);
    const ScaleChannelForm loaded = LoadScaleChannel(plant, index);
    txtCon_ = Box(form, QStringLiteral("сетевой номер контроллера BLM64,на котором     установлена плата CP02"), "txtCon",
        loaded.Controller);
    txtVIT_ = Box(form, QStringLiteral("сетевой номер ВИТ"), "txtVIT", loaded.Terminal);
    txtCan_ = Box(form, QStringLiteral("номер канала"), "txtCan", loaded.Channel);
    txtName_ = Box(form, QStringLiteral(" наименование весового канала"), "txtName", loaded.Name);
    txtTechName_ = Box(form, QStringLiteral("Единица измерения"), "txtTechName", loaded.TechName);
}

prop_ScalesM2000::prop_ScalesM2000(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , plant_(plant)
    , index_(index)
    , listFont_(new QListWidget)
    , txtFont_(new QLineEdit)
    , chkMass_(new QCheckBox(QStringLiteral("разрешить формирование заданий по массе")))
    , comSetVal_(new QPushButton(QStringLiteral("УСТАНОВИТЬ")))
{
    PrepareWindow(this, "prop_ScalesM2000", QStringLiteral("СВОЙСТВА ВЕСОВ M2000"));
    auto* form = new QFormLayout(this);
    txtCommPort_ = Box(form, QStringLiteral("COMM-порт"), "txtCommPort");
    txtMaxMass_ = Box(form, QStringLiteral("максимально допустимый вес нетто в бункере, кг"), "txtMaxMass");
    txtMinMass_ = Box(form, QStringLiteral("минимально допустимый вес нетто в бункере, кг"), "txtMinMass");
    txtDiscrett_ = Box(form, QStringLiteral("дискретность"), "txtDiscrett");
    auto* font = new QVBoxLayout;
    font->addWidget(txtFont_);
    font->addWidget(listFont_);
    form->addRow(QStringLiteral("РАЗМЕР ШРИФТА"), font);
    form->addRow(chkMass_);
    form->addRow(comSetVal_);
    connect(listFont_, &QListWidget::currentRowChanged, this, [this] { listFont_Click(); });

    // A view: every control off first, then the load fills them.
    DisableControls(this);
    // The list has to be filled before the row is set: FontEntry is a row number in the order of
    // M2000FontSizes, and on an empty list it would select nothing.
    for (int size : M2000FontSizes)
        listFont_->addItem(QString::number(size));
    const M2000Form loaded = LoadM2000Display(plant_, index_);
    {
        // The inner braces limit the blocker to setCurrentRow. Without it currentRowChanged would
        // run listFont_Click and choose the font a second time; after the brace, row changes reach
        // the handler again.
        const QSignalBlocker quiet(listFont_);  // the load has stored the font already
        listFont_->setCurrentRow(loaded.FontEntry);
    }
    // Set from the loaded form because the blocked signal kept listFont_Click from filling this
    // box.
    txtFont_->setText(loaded.Font);
    txtCommPort_->setText(loaded.CommPort);
    txtMaxMass_->setText(loaded.MaxMass);
    txtDiscrett_->setText(loaded.Discreteness);
    txtMinMass_->setText(loaded.MinMass);
    chkMass_->setChecked(loaded.MassTasks);
}

// Runs on a change of the current row, by mouse, keyboard or code; clicking the row already
// current does nothing. The text shown is the one ChooseM2000Font returns, not the list item's
// own.
void prop_ScalesM2000::listFont_Click()
{
    txtFont_->setText(ChooseM2000Font(plant_, index_, listFont_->currentRow()));
}

// The handlers are connected before the values are set, so setChecked and setValue do call them.
// isLoading_ starts true and makes them return early, which keeps opening the window from writing
// to the plant.
prop_TextBox_BLM64::prop_TextBox_BLM64(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , plant_(plant)
    , index_(index)
    , check1_(new QCheckBox)
    , upDown1_(new QSpinBox)
    , command1_(new QPushButton(QStringLiteral("ЗАПИСАТЬ")))
{
    PrepareWindow(this, "prop_TextBox_BLM64", QStringLiteral("СВОЙСТВА КАНАЛА"));
    auto* form = new QFormLayout(this);
    const TextBoxForm loaded = LoadTextBox(plant_, index_);
    txtCon_ = Box(form, QStringLiteral("контроллер"), "txtCon", loaded.Controller);
    txtCard_ = Box(form, QStringLiteral("плата"), "txtCard", loaded.Card);
    txtCan_ = Box(form, QStringLiteral("канал"), "txtCan", loaded.Channel);
    txtName_ = Box(form, QStringLiteral("Наименование канала "), "txtName", loaded.Name);
    txtTechName_ = Box(form, QStringLiteral("Единица измерения"), "txtTechName");
    // The spinner's own box is the minutes box beside it.
    upDown1_->setRange(TextBoxMinMinutes, TextBoxMaxMinutes);
    upDown1_->setSuffix(QStringLiteral(" минут"));
    form->addRow(QStringLiteral("время для перекраски и подачи звонка"), upDown1_);
    form->addRow(check1_);
    form->addRow(command1_);
    connect(check1_, &QCheckBox::toggled, this, [this] { Check1_Click(); });
    connect(upDown1_, &QSpinBox::valueChanged, this, [this] { UpDown1_Change(); });
    connect(command1_, &QPushButton::clicked, this, [this] { Command1_Click(); });

    check1_->setChecked(loaded.Bell);
    check1_->setText(loaded.BellCaption);
    // The spinner clamps to its range. A loaded value outside it is shown as the nearest limit,
    // and with isLoading_ still set that limit is not passed to the plant.
    upDown1_->setValue(loaded.Minutes);
    // Must stay after the last setter; from here on each change counts as the operator's.
    isLoading_ = false;
}

// The bell goes to the plant at each toggle, not at "ЗАПИСАТЬ". During loading the caption comes
// from the form instead, as this returns before setting it.
void prop_TextBox_BLM64::Check1_Click()
{
    if (isLoading_)
        return;
    const bool on = check1_->isChecked();
    SetTextBoxBell(plant_, index_, on);
    check1_->setText(TextBoxBellCaption(on));
}

// Runs for each step of the spinner and, with Qt's default keyboard tracking, while digits are
// typed: entering 15 passes 1 first if the range admits 1, then 15.
void prop_TextBox_BLM64::UpDown1_Change()
{
    if (!isLoading_)
        SetTextBoxMinutes(plant_, index_, upDown1_->value());
}

// Passes no values, because the bell and minutes handlers have already given them to the plant.
void prop_TextBox_BLM64::Command1_Click()
{
    SaveTextBox(plant_, index_);
    close();
}

namespace {

// One window of a kind: an opening unloads the one shown and loads it anew.
template <typename Window, typename... Args>
bool Reopen(const std::shared_ptr<QPointer<Window>>& slot, PlantContext& plant, Args... args)
{
    // The factory captures the arguments by reference, so it may only be called before Reopen
    // returns. It must not be stored.
    ReloadWindow(*slot, [&] { return new Window(plant, args...); });
    return true;
}

// The opener copies the shared pointer, so the slot lives as long as the registered function,
// while the plant is captured by reference only.
template <typename Window> void RegisterItemWindow(WindowRegistry& windows, MenuWindow name, PlantContext& plant,
    const std::shared_ptr<QPointer<Window>>& slot)
{
    windows.Register(name, [&plant, slot](const MenuRequest& request) {
        // The index check comes first and short-circuits: for an invalid element no window is
        // built, a window already open is left alone, and the opener answers false.
        return IsEquipIndex(plant.tables, request.Element) && Reopen(slot, plant, request.Element);
    });
}

}  // namespace

std::function<void()> RegisterMeasureWindows(WindowRegistry& windows, PlantContext& plant)
{
    // Named here, unlike the slots passed straight in below, because the returned closer needs the
    // same slot as the opener.
    const auto grainTank = std::make_shared<QPointer<prop_GrainTank>>();
    RegisterItemWindow(windows, MenuWindow::prop_GrainTank, plant, grainTank);
    RegisterItemWindow(windows, MenuWindow::prop_ScalesBLM64_CP02, plant,
        std::make_shared<QPointer<prop_ScalesBLM64_CP02>>());
    RegisterItemWindow(windows, MenuWindow::prop_ScalesM2000, plant, std::make_shared<QPointer<prop_ScalesM2000>>());
    RegisterItemWindow(
        windows, MenuWindow::prop_TextBox_BLM64, plant, std::make_shared<QPointer<prop_TextBox_BLM64>>());
    const auto shaker = std::make_shared<QPointer<prop_Shaker>>();
    // The shaker window takes no element, so the request is ignored and no index is checked.
    windows.Register(MenuWindow::prop_Shaker, [&plant, shaker](const MenuRequest&) { return Reopen(shaker, plant); });
    // Looks in the slot at call time, so it closes whichever bunker dialog is open then and does
    // nothing when there is none. It calls close() directly, bypassing comSetData_Click and
    // therefore the store.
    return [grainTank] {
        if (*grainTank)
            (*grainTank)->close();
    };
}

}  // namespace granary
