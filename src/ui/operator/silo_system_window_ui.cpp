/*
 * Puts the state of a silo-system dialog on screen. Clicks on the section, silo and repair
 * controls go to the shared logic object, and Mirror then copies its view back into the widgets,
 * so what is displayed follows the logic and not the click. A second window shows the signal
 * addresses of one tripper car, filled in a single pass by its Form_Load. SiloSystemWindows opens
 * both and tracks them with QPointers, because each deletes itself on close. Form_Load has to run
 * before show, since it arms the activation step that the first showing performs.
 */
#include "ui/operator/silo_system_window_ui.h"

#include "controls/input_widgets.h"
#include "controls/up_down.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "ui/operator/window_registry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace granary {

namespace {

// The box is disabled and not merely read-only, so it takes no focus either. The object name
// matters: prop_Silo::Find looks controls up by it.
QLineEdit* DisplayBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setEnabled(false);
    return box;
}

QPushButton* Button(QWidget* parent, const QString& text, const QString& name, bool enabled = true)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setEnabled(enabled);
    return button;
}

QCheckBox* CheckBox(QWidget* parent, const QString& text, const QString& name, bool enabled = true)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setEnabled(enabled);
    return box;
}

// Checks option `checked` of the set, or none at all (-1).
template <size_t N> void CheckOption(const std::array<QPushButton*, N>& options, int checked)
{
    // An exclusive group won't let its pressed button be released, so exclusivity is lifted while
    // the set is rewritten. With three options and checked = 2, buttons 0 and 1 are released and 2
    // is pressed; with -1 no index matches and all are released. Exclusivity must be back on at
    // the end, or later clicks could leave two buttons pressed.
    QButtonGroup* group = options[0]->group();
    group->setExclusive(false);
    for (size_t k = 0; k < N; ++k) {
        const QSignalBlocker block(options[k]);
        options[k]->setChecked(int(k) == checked);
    }
    group->setExclusive(true);
}

// Gives a disabled box a white ground in place of its greyed look. Setting an empty style sheet on
// the box takes the colour away again.
const QString WhiteBox = QStringLiteral("QLineEdit { background-color: rgb(255, 255, 255); }");

}  // namespace

// ---- prop_Silo ----

prop_Silo::prop_Silo(SiloSystemDialog& logic, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , logic_(logic)
{
    setObjectName(QStringLiteral("prop_Silo"));
    setAttribute(Qt::WA_DeleteOnClose);
    Build();
}

// Creates the widgets once and connects them; captions, ticks and values that depend on the
// element are left to Mirror. Handlers listen to clicked, which programmatic changes of the
// checked state don't emit, so Mirror can't set them off again.
void prop_Silo::Build()
{
    auto* layout = new QVBoxLayout(this);

    auto* head = new QGridLayout;
    labEq_ = NamedCaption(this, {}, QStringLiteral("labEq"));
    labSy_ = NamedCaption(this, {}, QStringLiteral("labSy"));
    head->addWidget(labEq_, 0, 0);
    head->addWidget(labSy_, 0, 1);
    txtSylName_ = DisplayBox(this, QStringLiteral("txtSylName"));
    head->addWidget(txtSylName_, 1, 0, 1, 2);
    auto* ends = new QButtonGroup(this);
    optStart_ = new QRadioButton(QStringLiteral("начало"), this);
    optStart_->setObjectName(QStringLiteral("optStart"));
    optEnd_ = new QRadioButton(QStringLiteral("конец"), this);
    optEnd_->setObjectName(QStringLiteral("optEnd"));
    // The two ends are an indication only: the operator can't choose one, and Mirror ticks the one
    // the view names.
    for (QRadioButton* o : { optStart_, optEnd_ }) {
        o->setEnabled(false);
        ends->addButton(o);
    }
    head->addWidget(optStart_, 1, 2);
    head->addWidget(optEnd_, 1, 3);
    layout->addLayout(head);

    auto* corps = new QHBoxLayout;
    auto* sections = new QButtonGroup(this);
    for (int s = 0; s < 3; ++s) {
        auto* o = new QPushButton(this);
        o->setObjectName(QStringLiteral("optSylcor_%1").arg(s));
        o->setCheckable(true);
        o->setMinimumWidth(120);
        sections->addButton(o);
        optSylcor_[size_t(s)] = o;
        corps->addWidget(o);
        // Qt has already pressed the button when this runs. Mirror then presses whichever section
        // the logic settled on, so a choice it doesn't take up is undone on screen. The index is
        // captured by value because the loop variable is gone by the time of the click.
        connect(o, &QPushButton::clicked, this, [this, s] {
            logic_.optSylcor_Click(s);
            Mirror();
        });
    }
    txtSylCorp_ = DisplayBox(this, QStringLiteral("txtSylCorp"));
    txtSylCorp_->setMaximumWidth(60);
    corps->addWidget(txtSylCorp_);
    layout->addLayout(corps);

    auto* body = new QHBoxLayout;
    auto* frame = new QGroupBox(QStringLiteral("СИЛОСА"), this);
    auto* grid = new QGridLayout(frame);
    auto* silos = new QButtonGroup(this);
    for (int j = 0; j < SiloPlaces; ++j) {
        auto* o = new QPushButton(frame);
        o->setObjectName(QStringLiteral("optSyl_%1").arg(j));
        o->setCheckable(true);
        o->setMinimumWidth(90);
        silos->addButton(o);
        optSyl_[size_t(j)] = o;
        // Fills the grid downwards, 14 silos to a column: j = 13 lands in row 13, column 0, and j
        // = 15 in row 1, column 1.
        grid->addWidget(o, j % 14, j / 14);
        connect(o, &QPushButton::clicked, this, [this, j] {
            logic_.optSyl_Click(j);
            Mirror();
        });
    }
    body->addWidget(frame);

    auto* side = new QGridLayout;
    // Next free grid row. Where a caption and its box share a row, only the last of the two calls
    // advances r; a new pair must keep to this or the rows below will overlap.
    int r = 0;
    side->addWidget(NamedCaption(this, QStringLiteral("номер силоса")), r, 0);
    txtNumSyl_ = DisplayBox(this, QStringLiteral("txtNumSyl"));
    side->addWidget(txtNumSyl_, r++, 1);
    side->addWidget(NamedCaption(this, QStringLiteral("номер силосного ряда")), r, 0);
    txtNumLine_ = DisplayBox(this, QStringLiteral("txtNumLine"));
    side->addWidget(txtNumLine_, r++, 1);
    chkAsterisk_ = CheckBox(this, QStringLiteral("*"), QStringLiteral("chkAsterisk"), false);
    side->addWidget(chkAsterisk_, r++, 0);
    chkRep_ = CheckBox(this, QStringLiteral("ремонт"), QStringLiteral("chkRep"));
    side->addWidget(chkRep_, r++, 0);
    connect(chkRep_, &QCheckBox::clicked, this, [this](bool ticked) {
        logic_.chkRep_Click(ticked);
        Mirror();
    });
    chkPos_ = CheckBox(this, QStringLiteral("позиция тележки"), QStringLiteral("chkPos"), false);
    side->addWidget(chkPos_, r++, 0, 1, 2);
    lblCodePos_ = NamedCaption(this, QStringLiteral("код позиции"), QStringLiteral("lblCodePos"));
    side->addWidget(lblCodePos_, r, 0);
    auto* code = new QHBoxLayout;
    txtCodePos_ = DisplayBox(this, QStringLiteral("txtCodePos"));
    txtCodePos_->setMaximumWidth(60);
    // A code dialled here reaches the text box but not the logic. The next Mirror sets both back
    // to the view's PosCode, for example after a click on a silo.
    upDown3_ = new UpDown(this);
    upDown3_->setObjectName(QStringLiteral("UpDown3"));
    upDown3_->SetRange(0, 64);
    // The spinner only shows codes: what it is moved to is not kept.
    connect(upDown3_, &UpDown::Change, this, [this] { SetTextWhenChanged(txtCodePos_, QString::number(upDown3_->Value())); });
    code->addWidget(txtCodePos_);
    code->addWidget(upDown3_);
    side->addLayout(code, r++, 1);
    cmdConfirm_ = Button(this, QStringLiteral("подтвердить"), QStringLiteral("cmdConfirm"), false);
    cmdDelete_ = Button(this, QStringLiteral("удалить"), QStringLiteral("cmdDelete"), false);
    side->addWidget(cmdConfirm_, r, 0);
    side->addWidget(cmdDelete_, r++, 1);
    comTroll_ = Button(this, QStringLiteral("ТЕЛЕЖКА"), QStringLiteral("comTroll"));
    side->addWidget(comTroll_, r++, 0, 1, 2);
    connect(comTroll_, &QPushButton::clicked, this, [this] {
        // The callback is set by the owner of the window. Without this test a window created on
        // its own would throw on the click, as calling an empty std::function does.
        if (showTripperCar)
            showTripperCar(logic_.Element());
    });
    side->addWidget(NamedCaption(this, QStringLiteral("аспирация")), r++, 0);
    side->addWidget(NamedCaption(this, QStringLiteral("вентилятор")), r, 0);
    txtAsp_ = DisplayBox(this, QStringLiteral("txtAsp"));
    side->addWidget(txtAsp_, r++, 1);
    side->addWidget(
        Button(this, QStringLiteral("ПРИСОЕДИНИТЬ      АСПИРАЦИЮ"), QStringLiteral("cmdAspAdd"), false), r++, 0, 1, 2);
    side->addWidget(Button(this, QStringLiteral("УДАЛИТЬ АСПИРАЦИЮ"), QStringLiteral("cmdAspDel"), false), r++, 0, 1, 2);
    side->setRowStretch(r, 1);
    body->addLayout(side);
    layout->addLayout(body);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button(this, QStringLiteral("ЗАПИСАТЬ"), QStringLiteral("cmdSave"), false));
    buttons->addWidget(Button(this, QStringLiteral("ОТМЕНИТЬ"), QStringLiteral("cmdCancel"), false));
    buttons->addWidget(Button(this, QStringLiteral("МНЕМОСХЕМА"), QStringLiteral("cmdMnemo"), false));
    layout->addLayout(buttons);

    // Shown by the first activation and the tripper car's mode.
    for (QWidget* w : std::initializer_list<QWidget*> { txtCodePos_, upDown3_, cmdConfirm_, comTroll_, lblCodePos_, cmdDelete_ })
        w->setVisible(false);
}

// The logic loads first, and on failure the widgets, the on-top state and the activation flag stay
// untouched. On success the window is filled before it is shown, so it doesn't appear with blank
// captions.
bool prop_Silo::Form_Load(int index)
{
    if (!logic_.Form_Load(index))
        return false;
    onTop_.SetOnTop(this, true);
    // Must be set before the window is shown; showEvent uses it up.
    activationArmed_ = true;
    Mirror();
    return true;
}

// A show event can come more than once, for instance when a minimised window is restored. The flag
// limits Form_Activate to the first one after a load, and Mirror then brings whatever the
// activation changed to the screen.
void prop_Silo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!activationArmed_)
        return;
    // Cleared before the call, so a show event raised during activation doesn't start it a second
    // time.
    activationArmed_ = false;
    logic_.Form_Activate();
    Mirror();
}

// Tells the owner only once the close is accepted. The window still exists at this point, because
// Qt carries out deletion on close after this event, so the callback may still use it.
void prop_Silo::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted() && unloaded)
        unloaded();
}

// Copies the whole view into the widgets, one way only. Call it after every call that may change
// the logic, as the widgets don't notice such changes themselves.
void prop_Silo::Mirror()
{
    const SiloSystemView& v = logic_.View();
    setWindowTitle(v.Caption);
    SetTextWhenChanged(txtSylName_, v.Name);
    {
        // Ticking one button is enough, since their exclusive group clears the other. Both are
        // blocked because both change state.
        const QSignalBlocker a(optStart_);
        const QSignalBlocker b(optEnd_);
        (v.Start ? optStart_ : optEnd_)->setChecked(true);
    }
    labEq_->setText(v.Eq);
    labSy_->setText(v.Sy);
    for (int s = 0; s < 3; ++s)
        optSylcor_[size_t(s)]->setText(v.SectionCaptions[size_t(s)]);
    CheckOption(optSylcor_, v.CheckedSection);
    // Captions differ from silo to silo, but the enabled state is a single flag for the whole set.
    for (int j = 0; j < SiloPlaces; ++j) {
        optSyl_[size_t(j)]->setText(v.SiloCaptions[size_t(j)]);
        optSyl_[size_t(j)]->setEnabled(v.SilosEnabled);
    }
    CheckOption(optSyl_, v.CheckedSilo);
    SetTextWhenChanged(txtSylCorp_, v.CorpsNumber);
    SetTextWhenChanged(txtNumSyl_, v.SiloNumber);
    SetTextWhenChanged(txtNumLine_, v.Row);
    SetTickedSilently(chkAsterisk_, v.Marker);
    SetTickedSilently(chkRep_, v.Repair);
    SetTickedSilently(chkPos_, v.PositionTicked);
    upDown3_->SetValueQuietly(v.PosCode);
    // Read back from the spinner and not from the view, so that text and spinner agree even if the
    // control limits the value to its range.
    SetTextWhenChanged(txtCodePos_, QString::number(upDown3_->Value()));
    SetTextWhenChanged(txtAsp_, v.Aspiration);
    for (QWidget* w : std::initializer_list<QWidget*> { txtCodePos_, upDown3_, cmdConfirm_ })
        w->setVisible(v.PositionBoxShown);
    // The caption of the position code follows this flag together with the tripper car button,
    // while the box and spinner beside it follow the one above. The caption can therefore be
    // visible without them.
    for (QWidget* w : std::initializer_list<QWidget*> { comTroll_, lblCodePos_, cmdDelete_ })
        w->setVisible(v.TripperShown);
    // Controls shown just now get their places before the window is next drawn.
    layout()->activate();
}

// ---- prop_TrippingCar ----

prop_TrippingCar::prop_TrippingCar(PlantContext& plant, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , plant_(plant)
{
    setObjectName(QStringLiteral("prop_TrippingCar"));
    setWindowTitle(QStringLiteral("ТЕЛЕЖКА"));
    setAttribute(Qt::WA_DeleteOnClose);
    struct RowText
    {
        const char* group;
        const char* row;
    };
    // The row order is a contract with Form_Load, which puts v.Rows[i] into line i. Moving a line
    // here would show addresses under the wrong signal.
    static const RowText rows[8] = {
        { "начало -> конец", "пуск. упр" },
        { "начало -> конец", "пуск. контр" },
        { "начало -> конец", "конеч. поз" },
        { "конец -> начало", "пуск. упр" },
        { "конец -> начало", "пуск. контр" },
        { "конец -> начало", "нач. поз" },
        { "", "контроль питания" },
        { "", "кнопка \"стоп\"" },
    };
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(NamedCaption(this, QStringLiteral("к")), 0, 3);
    grid->addWidget(NamedCaption(this, QStringLiteral("п")), 0, 4);
    grid->addWidget(NamedCaption(this, QStringLiteral("кн")), 0, 5);
    for (int i = 0; i < 8; ++i) {
        const int r = i + 1;
        // Writes the direction once for each block of three: at i = 0 and i = 3. Row 6 also
        // divides by three, but its group text is empty, so it gets no caption.
        if (i % 3 == 0 && *rows[i].group)
            grid->addWidget(NamedCaption(this, QString::fromUtf8(rows[i].group)), r, 0);
        grid->addWidget(NamedCaption(this, QString::fromUtf8(rows[i].row)), r, 1);
        chkExist_[size_t(i)] = CheckBox(this, {}, QStringLiteral("chkExist_%1").arg(i), false);
        grid->addWidget(chkExist_[size_t(i)], r, 2);
        for (int k = 0; k < 3; ++k) {
            // Boxes are numbered along the rows: row 2, column 1 is box 3 * 2 + 1 = 7, and the
            // last, row 7, column 2, is box 23. Form_Load uses the same formula.
            QLineEdit* box = DisplayBox(this, QStringLiteral("txtAdr1_%1").arg(3 * i + k));
            box->setMaximumWidth(50);
            txtAdr1_[size_t(3 * i + k)] = box;
            grid->addWidget(box, r, 3 + k);
        }
        chkPhase_[size_t(i)] = CheckBox(this, QStringLiteral("=1?"), QStringLiteral("chkPhase_%1").arg(i), false);
        // Only the two end-position rows, 2 and 5, show this tick. The others are created hidden,
        // so Form_Load can set all eight without a special case.
        chkPhase_[size_t(i)]->setVisible(i == 2 || i == 5);
        grid->addWidget(chkPhase_[size_t(i)], r, 6);
    }
    layout->addLayout(grid);

    auto* position = new QGroupBox(QStringLiteral("контроль позиции"), this);
    auto* pos = new QHBoxLayout(position);
    // Continues the numbering after the 24 row boxes. These two are white from the start, and
    // Form_Load changes only their text.
    for (int k = 24; k <= 25; ++k) {
        pos->addWidget(NamedCaption(position, k == 24 ? QStringLiteral("к") : QStringLiteral("п")));
        QLineEdit* box = DisplayBox(position, QStringLiteral("txtAdr1_%1").arg(k));
        box->setMaximumWidth(50);
        box->setStyleSheet(WhiteBox);
        txtAdr1_[size_t(k)] = box;
        pos->addWidget(box);
    }
    layout->addWidget(position);
    auto* timeout = new QHBoxLayout;
    timeout->addWidget(NamedCaption(this, QStringLiteral("timeout недостижения позиции,с")));
    txtTimeOut_ = DisplayBox(this, QStringLiteral("txtTimeOut"));
    txtTimeOut_->setMaximumWidth(60);
    timeout->addWidget(txtTimeOut_);
    layout->addLayout(timeout);
    layout->addWidget(Button(this, QStringLiteral("ПРИМЕНИТЬ"), QStringLiteral("cmdYES"), false));
}

// Takes a snapshot of the element's record; later changes in the tables don't appear until the
// window is loaded again. The index check has to come first, because the index is then used
// directly on the equipment table.
bool prop_TrippingCar::Form_Load(int index)
{
    if (!IsEquipIndex(plant_.tables, index))
        return false;
    onTop_.SetOnTop(this, true);
    const TripperCarView v = LoadTripperCar(plant_.tables.Equip[size_t(index)]);
    for (int i = 0; i < 8; ++i) {
        const TripperCarView::Row& row = v.Rows[size_t(i)];
        SetTickedSilently(chkExist_[size_t(i)], row.Present);
        SetTickedSilently(chkPhase_[size_t(i)], row.Phase);
        // The order must match the column headings and the box numbering, with the controller at k
        // = 0 and the channel at k = 2. The texts are written for absent rows too; only the colour
        // tells them apart.
        const QString texts[3] = { row.Controller, row.Card, row.Channel };
        for (int k = 0; k < 3; ++k) {
            QLineEdit* box = txtAdr1_[size_t(3 * i + k)];
            box->setText(texts[k]);
            // A present row's boxes turn white; the others keep the menu colour.
            box->setStyleSheet(row.Present ? WhiteBox : QString());
        }
    }
    txtAdr1_[24]->setText(v.PositionController);
    txtAdr1_[25]->setText(v.PositionCard);
    txtTimeOut_->setText(v.TimeOut);
    return true;
}

// ---- SiloSystemWindows ----

SiloSystemWindows::SiloSystemWindows(PlantContext& plant, QWidget* owner)
    : QObject(owner)
    , plant_(plant)
    , owner_(owner)
    , logic_(plant)
{
}

// prop_Silo holds a reference to logic_, which is destroyed right after this body, so the window
// has to go now. Deleting sends no close event, hence the unloaded callback doesn't run. If the
// owner has already deleted a window, its QPointer is null and the delete does nothing.
SiloSystemWindows::~SiloSystemWindows()
{
    delete tripper_.data();
    delete silo_.data();
}

void SiloSystemWindows::Register(WindowRegistry& windows)
{
    // The handler captures this object, so the registry must not call it once the object is gone.
    // Its result tells whether a window was opened.
    windows.Register(MenuWindow::prop_Silo, [this](const MenuRequest& request) { return Show(request.Element) != nullptr; });
}

prop_Silo* SiloSystemWindows::Show(int index)
{
    if (!IsEquipIndex(plant_.tables, index))
        return nullptr;
    // Each opening loads the window anew; the one open before goes first.
    CloseAll();
    auto* window = new prop_Silo(logic_, owner_);
    silo_ = window;
    window->showTripperCar = [this](int element) { ShowTripperCar(element); };
    // Looks at tripper_ when the window closes and not now, so it finds a tripper car window
    // opened later.
    window->unloaded = [this] {
        if (tripper_)
            tripper_->close();
    };
    window->Form_Load(index);
    window->show();
    window->raise();
    return window;
}

prop_TrippingCar* SiloSystemWindows::ShowTripperCar(int index)
{
    if (!IsEquipIndex(plant_.tables, index))
        return nullptr;
    // Deleted at once instead of closed, which is possible because the request comes from a button
    // of the other window. The QPointer is null afterwards until the new window is stored.
    if (tripper_)
        delete tripper_.data();
    auto* window = new prop_TrippingCar(plant_, owner_);
    tripper_ = window;
    window->Form_Load(index);
    window->show();
    window->raise();
    return window;
}

// Closing prop_Silo already closes the tripper car window through unloaded. The second test also
// covers a tripper car window opened without prop_Silo. Deletion on close is deferred, so the
// pointers may stay set for a while after this returns.
void SiloSystemWindows::CloseAll()
{
    if (silo_)
        silo_->close();
    if (tripper_)
        tripper_->close();
}

}  // namespace granary
