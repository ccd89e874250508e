/*
 * Puts the vent gate dialog on screen as a two-way copy of the control states kept by
 * VentGateDialogLogic. Build makes one widget for each control id except the timer's and sends
 * user input to the logic through Type and Click. The logic answers through its changed callback,
 * and Mirror writes the states back with widget signals blocked, so an update cannot return as an
 * edit. VentGateWindows checks and loads a window per request and tracks it through QPointers,
 * because a closed window deletes itself.
 */
#include "ui/operator/vent_gate_dialog_ui.h"

#include "commands/gate_menu.h"
#include "controls/input_widgets.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "ui/operator/gate_form_ui.h"
#include "ui/operator/window_registry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace granary {

namespace {

constexpr int StateTickMs = 1000;
// The address boxes share one width and sit centred in their columns, so a
// header word and the boxes below it share a centre in every layout.
constexpr int AddressBoxWidth = 60;
constexpr int RowNameWidth = 150;
// Room between the influencing channel's boxes and the frame around them.
constexpr int FrameMargin = 3;

// A column header whose blank-separated words stand each over one column of
// the grid it heads, centred, whatever the font; words beyond the last column
// go with the last.
class ColumnCaption : public QLabel
{
public:
    explicit ColumnCaption(QWidget* parent)
        : QLabel(parent)
    {
    }
    // Remembers the grid and the cells, since paintEvent asks the grid for its cell rectangles at
    // each painting and so follows later layout changes. Until this is called nothing is painted.
    void Place(QGridLayout* grid, int row, int firstColumn, int columns)
    {
        grid_ = grid;
        row_ = row;
        first_ = firstColumn;
        columns_ = columns;
        grid->addWidget(this, row, firstColumn, 1, columns);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (grid_ == nullptr)
            return;
        QStringList words = text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        while (words.size() > columns_)
            words[words.size() - 2] += QLatin1Char(' ') + words.takeLast();
        QPainter painter(this);
        for (int k = 0; k < words.size(); ++k) {
            const QRect cell = grid_->cellRect(row_, first_ + k);
            // cellRect is in the parent's coordinates and the painter in the label's own, hence
            // the subtraction: a cell starting at 220 under a label at x = 150 is painted from 70.
            const QRect over(cell.left() - x(), 0, cell.width(), height());
            style()->drawItemText(
                &painter, over, Qt::AlignHCenter | Qt::AlignBottom, palette(), isEnabled(), words[k], foregroundRole());
        }
    }

private:
    QGridLayout* grid_ = nullptr;
    int row_ = 0;
    int first_ = 0;
    int columns_ = 1;
};

// Keeps a frame around a row of boxes wherever the layout puts them; the
// frame stays below the boxes, so none of them is cut.
class FrameAround : public QObject
{
public:
    // Parented to the frame, so the filter goes when the frame does. Frame and boxes must share
    // one parent widget, because their geometries are combined in parent coordinates.
    FrameAround(QWidget* frame, QWidget* first, QWidget* last)
        : QObject(frame)
        , frame_(frame)
        , first_(first)
        , last_(last)
    {
        first->installEventFilter(this);
        last->installEventFilter(this);
    }

protected:
    // Two boxes are enough, as their united rectangle spans the row: with boxes from x 10 to 160
    // and 300 to 360, the union runs from 10 to 360 and the frame from 7 to 363.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            frame_->setGeometry(first_->geometry()
                                    .united(last_->geometry())
                                    .adjusted(-FrameMargin, -FrameMargin, FrameMargin, FrameMargin));
            frame_->lower();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* frame_;
    QWidget* first_;
    QWidget* last_;
};

// Turns a control id into an object name. The ranges are tested in rising order, and the tables
// must follow the order of the Vg ids: an id inserted there without a name here shifts the names
// after it.
QString ControlName(int c)
{
    static const char* const names[] = { "labIndx", "Label5", "txtNameEquip", "Label12", "txtTechName", "Label13",
        "txtTimeOut", "Label3", "Label2", "Label1", "Label4", "txtLogCan", "txtLogContr", "txtLogCard", "txtLogChann",
        "Shape1", "optLeft", "optRight", "chkHiLev", "chkNoSwOff", "chkSHLAGEL", "chkRepresentative", "chkElectro",
        "chkCP06", "chkLogic", "chkRepair", "chkNoClosed", "chkArmContr", "chkRev", "chkArmGate", "chkBegGate",
        "chkOffRoute", "chkSys", "labSys", "txtSys", "optBegin", "optEnd", "optInter", "labBinDigit", "txtBinDigit",
        "UpDownNumDigit", "labNumPos", "txtNumPos", "UpDownNumPos", "labAddrCP06", "txtAddrCP06", "labNumPosCP06",
        "txtNumPosCP06", "labViaPos", "txtViaPos" };
    if (c < Vg::labStat0)
        return QString::fromLatin1(names[c]);
    if (c < Vg::timStat)
        return QStringLiteral("labStat_%1").arg(c - Vg::labStat0);
    if (c < Vg::txtName0) {
        static const char* const tail[]
            = { "timStat", "cmdSave", "cmdCancel", "cmdSensor", "cmdMnemo", "cmdBell", "cmbSource", "Label6" };
        return QString::fromLatin1(tail[c - Vg::timStat]);
    }
    static const char* const rows[] = { "txtName", "txtContr", "txtCard", "txtCan", "chkNorm" };
    // Row controls lie in blocks of VentGateRows ids, so the quotient picks the block and the
    // remainder the row: k = VentGateRows + 1 gives 1 and 1, hence "txtContr_1".
    const int k = c - Vg::txtName0;
    return QStringLiteral("%1_%2").arg(QString::fromLatin1(rows[k / VentGateRows])).arg(k % VentGateRows);
}

bool IsTextBox(int c)
{
    switch (c) {
    case Vg::txtNameEquip:
    case Vg::txtTechName:
    case Vg::txtTimeOut:
    case Vg::txtLogCan:
    case Vg::txtLogContr:
    case Vg::txtLogCard:
    case Vg::txtLogChann:
    case Vg::txtSys:
    case Vg::txtBinDigit:
    case Vg::txtNumPos:
    case Vg::txtAddrCP06:
    case Vg::txtNumPosCP06:
    case Vg::txtViaPos:
        return true;
    default:
        return c >= Vg::txtName0 && c < Vg::chkNorm0;
    }
}

// The second test has no upper end because the chkNorm block closes the id range; a control added
// behind it would become a check box.
bool IsCheckBox(int c)
{
    return (c >= Vg::chkHiLev && c <= Vg::chkSys) || c >= Vg::chkNorm0;
}

bool IsOptionButton(int c)
{
    return c == Vg::optLeft || c == Vg::optRight || c == Vg::optBegin || c == Vg::optEnd || c == Vg::optInter;
}

bool IsButton(int c)
{
    return c >= Vg::cmdSave && c <= Vg::cmdBell;
}

}  // namespace

// The changed callback is set only after Build, so it cannot run Mirror over an unfinished widget
// table. The explicit Mirror then shows the logic's starting state.
prop_VentGate::prop_VentGate(PlantContext& plant, VentGateVariant variant, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , logic_(plant, variant)
{
    setObjectName(
        variant == VentGateVariant::Modbus ? QStringLiteral("prop_VentGateModb") : QStringLiteral("prop_VentGate"));
    setWindowTitle(VentGateCaption);
    // close() also deletes the window, but later, from the event loop; whoever keeps a pointer to
    // it needs a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    timStat_.setInterval(StateTickMs);
    connect(&timStat_, &QTimer::timeout, this, [this] { logic_.timStat_Timer(); });
    Build();
    logic_.changed = [this] { Mirror(); };
    Mirror();
}

void prop_VentGate::Build()
{
    for (int c = 0; c < Vg::Count; ++c) {
        QWidget* w = nullptr;
        if (c == Vg::timStat)
            continue;
        if (IsTextBox(c)) {
            auto* box = new QLineEdit(this);
            connect(box, &QLineEdit::textEdited, this, [this, c](const QString& text) { logic_.Type(c, text); });
            w = box;
        } else if (IsCheckBox(c)) {
            auto* check = new QCheckBox(this);
            connect(check, &QCheckBox::clicked, this, [this, c](bool on) { logic_.Click(c, on ? 1 : 0); });
            w = check;
        } else if (IsOptionButton(c)) {
            // The option buttons all have this window as parent, so Qt's auto-exclusion would make
            // them one group: choosing optBegin would clear optLeft.
            auto* option = new QRadioButton(this);
            // The dialog decides which options exclude each other.
            option->setAutoExclusive(false);
            // Sends 1 whatever the button now shows, because without auto-exclusion a click on a
            // chosen option unchecks it; the next Mirror restores it from the logic's value.
            connect(option, &QRadioButton::clicked, this, [this, c] { logic_.Click(c, 1); });
            w = option;
        } else if (IsButton(c)) {
            w = new QPushButton(this);
        } else if (c == Vg::UpDownNumDigit || c == Vg::UpDownNumPos) {
            auto* spin = new QSpinBox(this);
            // Unlike textEdited, clicked and activated, valueChanged also fires when code sets the
            // value, which is why Mirror needs its signal blocker.
            connect(spin, &QSpinBox::valueChanged, this, [this, c](int v) { logic_.Click(c, v); });
            w = spin;
        } else if (c == Vg::cmbSource) {
            auto* combo = new QComboBox(this);
            for (const QString& entry : SourceEntries())
                combo->addItem(entry);
            connect(combo, &QComboBox::activated, this, [this](int entry) { logic_.Click(Vg::cmbSource, entry); });
            w = combo;
        } else if (c == Vg::Shape1) {
            auto* frame = new QFrame(this);
            frame->setFrameShape(QFrame::Box);
            w = frame;
        } else if (c == Vg::Label1) {
            w = new ColumnCaption(this);
        } else {
            w = new QLabel(this);
        }
        w->setObjectName(ControlName(c));
        widgets_[size_t(c)] = w;
    }
    const auto W = [this](int c) { return widgets_[size_t(c)]; };

    auto* top = new QGridLayout;
    top->addWidget(W(Vg::Label5), 0, 0);
    top->addWidget(W(Vg::labIndx), 0, 1);
    top->addWidget(W(Vg::Label12), 0, 2);
    top->addWidget(W(Vg::txtNameEquip), 0, 3);
    top->addWidget(W(Vg::Label13), 0, 4);
    top->addWidget(W(Vg::txtTechName), 0, 5);
    top->addWidget(W(Vg::Label3), 1, 0);
    top->addWidget(W(Vg::txtTimeOut), 1, 1);
    top->addWidget(W(Vg::Label2), 1, 2);
    top->addWidget(W(Vg::Label6), 1, 4);
    top->addWidget(W(Vg::cmbSource), 1, 5);

    // Columns: row name, controller, card, channel, "норма" box, live state,
    // and a last one that takes whatever width the window has to spare.
    auto* rows = new QGridLayout;
    static_cast<ColumnCaption*>(W(Vg::Label1))->Place(rows, 0, 1, 3);
    rows->addWidget(W(Vg::Label4), 0, 4);
    for (int i = 0; i < VentGateRows; ++i) {
        rows->addWidget(W(Vg::Row(Vg::txtName0, i)), i + 1, 0);
        rows->addWidget(W(Vg::Row(Vg::txtContr0, i)), i + 1, 1, Qt::AlignHCenter);
        rows->addWidget(W(Vg::Row(Vg::txtCard0, i)), i + 1, 2, Qt::AlignHCenter);
        rows->addWidget(W(Vg::Row(Vg::txtCan0, i)), i + 1, 3, Qt::AlignHCenter);
        rows->addWidget(W(Vg::Row(Vg::chkNorm0, i)), i + 1, 4);
        // Only rows 0 to 3 have a state label, labStat0 + i on grid row i + 1; a later row leaves
        // column 5 empty.
        if (i < 4) {
            auto* state = static_cast<QLabel*>(W(Vg::labStat0 + i));
            state->setMinimumWidth(50);
            state->setAlignment(Qt::AlignCenter);
            rows->addWidget(state, i + 1, 5);
        }
        W(Vg::Row(Vg::txtName0, i))->setFixedWidth(RowNameWidth);
        for (int first : { Vg::txtContr0, Vg::txtCard0, Vg::txtCan0 })
            W(Vg::Row(first, i))->setFixedWidth(AddressBoxWidth);
    }
    // The flap's influencing channel: a row like the others, framed; the
    // rows are spaced apart so the frame fits between them.
    const int influence = VentGateRows + 1;
    rows->addWidget(W(Vg::txtLogCan), influence, 0);
    rows->addWidget(W(Vg::txtLogContr), influence, 1, Qt::AlignHCenter);
    rows->addWidget(W(Vg::txtLogCard), influence, 2, Qt::AlignHCenter);
    rows->addWidget(W(Vg::txtLogChann), influence, 3, Qt::AlignHCenter);
    W(Vg::txtLogCan)->setFixedWidth(RowNameWidth);
    for (int c : { Vg::txtLogContr, Vg::txtLogCard, Vg::txtLogChann })
        W(c)->setFixedWidth(AddressBoxWidth);
    // The gap is 2 * 3 + 2 = 8 pixels; the frame reaches 3 of them beyond its row, which leaves 5
    // before the next boxes.
    rows->setVerticalSpacing(2 * FrameMargin + 2);
    // Shape1 is in no layout, so this object alone positions it. The frame owns the object, so no
    // pointer to it is kept.
    new FrameAround(W(Vg::Shape1), W(Vg::txtLogCan), W(Vg::txtLogChann));
    rows->setColumnStretch(6, 1);
    // Each entry is a label, a text box and a spin box; -1 marks a field without a spin box.
    const std::array<std::array<int, 3>, 5> fields { { { Vg::labBinDigit, Vg::txtBinDigit, Vg::UpDownNumDigit },
        { Vg::labNumPos, Vg::txtNumPos, Vg::UpDownNumPos }, { Vg::labAddrCP06, Vg::txtAddrCP06, -1 },
        { Vg::labNumPosCP06, Vg::txtNumPosCP06, -1 }, { Vg::labViaPos, Vg::txtViaPos, -1 } } };
    int r = VentGateRows + 2;
    for (const auto& field : fields) {
        rows->addWidget(W(field[0]), r, 0);
        rows->addWidget(W(field[1]), r, 1);
        if (field[2] >= 0)
            rows->addWidget(W(field[2]), r, 2);
        ++r;
    }
    rows->setRowStretch(r, 1);

    auto* checks = new QVBoxLayout;
    // Listed by hand because the screen order differs from the id order: chkBegGate stands before
    // chkArmGate. Qt layouts give hidden widgets no room, so the column closes up around them.
    for (int c : { Vg::chkHiLev, Vg::chkNoSwOff, Vg::chkSHLAGEL, Vg::chkRepresentative, Vg::chkElectro, Vg::chkCP06,
             Vg::chkLogic, Vg::chkRepair, Vg::chkNoClosed, Vg::chkArmContr, Vg::chkRev, Vg::chkBegGate, Vg::chkArmGate,
             Vg::chkOffRoute, Vg::chkSys })
        checks->addWidget(W(c));
    auto* system = new QHBoxLayout;
    system->addWidget(W(Vg::labSys));
    system->addWidget(W(Vg::txtSys));
    checks->addLayout(system);
    for (int c : { Vg::optLeft, Vg::optRight, Vg::optBegin, Vg::optEnd, Vg::optInter })
        checks->addWidget(W(c));
    checks->addStretch();

    auto* body = new QHBoxLayout;
    body->addLayout(rows);
    body->addLayout(checks);

    auto* buttons = new QHBoxLayout;
    for (int c : { Vg::cmdSave, Vg::cmdCancel, Vg::cmdSensor, Vg::cmdMnemo, Vg::cmdBell })
        buttons->addWidget(W(c));

    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(body);
    all->addLayout(buttons);

    connect(As<QPushButton>(Vg::cmdSave), &QPushButton::clicked, this, [this] {
        if (logic_.cmdSave_Click())
            close();
    });
    connect(As<QPushButton>(Vg::cmdCancel), &QPushButton::clicked, this, &QWidget::close);
    connect(As<QPushButton>(Vg::cmdSensor), &QPushButton::clicked, this, [this] {
        if (logic_.showSensor)
            logic_.showSensor(logic_.Index());
    });
    connect(As<QPushButton>(Vg::cmdMnemo), &QPushButton::clicked, this, [this] {
        if (logic_.showMnemo)
            logic_.showMnemo(logic_.Index());
    });
}

// The widgets follow the controls; nothing raised here reaches the logic.
void prop_VentGate::Mirror()
{
    // Rewrites every widget on each change instead of tracking what changed. Shape1, a plain
    // QFrame, matches none of the casts and takes only visibility and the enabled state.
    for (int c = 0; c < Vg::Count; ++c) {
        QWidget* w = widgets_[size_t(c)];
        if (w == nullptr)
            continue;
        const VentGateControl& v = logic_[c];
        const QSignalBlocker block(w);
        w->setVisible(v.Visible);
        w->setEnabled(v.Enabled);
        // The limit is set before the text, or the old limit would cut the new text. With
        // MaxLength 5 and a text of 8 characters it becomes 8; a MaxLength of 0 gives 32767,
        // QLineEdit's own default.
        if (auto* box = qobject_cast<QLineEdit*>(w)) {
            // The limit holds for typing only: a longer text the dialog sets
            // itself is shown whole.
            box->setMaxLength(v.MaxLength > 0 ? std::max(v.MaxLength, int(v.Text.size())) : 32767);
            // Equal text is left alone because setText moves the cursor to the end, which would
            // disturb typing in the middle of the box.
            if (box->text() != v.Text)
                box->setText(v.Text);
            PaintVbColour(box, v.BackColor, QPalette::Base);
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            check->setText(v.Caption);
            check->setChecked(v.Value == 1);
        } else if (auto* option = qobject_cast<QRadioButton*>(w)) {
            option->setText(v.Caption);
            option->setChecked(v.Value == 1);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            button->setText(v.Caption);
        } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            // Range first, since setValue clamps to the current range: under QSpinBox's default
            // top of 99, a value of 120 would become 99 even with Max at 150.
            spin->setRange(0, v.Max);
            spin->setValue(v.Value);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            combo->setCurrentIndex(v.Value);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            label->setText(v.Caption);
            PaintVbColour(label, v.BackColor, QPalette::Window);
        }
    }
    // The timer control's Enabled flag drives the real timer. A running timer is not started
    // again, as that would restart its interval and frequent changes could keep putting off the
    // tick.
    const bool running = logic_[Vg::timStat].Enabled;
    if (running && !timStat_.isActive())
        timStat_.start();
    else if (!running)
        timStat_.stop();
}

bool prop_VentGate::Form_Load(int index)
{
    if (!logic_.Form_Load(index))
        return false;
    // Above the other windows; where it opens is left to the main window's
    // rule for its dialogs, clear of the toolbars.
    onTop_.SetOnTop(this, true);
    Mirror();
    return true;
}

// 27 is the character code of Esc, and the logic decides whether it may close the window. A plain
// QWidget window, unlike a QDialog, does not close on Esc by itself.
void prop_VentGate::keyPressEvent(QKeyEvent* event)
{
    // Esc, here or passed up from an address box, closes without saving.
    if (event->key() == Qt::Key_Escape && logic_.KeyPress(27)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Runs for close(), not for a direct delete. The timer stops at once because the object lives on
// until its deferred deletion, and no tick should reach the logic meanwhile.
void prop_VentGate::closeEvent(QCloseEvent* event)
{
    timStat_.stop();
    if (unloaded)
        unloaded();
    QWidget::closeEvent(event);
}

// --- the owner ---------------------------------------------------------------

VentGateWindows::VentGateWindows(PlantContext& plant, WindowRegistry& windows, QWidget* owner)
    : QObject(owner)
    , owner_(owner)
    , plant_(plant)
    , windows_(windows)
{
}

// A direct delete skips closeEvent and with it the unloaded callback, so the mimic view is listed
// too. The windows' callbacks hold `this`, so the windows must not outlive this object.
VentGateWindows::~VentGateWindows()
{
    for (QWidget* w : std::initializer_list<QWidget*> { plain_, modbus_, mnemo_ })
        delete w;
}

void VentGateWindows::Register()
{
    windows_.Register(MenuWindow::prop_VentGate, [this](const MenuRequest& request) {
        Show(VentGateVariant::Channels, request.Element);
        return true;
    });
    windows_.Register(MenuWindow::prop_VentGateModb, [this](const MenuRequest& request) {
        Show(VentGateVariant::Modbus, request.Element);
        return true;
    });
}

prop_VentGate* VentGateWindows::Show(VentGateVariant variant, int index)
{
    QPointer<prop_VentGate>& slot = variant == VentGateVariant::Modbus ? modbus_ : plain_;
    // Every opening loads the window anew; without an item the open one goes.
    return ReloadWindow(slot, [&]() -> prop_VentGate* { return Load(variant, index); });
}

// The index is checked before anything is built, and a window whose Form_Load refuses the item is
// deleted on the spot, so the caller gets either a loaded window or nullptr.
prop_VentGate* VentGateWindows::Load(VentGateVariant variant, int index)
{
    if (index == 0 || !IsEquipIndex(plant_.tables, index))
        return nullptr;
    auto* window = new prop_VentGate(plant_, variant, owner_);
    if (!window->Form_Load(index)) {
        delete window;
        return nullptr;
    }
    window->Logic().showSensor = [this](int element) { windows_.Show({ MenuWindow::prop_Sensor, element }); };
    window->Logic().showMnemo = [this](int element) {
        if (!makeMnemo)
            return;
        // Both variants share one view: opening it from either dialog replaces the other's, and
        // closing either dialog closes it. makeMnemo may return nullptr, which leaves no view.
        delete mnemo_.data();
        mnemo_ = makeMnemo(element);
        if (mnemo_) {
            mnemo_->show();
            mnemo_->raise();
        }
    };
    window->unloaded = [this] {
        if (mnemo_)
            mnemo_->close();
    };
    return window;
}

// A closed window stays in its slot, hidden, until its deferred deletion, so a pointer that is not
// null does not yet mean an open dialog.
prop_VentGate* VentGateWindows::Open(VentGateVariant variant) const
{
    prop_VentGate* w = variant == VentGateVariant::Modbus ? modbus_.data() : plain_.data();
    return w != nullptr && w->isVisible() ? w : nullptr;
}

void VentGateWindows::InstallGateProperties(frmGateForm& panel)
{
    panel.ShowGateProperties = [this](GatePropertyDialog dialog, int index) {
        windows_.Show({ GatePropertyWindow(dialog), index });
    };
}

// The mimic view is not listed because closing a dialog closes it through unloaded.
void VentGateWindows::CloseAll()
{
    for (QWidget* w : std::initializer_list<QWidget*> { plain_, modbus_ })
        if (w)
            w->close();
}

}  // namespace granary
