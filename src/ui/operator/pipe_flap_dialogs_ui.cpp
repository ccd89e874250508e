/*
 * Builds four property dialogs and keeps at most one current instance of each. A dialog's
 * constructor loads a view of one plant element, copies it into the boxes and connects the
 * buttons; the boxes are not refreshed afterwards. In the flap, gate and Modbus dialogs a save
 * goes to the dialog's logic object, and the window closes only if that reports success, while the
 * sampler dialog just displays. PipeFlapDialogs maps each menu window to a function that reloads
 * the matching dialog for the requested element. Its slots are guarded pointers, so they turn null
 * by themselves once a closed dialog is deleted.
 */
#include "ui/operator/pipe_flap_dialogs_ui.h"

#include "commands/sampler_dialog.h"
#include "controls/window_helpers.h"
#include "model/tables.h"
#include "plant/plant_context.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace granary {

namespace {

// A width of 0 leaves the box free to grow with the grid; a positive one caps it, in pixels. The
// parent owns the box, so callers never delete it.
QLineEdit* Box(QWidget* parent, const QString& name, const QString& text = {}, int width = 0)
{
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    if (width > 0)
        box->setMaximumWidth(width);
    return box;
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

void SetUpWindow(QWidget* window, const QString& name, const QString& caption)
{
    window->setObjectName(name);
    window->setWindowTitle(caption);
    // Closing destroys the window, so text typed but not saved is gone, and the next opening
    // builds a new dialog from freshly loaded data.
    window->setAttribute(Qt::WA_DeleteOnClose);
}

// One labelled box on a row of its own: the caption left, the box across the
// rest of the grid.
void AddField(QGridLayout* grid, int row, const QString& caption, QWidget* box)
{
    // The label's parent is taken from the grid, so the grid must already be installed on its
    // dialog when this is called.
    grid->addWidget(new QLabel(caption, grid->parentWidget()), row, 0);
    // The box spans columns 1 to 3, the same three that AddAddressRows uses for controller, card
    // and channel, which keeps the right edges in line.
    grid->addWidget(box, row, 1, 1, 3);
}

// The headers of the address columns, then one row per caption; returns the
// grid row after the last.
template <size_t N>
int AddAddressRows(QGridLayout* grid, int row, std::array<AddressRowBoxes, N>& rows,
    const std::array<QString, N>& captions, const std::array<AddressRowTexts, N>& texts)
{
    QWidget* parent = grid->parentWidget();
    // The headers start in column 1 because column 0 belongs to the row captions.
    grid->addWidget(new QLabel(QStringLiteral("контроллер"), parent), row, 1);
    grid->addWidget(new QLabel(QStringLiteral("плата"), parent), row, 2);
    grid->addWidget(new QLabel(QStringLiteral("канал"), parent), row, 3);
    ++row;
    // Grid row and array index advance together. For the sampler, called with row 2 and two
    // captions, the headers take row 2, the captions rows 3 and 4, and 5 is returned. The template
    // takes N from all three arrays, so a differing number of captions, texts or boxes does not
    // compile.
    for (size_t i = 0; i < N; ++i, ++row) {
        auto* label = new QLabel(captions[i], parent);
        // The row index is part of the object name, as in Label1_0 or txtCon_1, so that the boxes
        // of different rows can be told apart by name.
        label->setObjectName(QStringLiteral("Label1_%1").arg(i));
        grid->addWidget(label, row, 0);
        AddressRowBoxes& r = rows[i];
        r.txtCon = Box(parent, QStringLiteral("txtCon_%1").arg(i), texts[i].Controller, 60);
        r.txtCard = Box(parent, QStringLiteral("txtCard_%1").arg(i), texts[i].Card, 60);
        r.txtCan = Box(parent, QStringLiteral("txtCan_%1").arg(i), texts[i].Channel, 60);
        grid->addWidget(r.txtCon, row, 1);
        grid->addWidget(r.txtCard, row, 2);
        grid->addWidget(r.txtCan, row, 3);
    }
    return row;
}

// Passes the three texts on exactly as typed; checking them is left to the caller's logic.
AddressRowTexts Typed(const AddressRowBoxes& r)
{
    return { r.txtCon->text(), r.txtCard->text(), r.txtCan->text() };
}

}  // namespace

prop_Flap3::prop_Flap3(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , logic_(plant, index)
{
    SetUpWindow(this, QStringLiteral("prop_Flap3"), QStringLiteral("ВВОД ПАРАМЕТРОВ КЛАПАНА НА 3 ПОЗ"));
    // The view is read after this call, and the boxes are filled from it just once, so loading has
    // to come first.
    logic_.Form_Load();
    const Flap3DialogView& v = logic_.View();
    auto* grid = new QGridLayout(this);
    txtName_ = Box(this, QStringLiteral("txtName"), v.txtName);
    txtTechName_ = Box(this, QStringLiteral("txtTechName"), v.txtTechName);
    AddField(grid, 0, QStringLiteral("наименование оборудования"), txtName_);
    AddField(grid, 1, QStringLiteral("технологический номер"), txtTechName_);
    int row = AddAddressRows(grid, 2, rows_, Flap3RowCaptions(), v.Rows);
    txtTimeOut_ = Box(this, QStringLiteral("txtTimeOut"), v.txtTimeOut, 60);
    grid->addWidget(new QLabel(QStringLiteral("ТАЙМ-АУТ,СЕКУНД"), this), row, 0);
    // The row advances only with the second widget, so label and box share a row and the buttons
    // land on the next one.
    grid->addWidget(txtTimeOut_, row++, 1);
    cmdYES_ = Button(this, QStringLiteral("cmdYES"), QStringLiteral("ЗАПИСАТЬ"));
    command1_ = Button(this, QStringLiteral("Command1"), QStringLiteral("ОТМЕНА"));
    grid->addWidget(cmdYES_, row, 0, 1, 2);
    grid->addWidget(command1_, row, 2, 1, 2);
    // The dialog shows the configuration; "ЗАПИСАТЬ" re-checks and re-saves it.
    for (QLineEdit* box : { txtName_, txtTechName_, txtTimeOut_ })
        box->setEnabled(false);
    for (const AddressRowBoxes& r : rows_)
        for (QLineEdit* box : { r.txtCon, r.txtCard, r.txtCan })
            box->setEnabled(false);
    connect(cmdYES_, &QPushButton::clicked, this, [this] {
        // No texts are handed over, because every box in this dialog is disabled. A false result
        // leaves the dialog open.
        if (logic_.cmdYES_Click())
            close();
    });
    connect(command1_, &QPushButton::clicked, this, &QWidget::close);
}

prop_TubeGate::prop_TubeGate(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , logic_(plant, index)
{
    SetUpWindow(this, QStringLiteral("prop_TubeGate"), QStringLiteral("ПАРАМЕТРЫ ПОВ.ТРУБЫ(ЗАДВИЖКИ)"));
    logic_.Form_Load();
    const TubeGateDialogView& v = logic_.View();
    auto* grid = new QGridLayout(this);
    labIndex_ = new QLabel(v.labIndex, this);
    labIndex_->setObjectName(QStringLiteral("labIndex"));
    grid->addWidget(labIndex_, 0, 0);
    txtName_ = Box(this, QStringLiteral("txtName"), v.txtName);
    txtTechName_ = Box(this, QStringLiteral("txtTechName"), v.txtTechName);
    AddField(grid, 1, QStringLiteral("наименование оборудования"), txtName_);
    AddField(grid, 2, QStringLiteral("технологич. номер"), txtTechName_);
    // The index label and two name fields take rows 0 to 2, so the address block starts at 3; the
    // returned row carries the time-out, and the spin boxes and buttons follow below it.
    int row = AddAddressRows(grid, 3, rows_, TubeGateRowCaptions(), v.Rows);
    txtTimeOut_ = Box(this, QStringLiteral("txtTimeOut"), v.txtTimeOut, 60);
    grid->addWidget(new QLabel(QStringLiteral("ТАЙМ-АУТ,СЕКУНД"), this), row, 0);
    grid->addWidget(txtTimeOut_, row++, 1);
    upDown1_ = new QSpinBox(this);
    upDown1_->setObjectName(QStringLiteral("UpDown1"));
    // A spin box creates its own inner line edit; naming that child lets the text field be found
    // by name separately from the spin box.
    upDown1_->findChild<QLineEdit*>()->setObjectName(QStringLiteral("txtTubeGNum"));
    // The range must be set before the value: a spin box clamps to its current range, which by
    // default is 0 to 99, so a larger value set first would be cut to 99. A loaded value outside
    // the range given here is clamped as well.
    upDown1_->setRange(TubeGateSpinner::TubeMin, TubeGateSpinner::TubeMax);
    upDown1_->setValue(v.UpDown1);
    upDown2_ = new QSpinBox(this);
    upDown2_->setObjectName(QStringLiteral("UpDown2"));
    upDown2_->findChild<QLineEdit*>()->setObjectName(QStringLiteral("txtTubGNumPos"));
    upDown2_->setRange(TubeGateSpinner::PositionMin, TubeGateSpinner::PositionMax);
    upDown2_->setValue(v.UpDown2);
    grid->addWidget(new QLabel(QStringLiteral("номер трубы"), this), row, 0);
    grid->addWidget(upDown1_, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("номер позиции"), this), row, 0);
    grid->addWidget(upDown2_, row++, 1);
    cmdYES_ = Button(this, QStringLiteral("cmdYES"), QStringLiteral("ЗАПИСАТЬ"));
    command2_ = Button(this, QStringLiteral("Command2"), QStringLiteral("ОТМЕНИТЬ"));
    grid->addWidget(cmdYES_, row, 0, 1, 2);
    grid->addWidget(command2_, row, 2, 1, 2);
    // Gives the logic a way to move the cursor to the card box of a row without knowing the
    // widgets. A row outside 0 to TubeGateRows - 1 is ignored, since it would index past rows_.
    // The captured pointer is that of the dialog which itself holds logic_.
    logic_.focusCardBox = [this](int r) {
        if (r >= 0 && r < TubeGateRows)
            rows_[size_t(r)].txtCard->setFocus();
    };
    connect(cmdYES_, &QPushButton::clicked, this, &prop_TubeGate::cmdYES_Click);
    connect(command2_, &QPushButton::clicked, this, &QWidget::close);
}

void prop_TubeGate::cmdYES_Click()
{
    // The save works on a fresh view filled from the widgets, so the loaded one is not altered
    // here. labIndex is not copied back, as it is a plain label the operator cannot edit. A field
    // added to the dialog must also be copied here, or the logic receives its default value.
    TubeGateDialogView typed;
    typed.txtName = txtName_->text();
    typed.txtTechName = txtTechName_->text();
    for (size_t i = 0; i < rows_.size(); ++i)
        typed.Rows[i] = Typed(rows_[i]);
    typed.txtTimeOut = txtTimeOut_->text();
    typed.UpDown1 = upDown1_->value();
    typed.UpDown2 = upDown2_->value();
    // If the logic does not report the dialog as closed, the window stays open with the typed
    // values still in the boxes.
    if (logic_.cmdYES_Click(typed).Closed)
        close();
}

prop_TubeModb::prop_TubeModb(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , logic_(plant, index)
{
    SetUpWindow(this, QStringLiteral("prop_TubeModb"), QStringLiteral(" позиция пов.трубы(ModbRTU)"));
    logic_.Form_Load();
    const TubeModbDialogView& v = logic_.View();
    auto* grid = new QGridLayout(this);
    txtContr_ = Box(this, QStringLiteral("txtContr"), v.txtContr);
    txtHoldCommand_ = Box(this, QStringLiteral("txtHoldCommand"), v.txtHoldCommand);
    txtHoldStatus_ = Box(this, QStringLiteral("txtHoldStatus"), v.txtHoldStatus);
    txtPosNum_ = Box(this, QStringLiteral("txtPosNum"), v.txtPosNum);
    cmbType_ = new QComboBox(this);
    cmbType_->setObjectName(QStringLiteral("cmbType"));
    // The entries go in before the index is set, because an index can select only an entry that
    // already exists.
    cmbType_->addItems(TubeModbDeviceTypes());
    cmbType_->setCurrentIndex(v.cmbType);
    txtTimeOut_ = Box(this, QStringLiteral("txtTimeOut"), v.txtTimeOut);
    txtName_ = Box(this, QStringLiteral("txtName"), v.txtName);
    txtTechNum_ = Box(this, QStringLiteral("txtTechNum"), v.txtTechNum);
    comSave_ = Button(this, QStringLiteral("comSave"), QStringLiteral("СОХРАНИТЬ"));
    int row = 0;
    AddField(grid, row++, QStringLiteral("название"), txtName_);
    AddField(grid, row++, QStringLiteral("технологический  номер"), txtTechNum_);
    AddField(grid, row++, QStringLiteral("контроллер"), txtContr_);
    AddField(grid, row++, QStringLiteral("holding-регистр команд"), txtHoldCommand_);
    AddField(grid, row++, QStringLiteral("holding-регистр состояний"), txtHoldStatus_);
    AddField(grid, row++, QStringLiteral("номер позиции"), txtPosNum_);
    AddField(grid, row++, QStringLiteral("тип "), cmbType_);
    AddField(grid, row++, QStringLiteral("тайм-аут недостижения позиции,c"), txtTimeOut_);
    // The save button takes the full width, as this dialog has no cancel button; closing the
    // window by its frame drops the typed time-out.
    grid->addWidget(comSave_, row, 0, 1, 4);
    // Only the time-out is the operator's to change.
    for (QWidget* w : std::initializer_list<QWidget*> {
             txtContr_, txtHoldCommand_, txtHoldStatus_, txtPosNum_, cmbType_, txtName_, txtTechNum_ })
        w->setEnabled(false);
    connect(comSave_, &QPushButton::clicked, this, [this] {
        // The time-out is the one text passed on, matching the one box left enabled; on false the
        // window stays open for a correction.
        if (logic_.comSave_Click(txtTimeOut_->text()))
            close();
    });
}

prop_GrainTrier::prop_GrainTrier(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , index_(index)
{
    SetUpWindow(this, QStringLiteral("prop_GrainTrier"), QStringLiteral("ОТБОРНИК"));
    // Unlike the other three dialogs this one keeps no logic object: the view is a local copy,
    // needed only while the boxes are filled.
    const GrainTrierDialogView v = LoadGrainTrierDialog(plant, index);
    auto* grid = new QGridLayout(this);
    txtName_ = Box(this, QStringLiteral("txtName"), v.txtName);
    txtTechName_ = Box(this, QStringLiteral("txtTechName"), v.txtTechName);
    AddField(grid, 0, QStringLiteral("Наименование канала"), txtName_);
    AddField(grid, 1, QStringLiteral("Технологич.номер"), txtTechName_);
    // The two captions have to match the size of rows_ and of the view's rows, since
    // AddAddressRows takes a single N for all of them.
    static const std::array<QString, 2> captions { QStringLiteral("УПРАВЛЕНИЕ"),
        QStringLiteral("   КОНЕЧНЫЙ ВЫКЛЮЧАТЕЛЬ") };
    int row = AddAddressRows(grid, 2, rows_, captions, v.Rows);
    chkControl_ = new QCheckBox(this);
    chkControl_->setObjectName(QStringLiteral("chkControl"));
    chkControl_->setChecked(v.chkControl);
    // row is already one past the address rows, so row - 1 is the last of them: 5 was returned,
    // and the check box goes to row 4, in column 4 beside the limit switch's channel.
    grid->addWidget(chkControl_, row - 1, 4);
    txtPeriod_ = Box(this, QStringLiteral("txtPeriod"), v.txtPeriod, 80);
    txtTimeOnState_ = Box(this, QStringLiteral("txtTimeOnState"), v.txtTimeOnState, 80);
    // The long caption covers columns 0 to 2, which leaves column 3 for the box; the row advances
    // with the box.
    grid->addWidget(new QLabel(QStringLiteral("периодичность запуска,c       (0,1 -- 3000)"), this), row, 0, 1, 3);
    grid->addWidget(txtPeriod_, row++, 3);
    grid->addWidget(
        new QLabel(QStringLiteral("длительность  включенного состояния,с(0,1 -- 3000)"), this), row, 0, 1, 3);
    grid->addWidget(txtTimeOnState_, row++, 3);
    cmdYES_ = Button(this, QStringLiteral("cmdYES"), QStringLiteral("ЗАПИСАТЬ"));
    command1_ = Button(this, QStringLiteral("Command1"), QStringLiteral("ОТМЕНА"));
    grid->addWidget(cmdYES_, row, 0, 1, 2);
    // Spans columns 2 to 4, one more than in the flap and gate dialogs, because the check box
    // added a fifth column.
    grid->addWidget(command1_, row, 2, 1, 3);
    // "ЗАПИСАТЬ" has nothing to store: what a sampler's save would keep is
    // not settled, so the dialog stays a view.
    connect(command1_, &QPushButton::clicked, this, &QWidget::close);
}

void prop_GrainTrier::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The event arrives both on gaining and on losing activation, and may come while the window is
    // hidden; a hidden dialog has nothing to close.
    if (event->type() != QEvent::ActivationChange || !isVisible())
        return;
    // Only a deactivation after the dialog was active counts: the opening
    // menu handing the activation back must not close it at once.
    if (isActiveWindow()) {
        // Remembered for the dialog's lifetime, so that a later loss of activation can be told
        // from one before the dialog was ever active.
        wasActive_ = true;
        return;
    }
    if (!wasActive_)
        return;
    // The application keeps an active window only while one of its own is
    // active: none means the operator went to another program.
    const QWidget* active = QApplication::activeWindow();
    // A null pointer leaves the dialog open; another window of this application closes it.
    if (active && active != this)
        close();
}

// The table ties each menu window to its slot. The callbacks capture this, which stays valid
// because the class cannot be copied, and items_ is declared after the slots, so it is destroyed
// before them.
PipeFlapDialogs::PipeFlapDialogs(PlantContext& plant)
    : plant_(plant)
    , items_(plant.tables,
          {
              { MenuWindow::prop_Flap3, [this](int e) { Reload(flap3_, e); } },
              { MenuWindow::prop_TubeGate, [this](int e) { Reload(tubeGate_, e); } },
              { MenuWindow::prop_TubeModb, [this](int e) { Reload(tubeModb_, e); } },
              { MenuWindow::prop_GrainTrier, [this](int e) { Reload(grainTrier_, e); } },
          })
{
}

// Each dialog type gets its own instance of this template, so one function serves all four slots.
// The lambda builds the window for the requested element.
template <typename Window> void PipeFlapDialogs::Reload(QPointer<Window>& slot, int element)
{
    // The dialog is created without a parent, so no other widget deletes it; that is left to its
    // own closing or to the destructor below.
    ReloadWindow(slot, [&] { return new Window(plant_, element); });
}

PipeFlapDialogs::~PipeFlapDialogs()
{
    // A dialog still open at this point is deleted directly. A slot whose dialog has already been
    // destroyed holds null, and deleting null does nothing.
    for (QWidget* w : std::initializer_list<QWidget*> { flap3_, tubeGate_, tubeModb_, grainTrier_ })
        delete w;
}

bool PipeFlapDialogs::Holds(MenuWindow window)
{
    // These must be the same four windows as in the constructor's table; a new dialog has to be
    // added in both places, and in the destructor's list.
    return window == MenuWindow::prop_Flap3 || window == MenuWindow::prop_TubeGate
        || window == MenuWindow::prop_TubeModb || window == MenuWindow::prop_GrainTrier;
}

// Every opening loads the dialog again, for the element it is asked for.
bool PipeFlapDialogs::Show(const MenuRequest& request)
{
    return items_.Show(request);
}

void PipeFlapDialogs::CloseOnResize()
{
    // An empty slot is skipped. The slots need no reset after close, since each clears itself when
    // its window is deleted.
    for (QWidget* w : std::initializer_list<QWidget*> { flap3_, tubeGate_, tubeModb_ })
        if (w)
            w->close();
}

}  // namespace granary
