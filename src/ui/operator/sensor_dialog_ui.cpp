/*
 * Shows and edits the sensors of one equipment element while their state is being polled. The
 * rules sit in logic_: most handlers pass the click or the typed text to it, and Mirror then
 * copies its view back to the widgets. The constructor builds the controls, opens the logic,
 * mirrors once and then starts three timers: a repeating status tick, a single delayed start and a
 * fast redraw of the two time boxes. Those boxes take their contents from the exchange object,
 * which is the plant's if it has one and the dialog's own otherwise. Closing stops the timers
 * before the logic is unloaded.
 */
#include "ui/operator/sensor_dialog_ui.h"

#include "controls/input_widgets.h"
#include "controls/up_down.h"
#include "controls/window_helpers.h"
#include "engine/processors/repair_markers.h"
#include "plant/plant_context.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace granary {

namespace {

// Both are in milliseconds. The one-shot start at 250 comes well before the first status tick at
// 2000.
constexpr int TickMs = 2000;
constexpr int StartMs = 250;
// The controller's answers fill the two time boxes between ticks; they show
// this soon after.
constexpr int AnswerBoxesMs = 200;

void Show(QWidget* w, const SensorControl& c)
{
    w->setVisible(c.Visible);
    w->setEnabled(c.Enabled);
}

// With text false the caption given in Build stays, and just visibility, enabled state and colour
// follow the view.
void ShowLabel(QLabel* label, const SensorControl& c, bool text = true)
{
    Show(label, c);
    if (text)
        label->setText(c.Text);
    PaintVbColour(label, c.BackColor, QPalette::Window);
}

// The text is set only when it differs, so a box being typed in keeps its cursor.
void ShowEdit(QLineEdit* edit, const SensorControl& c)
{
    Show(edit, c);
    if (edit->text() != c.Text)
        edit->setText(c.Text);
}

// Two sources meet here: the view decides whether the box is visible, the exchange state gives its
// text, enabled state and colour. A colour of 0 is passed on as -1, any other unchanged.
void ShowExchangeBox(QLineEdit* edit, const SensorControl& shown, const TextBoxState& box)
{
    edit->setVisible(shown.Visible);
    edit->setEnabled(box.Enabled);
    if (edit->text() != box.Text)
        edit->setText(box.Text);
    PaintVbColour(edit, box.BackColor == 0 ? -1 : box.BackColor, QPalette::Base);
}

void ShowCheck(QCheckBox* check, const SensorControl& c)
{
    Show(check, c);
    // setChecked does not emit clicked, the signal the handlers listen to, so showing a state
    // never comes back as an operator's click.
    check->setChecked(c.Checked);
}

QLabel* Label(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

// `maxLength` limits what the operator types; a value the dialog shows may be
// longer (a 16-bit pattern in decimal, a controller's time), so the limit is
// a validator, which text set by the dialog passes untouched.
QLineEdit* Edit(int maxLength, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    // Zero means no limit. With maxLength 3 the pattern is .{0,3}, which must match the whole
    // text, so 255 can be typed and a fourth character is refused.
    if (maxLength > 0)
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{0,%1}").arg(maxLength)), edit));
    return edit;
}

}  // namespace

// LinkSensorExchange returning null means the plant has no exchange to share, and the dialog then
// makes its own. ownExchange_ has to be initialised before logic_, which is handed the object it
// points to, so the members must keep that order of declaration.
prop_Sensor::prop_Sensor(PlantContext& plant, int element, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , ownExchange_(LinkSensorExchange(plant) ? nullptr : std::make_unique<SensorDialogExchange>())
    , logic_(plant, LinkSensorExchange(plant) ? *LinkSensorExchange(plant) : *ownExchange_, element)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("prop_Sensor"));
    // Set before Open, so the hook is in place for whatever the logic does from then on. It
    // captures plant by reference, so the plant must outlive the dialog.
    logic_.ShowRepairMarker = [&plant](int equip) { return granary::ShowRepairMarker(plant, equip); };
    // Mirror writes to nearly every control and reads the opened view, hence the order Build,
    // Open, Mirror.
    Build();
    logic_.Open();
    Mirror();
    // The first slot's button leads the tab order and takes the focus.
    option1_[0]->setFocus();
    timSensStat_->start(TickMs);
    timStart_->start(StartMs);
    answerBoxes_->start(AnswerBoxesMs);
}

prop_Sensor::~prop_Sensor() = default;

void prop_Sensor::Build()
{
    auto* grid = new QGridLayout(this);
    slots_ = new QButtonGroup(this);
    for (int i = 0; i < SensorSlots; ++i) {
        option1_[size_t(i)] = new QRadioButton(QStringLiteral("датчик %1").arg(i + 1), this);
        // The button id is the slot number counted from 0, so the button captioned 1 reports slot
        // 0 to the logic.
        slots_->addButton(option1_[size_t(i)], i);
        grid->addWidget(option1_[size_t(i)], i, 0);
    }
    connect(slots_, &QButtonGroup::idClicked, this, [this](int slot) {
        logic_.Option1_Click(slot);
        Mirror();
    });

    // The slot buttons fill column 0; the form beside them counts its own rows from 0 again, and
    // ++r starts a new one.
    int r = 0;
    grid->addWidget(Label(QStringLiteral("ТИП ДАТЧИКА"), this), r, 1);
    cmbType_ = new QComboBox(this);
    cmbType_->addItems(SensorKindTexts());
    grid->addWidget(cmbType_, r, 2, 1, 3);
    // The activated signal comes from the operator's choice alone, so setting the index in Mirror
    // does not call this handler.
    connect(cmbType_, &QComboBox::activated, this, [this](int kind) {
        logic_.cmbType_Click(kind);
        Mirror();
    });
    grid->addWidget(Label(QStringLiteral("ТИП КАНАЛА"), this), ++r, 1);
    combDataSource_ = new QComboBox(this);
    combDataSource_->addItems(SensorSourceTexts());
    grid->addWidget(combDataSource_, r, 2, 1, 3);
    grid->addWidget(Label(QStringLiteral("НАИМЕНОВАНИЕ ДАТЧИКА"), this), ++r, 1);
    txtName_ = Edit(0, this);
    grid->addWidget(txtName_, r, 2, 1, 3);
    labIndex_ = Label(QString(), this);
    grid->addWidget(labIndex_, r, 5);
    lblNumSens_ = Label(QString(), this);
    grid->addWidget(lblNumSens_, ++r, 1, 1, 3);

    ++r;
    lblContr_ = Label(QStringLiteral("контроллер"), this);
    lblCard_ = Label(QStringLiteral("плата"), this);
    lblCan_ = Label(QStringLiteral("канал"), this);
    grid->addWidget(lblContr_, r, 2);
    grid->addWidget(lblCard_, r, 3);
    grid->addWidget(lblCan_, r, 4);
    labCapStat_ = Label(QStringLiteral("состояние"), this);
    grid->addWidget(labCapStat_, r, 5);
    for (int row = 0; row < 3; ++row) {
        ++r;
        lbNum_[size_t(row)] = Label(QStringLiteral(" %1").arg(row + 1), this);
        txtContr_[size_t(row)] = Edit(3, this);
        txtCard_[size_t(row)] = Edit(3, this);
        txtCan_[size_t(row)] = Edit(4, this);
        labStat_[size_t(row)] = Label(QString(), this);
        labStat_[size_t(row)]->setFrameShape(QFrame::Box);
        label4_[size_t(row)] = Label(QStringLiteral("0"), this);
        grid->addWidget(lbNum_[size_t(row)], r, 1);
        grid->addWidget(txtContr_[size_t(row)], r, 2);
        grid->addWidget(txtCard_[size_t(row)], r, 3);
        grid->addWidget(txtCan_[size_t(row)], r, 4);
        grid->addWidget(labStat_[size_t(row)], r, 5);
        grid->addWidget(label4_[size_t(row)], r, 6);
        Connect(txtContr_[size_t(row)], SensorBox::Contr, row);
        Connect(txtCard_[size_t(row)], SensorBox::Card, row);
        Connect(txtCan_[size_t(row)], SensorBox::Can, row);
    }
    labTimer_ = Label(QString(), this);
    // r still holds the last of the three address rows, which is 7: the rows above them take 0 to
    // 4 and the loop 5 to 7. The timer label therefore stands beside the third address.
    grid->addWidget(labTimer_, r, 7);

    txtNumStat_ = Edit(0, this);
    txtNumStat_->setReadOnly(true);
    upDown1_ = new UpDown(this);
    grid->addWidget(txtNumStat_, ++r, 2);
    grid->addWidget(upDown1_, r, 3);
    // The Mirror below sets the value with SetValueQuietly, so that it does not start another
    // change from within this one.
    connect(upDown1_, &UpDown::Change, this, [this] {
        logic_.UpDown1_Change(upDown1_->Value());
        Mirror();
    });

    label3_ = Label(QStringLiteral("сообщение при сработке"), this);
    txtSend_ = Edit(0, this);
    grid->addWidget(label3_, ++r, 1);
    grid->addWidget(txtSend_, r, 2, 1, 3);
    label5_ = Label(QStringLiteral("задержка при сработке,с"), this);
    txtDelay_ = Edit(0, this);
    grid->addWidget(label5_, ++r, 1);
    grid->addWidget(txtDelay_, r, 2);
    labBegDelay_ = Label(QStringLiteral("задержка сработки при пуске,с"), this);
    txtBegDelay_ = Edit(0, this);
    grid->addWidget(labBegDelay_, ++r, 1);
    grid->addWidget(txtBegDelay_, r, 2);
    Connect(txtName_, SensorBox::Name, 0);
    Connect(txtSend_, SensorBox::Send, 0);
    Connect(txtDelay_, SensorBox::Delay, 0);
    Connect(txtBegDelay_, SensorBox::BegDelay, 0);

    labFlPer_ = Label(QStringLiteral("текущий период,мс"), this);
    txtFlPeriod_ = Edit(0, this);
    txtFlPeriod_->setReadOnly(true);
    labBigPeriod_ = Label(QStringLiteral(" > нормы"), this);
    grid->addWidget(labFlPer_, ++r, 1);
    grid->addWidget(txtFlPeriod_, r, 2);
    grid->addWidget(labBigPeriod_, r, 3);
    labChatter_ = Label(QStringLiteral("обработка антидребезга,мс"), this);
    txtChatter_ = Edit(4, this);
    grid->addWidget(labChatter_, ++r, 1);
    grid->addWidget(txtChatter_, r, 2);
    labNooper_ = Label(QStringLiteral("максимальный период,мс "), this);
    txtNooperation_ = Edit(8, this);
    grid->addWidget(labNooper_, ++r, 1);
    grid->addWidget(txtNooperation_, r, 2);
    // These two edits go to the logic without a Mirror; the answer timer redraws both boxes from
    // the exchange shortly afterwards.
    connect(txtChatter_, &QLineEdit::textEdited, this, [this](const QString& t) { logic_.SetChatterText(t); });
    connect(txtNooperation_, &QLineEdit::textEdited, this, [this](const QString& t) { logic_.SetNoOperationText(t); });

    // r is captured by reference, so each call takes the next grid row; the order of the calls
    // below is the order on screen.
    const auto check = [this, grid, &r](const QString& caption, SensorCheck box) {
        auto* c = new QCheckBox(caption, this);
        grid->addWidget(c, ++r, 1, 1, 4);
        Connect(c, box);
        return c;
    };
    chkOff_ = check(QStringLiteral("выключать устройство?"), SensorCheck::Off);
    chkBell_ = check(QStringLiteral("звонок при сработке?"), SensorCheck::Bell);
    chkSend_ = check(QStringLiteral("сообщ при сработке?"), SensorCheck::Send);
    chkNorma_ = check(QStringLiteral("норма=0"), SensorCheck::Norma);
    chkLatency_ = check(QStringLiteral("игнорировать сраб. при включ.?"), SensorCheck::Latency);
    chkBeginStop_ = check(QStringLiteral("закрывать начальную задвижку?"), SensorCheck::BeginStop);
    chkRepair_ = check(QStringLiteral("РЕМОНТ"), SensorCheck::Repair);

    cmdSave_ = new QPushButton(QStringLiteral("ЗАПИСАТЬ"), this);
    grid->addWidget(cmdSave_, ++r, 1, 1, 4);
    labSend_ = Label(QString(), this);
    grid->addWidget(labSend_, ++r, 1, 1, 6);
    cmdDebug_Put_ = new QPushButton(SensorTripCaption, this);
    cmdDebug1_ = new QPushButton(QStringLiteral("подтвердить норму"), this);
    grid->addWidget(cmdDebug_Put_, ++r, 1, 1, 2);
    grid->addWidget(cmdDebug1_, r, 3, 1, 2);
    connect(cmdSave_, &QPushButton::clicked, this, [this] {
        logic_.cmdSave_Click();
        Mirror();
    });
    OnLeftClick(labSend_, [this] {
        logic_.labSend_Click();
        Mirror();
    });
    connect(cmdDebug_Put_, &QPushButton::clicked, this, [this] {
        logic_.cmdDebug_Put_Click();
        Mirror();
    });
    connect(cmdDebug1_, &QPushButton::clicked, this, [this] {
        logic_.cmdDebug1_Click();
        Mirror();
    });

    timSensStat_ = new QTimer(this);
    timStart_ = new QTimer(this);
    timStart_->setSingleShot(true);
    connect(timSensStat_, &QTimer::timeout, this, [this] {
        logic_.timSensStat_Timer();
        Mirror();
    });
    // No Mirror follows. What this changes in the time boxes appears with the answer timer, the
    // rest of the view with the next Mirror, at the latest on the status tick.
    connect(timStart_, &QTimer::timeout, this, [this] { logic_.timStart_Timer(); });
    answerBoxes_ = new QTimer(this);
    connect(answerBoxes_, &QTimer::timeout, this, [this] {
        const SensorDialogView& v = logic_.View();
        ShowExchangeBox(txtChatter_, v.txtChatter, logic_.Exchange().txtChatter);
        ShowExchangeBox(txtNooperation_, v.txtNooperation, logic_.Exchange().txtNooperation);
    });

    // The dialog sees the keys before its controls.
    installEventFilter(this);
    // findChildren sees just the widgets that exist now, so this loop must stay at the end of
    // Build; a control added after it would not get the filter.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void prop_Sensor::Connect(QLineEdit* edit, SensorBox box, int row)
{
    // textEdited reports typing but not setText. With textChanged, the Mirror below would call
    // this handler again for each box it rewrites.
    connect(edit, &QLineEdit::textEdited, this, [this, box, row](const QString& text) {
        logic_.SetText(box, row, text);
        Mirror();
    });
}

void prop_Sensor::Connect(QCheckBox* check, SensorCheck box)
{
    connect(check, &QCheckBox::clicked, this, [this, box](bool checked) {
        logic_.SetChecked(box, checked);
        Mirror();
        // Brings the dialog back to the front after the repair tick has been handled.
        if (box == SensorCheck::Repair)
            activateWindow();
    });
}

void prop_Sensor::Mirror()
{
    const SensorDialogView& v = logic_.View();
    const SensorDialogExchange& x = logic_.Exchange();
    // setCurrentIndex emits signals when the index changes; the two blockers keep them silent
    // until Mirror returns.
    const QSignalBlocker blockType(cmbType_);
    const QSignalBlocker blockSource(combDataSource_);
    setWindowTitle(v.Caption);
    // A button fills its background from the button role; the window role
    // would only tint the ring of its indicator.
    for (int i = 0; i < SensorSlots; ++i)
        PaintVbColour(option1_[size_t(i)], v.SlotColor[size_t(i)], option1_[size_t(i)]->backgroundRole());
    // An id without a button gives null, and the selection then stays as it was.
    if (QAbstractButton* b = slots_->button(v.SlotSelected))
        b->setChecked(true);
    cmbType_->setCurrentIndex(v.KindIndex);
    combDataSource_->setCurrentIndex(v.SourceIndex);
    ShowEdit(txtName_, v.txtName);
    ShowLabel(labIndex_, v.labIndex);
    ShowLabel(lblNumSens_, v.lblNumSens);
    ShowLabel(lblContr_, v.lblContr);
    ShowLabel(lblCard_, v.lblCard);
    ShowLabel(lblCan_, v.lblCan);
    for (size_t row = 0; row < 3; ++row) {
        ShowLabel(lbNum_[row], v.lbNum[row], false);
        ShowEdit(txtContr_[row], v.txtContr[row]);
        ShowEdit(txtCard_[row], v.txtCard[row]);
        ShowEdit(txtCan_[row], v.txtCan[row]);
        // An empty text keeps what the label already shows, which is the 0 from Build until the
        // view first supplies something.
        ShowLabel(label4_[row], v.Label4[row], !v.Label4[row].Text.isEmpty());
        ShowLabel(labStat_[row], v.labStat[row]);
    }
    ShowLabel(label3_, v.Label3, false);
    ShowEdit(txtSend_, v.txtSend);
    ShowLabel(label5_, v.Label5, false);
    ShowEdit(txtDelay_, v.txtDelay);
    ShowLabel(labBegDelay_, v.labBegDelay, false);
    ShowEdit(txtBegDelay_, v.txtBegDelay);
    ShowEdit(txtNumStat_, v.txtNumStat);
    // The view has no entry for the spinner, so it appears and disappears with the box it belongs
    // to. The range is set before the value, which then meets the new limits.
    upDown1_->setVisible(v.txtNumStat.Visible);
    upDown1_->SetRange(0, v.StateMax);
    upDown1_->SetValueQuietly(v.StateValue);
    ShowLabel(labCapStat_, v.labCapStat, false);
    ShowLabel(labTimer_, v.labTimer);
    ShowLabel(labFlPer_, v.labFlPer, false);
    ShowEdit(txtFlPeriod_, v.txtFlPeriod);
    ShowLabel(labBigPeriod_, v.labBigPeriod, false);
    ShowLabel(labChatter_, v.labChatter, false);
    ShowLabel(labNooper_, v.labNooper, false);
    ShowExchangeBox(txtChatter_, v.txtChatter, x.txtChatter);
    ShowExchangeBox(txtNooperation_, v.txtNooperation, x.txtNooperation);
    ShowCheck(chkOff_, v.chkOff);
    ShowCheck(chkBell_, v.chkBell);
    ShowCheck(chkSend_, v.chkSend);
    ShowCheck(chkNorma_, v.chkNorma);
    ShowCheck(chkLatency_, v.chkLatency);
    ShowCheck(chkBeginStop_, v.chkBeginStop);
    ShowCheck(chkRepair_, v.chkRepair);
    Show(cmdSave_, v.cmdSave);
    // An empty text in the view means the button keeps its present caption, as it does for the
    // trip button below.
    if (!v.cmdSave.Text.isEmpty())
        cmdSave_->setText(v.cmdSave.Text);
    ShowLabel(labSend_, v.labSend);
    Show(cmdDebug_Put_, v.cmdDebug_Put);
    if (!v.cmdDebug_Put.Text.isEmpty())
        cmdDebug_Put_->setText(v.cmdDebug_Put.Text);
    Show(cmdDebug1_, v.cmdDebug1);
}

bool prop_Sensor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+D is reported to the logic from whichever control has the focus. The event is then
        // passed on, so that control receives the key as well.
        if (key->key() == Qt::Key_D && (key->modifiers() & Qt::ControlModifier)) {
            logic_.Form_KeyDown(key->key(), true);
            Mirror();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void prop_Sensor::changeEvent(QEvent* event)
{
    // ActivationChange arrives both on gaining and on losing activation; the second test lets just
    // the loss through.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        logic_.Form_Deactivate();
    QWidget::changeEvent(event);
}

void prop_Sensor::closeEvent(QCloseEvent* event)
{
    // The timers stop first, so that no tick reaches the logic after Form_Unload; the window
    // itself is deleted later, through WA_DeleteOnClose.
    timSensStat_->stop();
    timStart_->stop();
    answerBoxes_->stop();
    logic_.Form_Unload();
    QWidget::closeEvent(event);
}

}  // namespace granary
