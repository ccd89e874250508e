/*
 * Shows the settings dialog of one machine in two variants, by channels or by registers, and
 * manages the dialogs that are open. A control's signal passes the input to logic_, and Mirror
 * then copies the logic's whole view back to the widgets, so the rules about what is visible,
 * enabled or checked stay in the logic. A timer repeats this for the live status. MachineDialogs
 * keeps one slot for each variant, opens the sensor and mimic-panel windows on a dialog's request
 * and closes them when a dialog goes. A channels dialog may hand its item over to the registers
 * variant on activation.
 */
#include "ui/operator/machine_dialog_ui.h"

#include "controls/input_widgets.h"
#include "controls/up_down.h"
#include "controls/window_helpers.h"
#include "model/equip_index.h"
#include "plant/plant_context.h"
#include "startup/settings_password.h"
#include "ui/operator/sensor_dialog_ui.h"
#include "ui/operator/settings_password_window.h"
#include "ui/operator/window_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace granary {

namespace {

// Interval between two status updates, each followed by a full Mirror.
constexpr int StatusTickMs = 750;

// The part common to the controls of the view. The tooltip is touched only when it differs, as
// this runs again on each tick.
void Show(QWidget* w, const MachineControl& c)
{
    w->setVisible(c.Visible);
    w->setEnabled(c.Enabled);
    if (w->toolTip() != c.ToolTip)
        w->setToolTip(c.ToolTip);
}

// Unlike the edit boxes, a label is painted on its Window colour role, since Base is the
// background of input fields.
void ShowLabel(QLabel* label, const MachineControl& c)
{
    Show(label, c);
    label->setText(c.Text);
    PaintVbColour(label, c.BackColor, QPalette::Window);
}

// The text is set only when it differs, so a box being typed in keeps its cursor.
void ShowEdit(QLineEdit* edit, const MachineControl& c)
{
    Show(edit, c);
    if (edit->text() != c.Text)
        edit->setText(c.Text);
    PaintVbColour(edit, c.BackColor, QPalette::Base);
}

// setChecked does not emit clicked, the signal the handlers listen to, so mirroring a state does
// not come back to the logic as an operator's click.
void ShowButton(QAbstractButton* button, const MachineControl& c)
{
    Show(button, c);
    button->setText(c.Text);
    button->setChecked(c.Checked);
}

// The items are filled before the index is set, because clearing a combo box also drops its
// selection. setCurrentIndex does not emit activated, so the logic is not called back; an index of
// -1 leaves nothing chosen.
void ShowCombo(QComboBox* combo, const QStringList& items, int index, const MachineControl& c)
{
    Show(combo, c);
    if (combo->count() != items.size()) {
        combo->clear();
        combo->addItems(items);
    }
    combo->setCurrentIndex(index);
}

}  // namespace

// The order matters. Build creates the widgets that Mirror writes to, the timer must exist before
// Mirror adjusts it, and the password question is installed before Form_Load so that it is in
// place from the first call into the logic.
prop_BMP::prop_BMP(PlantContext& plant, MachineVariant variant, int element,
    std::function<SettingsPassword()> readPassword, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , plant_(plant)
    , readPassword_(std::move(readPassword))
    , logic_(plant, variant, element)
{
    setObjectName(variant == MachineVariant::Channels ? QStringLiteral("prop_BMP") : QStringLiteral("prop_BMP_Mdb"));
    // Closing deletes the dialog once control is back in the event loop, so the owner keeps it in
    // a QPointer and is told through unloaded.
    setAttribute(Qt::WA_DeleteOnClose);
    Build();
    // The status timer runs from the window's creation; the view mode may stop it.
    timStat_ = new QTimer(this);
    timStat_->setInterval(StatusTickMs);
    connect(timStat_, &QTimer::timeout, this, [this] {
        logic_.timStat_Timer();
        Mirror();
    });
    timStat_->start();
    logic_.askSettingsPassword = [this] { return AskSettingsPassword(); };
    logic_.Form_Load();
    // The caption is taken once, after loading; Mirror does not renew it.
    setWindowTitle(logic_.View().Caption);
    Mirror();
}

// Creates the widgets and connects them; their contents come from the first Mirror. The variable
// line is the current grid row, and the last widget of a row moves it on with line++, so a widget
// added to a row has to go before that one.
void prop_BMP::Build()
{
    const bool registers = logic_.Variant() == MachineVariant::Registers;
    auto* grid = new QGridLayout(this);
    int line = 0;
    const auto label = [this](const QString& text) { return new QLabel(text, this); };

    txtIndex_ = new QLineEdit(this);
    txtIndex_->setReadOnly(true);
    text4_ = new QLineEdit(this);
    text4_->setMaxLength(32);
    text5_ = new QLineEdit(this);
    text5_->setMaxLength(16);
    grid->addWidget(txtIndex_, line, 0);
    grid->addWidget(label(QStringLiteral("наименование оборудования")), line, 1);
    grid->addWidget(text4_, line, 2, 1, 3);
    grid->addWidget(label(QStringLiteral("надпись на изображении")), line, 5);
    grid->addWidget(text5_, line++, 6, 1, 2);

    labTypeEquip_ = label(QString());
    combo1_ = new QComboBox(this);
    text6_ = new QLineEdit(this);
    text7_ = new QLineEdit(this);
    text7_->setReadOnly(true);
    grid->addWidget(labTypeEquip_, line, 0, 1, 2);
    grid->addWidget(combo1_, line, 2, 1, 2);
    grid->addWidget(text6_, line, 4);
    grid->addWidget(label(QStringLiteral("тип оборудования")), line, 5);
    grid->addWidget(text7_, line++, 6, 1, 2);

    // The channel rows under their column captions.
    grid->addWidget(label(QStringLiteral("контроллер")), line, 2);
    labCard_ = label(registers ? QStringLiteral("регистр (hex)") : QStringLiteral("плата"));
    labChannel_ = label(registers ? QStringLiteral("маска (hex)") : QStringLiteral("канал"));
    labNorm_ = label(registers ? QStringLiteral("норма   =1") : QStringLiteral("норма=1"));
    grid->addWidget(labCard_, line, 3);
    grid->addWidget(labChannel_, line, 4);
    grid->addWidget(labNorm_, line, 5);
    grid->addWidget(label(QStringLiteral("звонок")), line, 6);
    grid->addWidget(label(QStringLiteral("выключать по аварии ")), line, 7);
    grid->addWidget(label(QStringLiteral("    выдача сообщений")), line++, 8);
    labUpr_ = label(QString());
    labContr_ = label(QString());
    labRevUpr_ = label(QString());
    labRevContr_ = label(QString());
    const std::array<QLabel*, 4> captions { labUpr_, labContr_, labRevUpr_, labRevContr_ };
    // One pass for each address row, in the order of captions: 0 is labUpr_, 1 labContr_, 2
    // labRevUpr_ and 3 labRevContr_. The logic and the view use the same row numbers.
    for (int r = 0; r < 4; ++r) {
        const size_t i = size_t(r);
        check2_[i] = new QCheckBox(this);
        text1_[i] = new QLineEdit(this);
        text2_[i] = new QLineEdit(this);
        text3_[i] = new QLineEdit(this);
        // The registers variant takes two characters in all four rows. The channels variant takes
        // three in rows 0 and 1 and two in rows 2 and 3.
        text1_[i]->setMaxLength(registers || r >= 2 ? 2 : 3);
        // Four characters hold a 16-bit value in hex, up to FFFF, as the captions of the registers
        // variant ask for; card and channel numbers get two.
        text2_[i]->setMaxLength(registers ? 4 : 2);
        text3_[i]->setMaxLength(registers ? 4 : 2);
        check1_[i] = new QCheckBox(this);
        check4_[i] = new QCheckBox(this);
        check3_[i] = new QCheckBox(this);
        check6_[i] = new QCheckBox(this);
        labStat_[i] = label(QString());
        labStat_[i]->setMinimumWidth(48);
        grid->addWidget(captions[i], line, 0);
        grid->addWidget(check2_[i], line, 1);
        grid->addWidget(text1_[i], line, 2);
        grid->addWidget(text2_[i], line, 3);
        grid->addWidget(text3_[i], line, 4);
        grid->addWidget(check1_[i], line, 5);
        grid->addWidget(check4_[i], line, 6);
        grid->addWidget(check3_[i], line, 7);
        grid->addWidget(check6_[i], line, 8);
        grid->addWidget(labStat_[i], line++, 9);
        // Makes a handler for one check box of this row. The row and the kind of box are captured
        // by value, because the handler runs long after the loop variables are gone.
        const auto row = [this, r](RowCheck box) {
            return [this, r, box](bool checked) {
                logic_.SetRowChecked(box, r, checked);
                Mirror();
            };
        };
        connect(check2_[i], &QCheckBox::clicked, this, row(RowCheck::Use));
        connect(check1_[i], &QCheckBox::clicked, this, row(RowCheck::NormalOne));
        connect(check3_[i], &QCheckBox::clicked, this, row(RowCheck::SwitchOff));
        connect(check4_[i], &QCheckBox::clicked, this, row(RowCheck::Bell));
        connect(check6_[i], &QCheckBox::clicked, this, row(RowCheck::Messages));
        // Passes typed text on without a Mirror: the box already shows what was typed, and other
        // controls that depend on it follow with the next repaint.
        const auto address = [this, r](AddressPart part) {
            return [this, r, part](const QString& text) { logic_.SetAddressText(r, part, text); };
        };
        connect(text1_[i], &QLineEdit::textEdited, this, address(AddressPart::Controller));
        connect(text2_[i], &QLineEdit::textEdited, this, address(AddressPart::Card));
        connect(text3_[i], &QLineEdit::textEdited, this, address(AddressPart::Channel));
    }
    comSt_ = new QPushButton(this);
    comSt_->setMaximumWidth(32);
    grid->addWidget(comSt_, line - 3, 10);
    connect(comSt_, &QPushButton::clicked, this, [this] { logic_.comSt_Click(); });
    // Labels have no clicked signal, so presses on these two are caught in eventFilter, which acts
    // on them in the registers variant.
    labUpr_->installEventFilter(this);
    labContr_->installEventFilter(this);

    // Options.
    for (size_t k = 0; k < checks_.size(); ++k) {
        checks_[k] = new QCheckBox(this);
        Connect(checks_[k], MachineCheck(k));
    }
    // The buttons start as children of the dialog and move to a group box when its layout takes
    // them. Radio buttons exclude each other among siblings, so the three boxes make three
    // independent choices; a button left outside them would belong to none.
    for (size_t k = 0; k < options_.size(); ++k)
        options_[k] = new QRadioButton(this);
    auto* frame1 = new QGroupBox(this);
    auto* frame1Layout = new QHBoxLayout(frame1);
    frame1Layout->addWidget(Option(MachineOption::Elev));
    frame1Layout->addWidget(Option(MachineOption::Mill));
    frame2_ = new QGroupBox(this);
    auto* frame2Layout = new QHBoxLayout(frame2_);
    frame2Layout->addWidget(Option(MachineOption::L));
    frame2Layout->addWidget(Option(MachineOption::H));
    auto* frame3 = new QGroupBox(this);
    auto* frame3Layout = new QHBoxLayout(frame3);
    for (MachineOption o : { MachineOption::NoTerm, MachineOption::BegTerm, MachineOption::EndTerm, MachineOption::Intermed })
        frame3Layout->addWidget(Option(o));
    // Connected in a separate loop by enumerator value, whichever group box the button went to.
    for (size_t k = 0; k < options_.size(); ++k)
        Connect(options_[k], MachineOption(k));

    txtNumBell_ = new QLineEdit(this);
    txtNumRoute_ = new QLineEdit(this);
    label9_ = label(QString());
    grid->addWidget(Check(MachineCheck::Bell), line, 0);
    grid->addWidget(txtNumBell_, line, 1);
    grid->addWidget(frame1, line, 2, 1, 2);
    grid->addWidget(Check(MachineCheck::General), line, 4);
    grid->addWidget(label9_, line, 5);
    grid->addWidget(txtNumRoute_, line++, 6);
    Connect(txtNumBell_, MachineBox::NumBell);
    Connect(txtNumRoute_, MachineBox::NumRoute);

    labTimeStop_ = label(QString());
    labTimeStart_ = label(QString());
    txtTimeOut_ = new QLineEdit(this);
    txtTimeOut_->setMaxLength(3);
    txtTimeStart_ = new QLineEdit(this);
    // A press on these boxes is a request to the logic first, which decides whether the box may be
    // edited; see eventFilter.
    for (QLineEdit* box : { txtTimeOut_, txtTimeStart_ })
        box->installEventFilter(this);
    grid->addWidget(labTimeStop_, line, 0, 1, 4);
    grid->addWidget(txtTimeOut_, line, 4);
    grid->addWidget(labTimeStart_, line, 5, 1, 2);
    grid->addWidget(txtTimeStart_, line++, 7);
    Connect(txtTimeOut_, MachineBox::TimeOut);
    Connect(txtTimeStart_, MachineBox::TimeStart);

    grid->addWidget(Check(MachineCheck::Repair), line, 0);
    grid->addWidget(Check(MachineCheck::Debl), line, 1, 1, 2);
    grid->addWidget(Check(MachineCheck::NoSwOff), line, 3, 1, 3);
    grid->addWidget(Check(MachineCheck::Reverce), line, 6);
    grid->addWidget(Check(MachineCheck::BegTransp), line, 7, 1, 2);
    grid->addWidget(Check(MachineCheck::ArmGate), line++, 9, 1, 2);

    label16_ = label(QString());
    txtNumWg_ = new QLineEdit(this);
    upDown1_ = new UpDown(this);
    labStroke_ = label(QString());
    txtNumStrokeContr_ = new QLineEdit(this);
    grid->addWidget(Check(MachineCheck::Wgt), line, 0);
    grid->addWidget(frame2_, line, 1, 1, 2);
    grid->addWidget(label16_, line, 3);
    grid->addWidget(txtNumWg_, line, 4);
    grid->addWidget(upDown1_, line, 5);
    grid->addWidget(labStroke_, line, 6);
    grid->addWidget(txtNumStrokeContr_, line++, 7);
    Connect(txtNumWg_, MachineBox::NumWg);
    // The logic works out what the new position means, and Mirror then shows the result in
    // txtNumWg_ and the other controls.
    connect(upDown1_, &UpDown::Change, this, [this] {
        logic_.UpDown1_Change(upDown1_->Value());
        Mirror();
    });

    grid->addWidget(Check(MachineCheck::Bunk), line, 0, 1, 2);
    grid->addWidget(Check(MachineCheck::Cult), line, 2, 1, 2);
    grid->addWidget(Check(MachineCheck::MassControl), line, 4, 1, 2);
    grid->addWidget(Check(MachineCheck::NameCult), line++, 6, 1, 2);

    cmbTerminal_ = new QComboBox(this);
    cmbSource_ = new QComboBox(this);
    grid->addWidget(frame3, line, 0, 1, 5);
    grid->addWidget(label(QStringLiteral("тип терминала")), line, 5);
    grid->addWidget(cmbTerminal_, line++, 6, 1, 2);
    // activated comes from the operator's choice alone, so setting the index in Mirror does not
    // end up here.
    connect(cmbSource_, &QComboBox::activated, this, [this](int index) {
        logic_.cmbSource_Click(index);
        Mirror();
    });
    connect(combo1_, &QComboBox::activated, this, [this](int index) {
        logic_.Combo1_Click(index);
        Mirror();
    });
    connect(text4_, &QLineEdit::textEdited, this, [this](const QString& text) { logic_.SetText(MachineBox::Name, text); });
    Connect(text5_, MachineBox::TechNum);

    txtLowLevNet_ = new QLineEdit(this);
    labTAG_ = label(QString());
    txtTAG_ = new QLineEdit(this);
    grid->addWidget(label(QStringLiteral("источник данных")), line, 0);
    grid->addWidget(cmbSource_, line, 1, 1, 2);
    grid->addWidget(label(QStringLiteral(" номер низкоуровневой подсети")), line, 3, 1, 2);
    grid->addWidget(txtLowLevNet_, line, 5);
    grid->addWidget(labTAG_, line, 6);
    grid->addWidget(txtTAG_, line++, 7);
    Connect(txtLowLevNet_, MachineBox::LowLevNet);
    Connect(txtTAG_, MachineBox::TAG);

    lblFile_ = label(QString());
    grid->addWidget(lblFile_, line++, 0, 1, 10);

    cmdSave_ = new QPushButton(this);
    cmdSensor_ = new QPushButton(this);
    cmdMnemo_ = new QPushButton(this);
    cmdCancel_ = new QPushButton(this);
    labTime_ = label(QString());
    grid->addWidget(cmdSave_, line, 0, 1, 2);
    grid->addWidget(cmdSensor_, line, 2, 1, 2);
    grid->addWidget(cmdMnemo_, line, 4, 1, 2);
    grid->addWidget(cmdCancel_, line, 6, 1, 2);
    grid->addWidget(labTime_, line, 8, 1, 2);
    // A true result closes the dialog. Otherwise it stays open with the input kept, and Mirror
    // shows whatever the logic has changed meanwhile.
    connect(cmdSave_, &QPushButton::clicked, this, [this] {
        if (logic_.cmdSave_Click())
            close();
        else
            Mirror();
    });
    // Closes without calling cmdSave_Click; Escape takes the same way out.
    connect(cmdCancel_, &QPushButton::clicked, this, &QWidget::close);
    // The logic chooses which sensor window suits the item. None means there is nothing to open,
    // and without an installed showSensor the button does nothing.
    connect(cmdSensor_, &QPushButton::clicked, this, [this] {
        const MenuWindow window = logic_.cmdSensor_Window();
        if (window != MenuWindow::None && showSensor)
            showSensor(window);
    });
    connect(cmdMnemo_, &QPushButton::clicked, this, [this] {
        if (showMnemo)
            showMnemo();
    });
}

// A check box may change what other controls show or allow, so the whole view is repainted after
// the logic has taken the new state.
void prop_BMP::Connect(QCheckBox* box, MachineCheck which)
{
    connect(box, &QCheckBox::clicked, this, [this, which](bool checked) {
        logic_.SetChecked(which, checked);
        Mirror();
    });
}

void prop_BMP::Connect(QRadioButton* option, MachineOption which)
{
    connect(option, &QRadioButton::clicked, this, [this, which] {
        logic_.ChooseOption(which);
        Mirror();
    });
}

// textEdited reports typing but not setText, so a text written by Mirror does not return to the
// logic. As with the address boxes, no repaint follows a keystroke.
void prop_BMP::Connect(QLineEdit* edit, MachineBox which)
{
    connect(edit, &QLineEdit::textEdited, this, [this, which](const QString& text) { logic_.SetText(which, text); });
}

QCheckBox* prop_BMP::Check(MachineCheck box) const
{
    return checks_[size_t(box)];
}

QRadioButton* prop_BMP::Option(MachineOption option) const
{
    return options_[size_t(option)];
}

// Runs the prompt modally, so the logic waits here for the answer. Any result other than 1,
// including a prompt closed without a password, counts as a refusal.
bool prop_BMP::AskSettingsPassword()
{
    frmInputPasswordNew prompt(readPassword_, plant_.dialogs, this);
    prompt.exec();
    return prompt.SettingsPasswordOk() == 1;
}

// Copies the view to the widgets in one direction. It is called after most inputs and on every
// tick, so it must stay cheap to repeat and must not set off the handlers connected in Build. A
// new control needs an entry here, or it keeps the state Build gave it.
void prop_BMP::Mirror()
{
    const MachineDialogView& v = logic_.View();
    ShowEdit(txtIndex_, v.txtIndex);
    ShowEdit(text4_, v.Text4);
    ShowEdit(text5_, v.Text5);
    ShowEdit(text6_, v.Text6);
    ShowEdit(text7_, v.Text7);
    ShowCombo(combo1_, v.TypeList, v.TypeIndex, v.Combo1);
    ShowLabel(labTypeEquip_, v.labTypeEquip);
    for (size_t r = 0; r < 4; ++r) {
        const MachineRow& row = v.rows[r];
        ShowButton(check2_[r], row.Check2);
        ShowEdit(text1_[r], row.Text1);
        ShowEdit(text2_[r], row.Text2);
        ShowEdit(text3_[r], row.Text3);
        ShowButton(check1_[r], row.Check1);
        ShowButton(check3_[r], row.Check3);
        ShowButton(check4_[r], row.Check4);
        ShowButton(check6_[r], row.Check6);
        ShowLabel(labStat_[r], row.labStat);
    }
    ShowLabel(labUpr_, v.labUpr);
    ShowLabel(labContr_, v.labContr);
    ShowLabel(labRevUpr_, v.labRevUpr);
    ShowLabel(labRevContr_, v.labRevContr);
    ShowEdit(txtNumBell_, v.txtNumBell);
    ShowEdit(txtNumRoute_, v.txtNumRoute);
    ShowLabel(label9_, v.Label9);
    ShowLabel(labTimeStop_, v.labTimeStop);
    ShowLabel(labTimeStart_, v.labTimeStart);
    // These two boxes also carry a read-only state, which ShowEdit does not handle.
    for (const auto& [edit, box] :
        { std::pair { txtTimeOut_, &v.txtTimeOut }, std::pair { txtTimeStart_, &v.txtTimeStart } }) {
        ShowEdit(edit, *box);
        edit->setReadOnly(box->ReadOnly);
    }
    // The order has to be that of MachineCheck, as entry k is written to checks_[k]. A new check
    // box needs its place in both; a swapped pair would show one option's state on the other's
    // box.
    const std::array<const MachineControl*, 13> checks { &v.chkBell, &v.chkGeneral, &v.chkRepair, &v.chkDebl,
        &v.chkNoSwOff, &v.chkReverce, &v.chkBegTransp, &v.chkArmGate, &v.chkWgt, &v.chkBunk, &v.chkCult,
        &v.chkMassControl, &v.chkNameCult };
    for (size_t k = 0; k < checks.size(); ++k)
        ShowButton(checks_[k], *checks[k]);
    // Ordered by MachineOption in the same way, which is why optL and optH come last although
    // their group box is built second.
    const std::array<const MachineControl*, 8> options { &v.optElev, &v.optMill, &v.optNoTerm, &v.optBegTerm,
        &v.optEndTerm, &v.optIntermed, &v.optL, &v.optH };
    for (size_t k = 0; k < options.size(); ++k) {
        // A group of option buttons shows none chosen only with exclusivity off.
        options_[k]->setAutoExclusive(false);
        ShowButton(options_[k], *options[k]);
        options_[k]->setAutoExclusive(true);
    }
    Show(frame2_, v.Frame2);
    ShowLabel(label16_, v.Label16);
    ShowEdit(txtNumWg_, v.txtNumWg);
    Show(upDown1_, v.UpDown1);
    upDown1_->SetRange(0, v.UpDownMax);
    upDown1_->SetValueQuietly(v.UpDownValue);
    ShowLabel(labStroke_, v.labStroke);
    ShowEdit(txtNumStrokeContr_, v.txtNumStrokeContr);
    ShowCombo(cmbTerminal_, v.TerminalList, v.TerminalIndex, v.cmbTerminal);
    ShowCombo(cmbSource_, v.SourceList, v.SourceIndex, v.cmbSource);
    ShowEdit(txtLowLevNet_, v.txtLowLevNet);
    ShowLabel(labTAG_, v.labTAG);
    ShowEdit(txtTAG_, v.txtTAG);
    ShowLabel(lblFile_, v.lblFile);
    for (const auto& [button, c] : { std::pair { cmdSave_, &v.cmdSave }, std::pair { cmdCancel_, &v.cmdCancel },
             std::pair { cmdSensor_, &v.cmdSensor }, std::pair { cmdMnemo_, &v.cmdMnemo },
             std::pair { comSt_, &v.comSt } }) {
        Show(button, *c);
        button->setText(c->Text);
    }
    ShowLabel(labTime_, v.labTime);
    // The timer is touched only when its state differs from the view's. Starting a running QTimer
    // begins its interval anew, and since Mirror runs after clicks too, frequent clicking would
    // keep putting the tick off.
    if (timStat_ && timStat_->isActive() != v.TimerEnabled) {
        if (v.TimerEnabled)
            timStat_->start();
        else
            timStat_->stop();
    }
}

// Runs on each window activation and once more directly from MachineDialogs::Show. When the logic
// answers true, the item belongs to the other variant: the owner opens that dialog and this one
// closes.
void prop_BMP::Form_Activate()
{
    if (handedOver_)
        return;
    if (logic_.Form_Activate()) {
        // Set before the callback, because opening the other dialog can cause a further activation
        // here, which would otherwise hand the item over twice.
        handedOver_ = true;
        if (handOver)
            handOver();
        close();
        return;
    }
    Mirror();
}

bool prop_BMP::event(QEvent* event)
{
    // The event is still passed to QWidget afterwards, even if Form_Activate has closed the
    // dialog, since its deletion waits for the event loop.
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(event);
}

// Handles presses on widgets that give no suitable signal. Returning true keeps the press from the
// widget, so a time box does not take the focus on its own.
bool prop_BMP::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == txtTimeOut_ || watched == txtTimeStart_) {
            auto* box = static_cast<QLineEdit*>(watched);
            if (box == txtTimeOut_)
                logic_.txtTimeOut_Click();
            else
                logic_.txtTimeStart_Click();
            Mirror();
            // Read after the click was processed, so it tells whether the logic has unlocked the
            // box.
            const MachineTimeBox& state = box == txtTimeOut_ ? logic_.View().txtTimeOut : logic_.View().txtTimeStart;
            // The caret shows in an unlocked box only.
            if (state.CaretShown)
                box->setFocus(Qt::MouseFocusReason);
            else
                box->clearFocus();
            return true;
        }
        // In the channels variant these labels are plain captions and the press goes on to the
        // default handling.
        if (logic_.Variant() == MachineVariant::Registers && (watched == labUpr_ || watched == labContr_)) {
            if (watched == labUpr_)
                logic_.labUpr_Click();
            else
                logic_.labContr_Click();
            Mirror();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void prop_BMP::keyPressEvent(QKeyEvent* event)
{
    // A plain QWidget, unlike a QDialog, does not close on Escape by itself.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The timer stops first because the dialog lives on until its deferred deletion, and a tick in
// between would still run the logic. The owner then frees the slot through unloaded.
void prop_BMP::closeEvent(QCloseEvent* event)
{
    timStat_->stop();
    if (unloaded)
        unloaded();
    QWidget::closeEvent(event);
}

// The owner

MachineDialogs::MachineDialogs(PlantContext& plant, std::function<SettingsPassword()> readPassword,
    std::function<QWidget*(int element)> makeMnemo)
    : plant_(plant)
    , readPassword_(std::move(readPassword))
    , makeMnemo_(std::move(makeMnemo))
{
}

// The windows are deleted directly and not closed, so closeEvent and its call to unloaded do not
// run against an owner being destroyed. An empty QPointer gives null, which delete accepts.
MachineDialogs::~MachineDialogs()
{
    for (QPointer<prop_BMP>& dialog : dialogs_)
        delete dialog.data();
    delete mnemo_.data();
}

// The handlers hold the shared pointer, so the dialogs live at least as long as their
// registration. The registry itself is kept as a plain pointer and has to outlive the dialogs that
// open sensor windows through it.
void MachineDialogs::Register(WindowRegistry& windows, const std::shared_ptr<MachineDialogs>& dialogs)
{
    dialogs->windows_ = &windows;
    windows.Register(MenuWindow::prop_BMP, [dialogs](const MenuRequest& request) {
        dialogs->Show(MachineVariant::Channels, request.Element);
        return true;
    });
    windows.Register(MenuWindow::prop_BMP_Mdb, [dialogs](const MenuRequest& request) {
        dialogs->Show(MachineVariant::Registers, request.Element);
        return true;
    });
}

// Null while no dialog of this variant is open.
prop_BMP* MachineDialogs::Dialog(MachineVariant variant) const
{
    return dialogs_[size_t(variant)];
}

// Opens the dialog for an item, or brings up the one already showing it. Returns null for an
// element that is no equipment index. After a hand-over the result is the registers dialog, even
// if the channels variant was asked for.
prop_BMP* MachineDialogs::Show(MachineVariant variant, int element)
{
    if (!IsEquipIndex(plant_.tables, element))
        return nullptr;
    // A reference, so that the final return sees whether the dialog has left its slot in the
    // meantime.
    QPointer<prop_BMP>& slot = dialogs_[size_t(variant)];
    // The dialog keeps to the item it loaded; another item gets a dialog of
    // its own in its place.
    const auto showsElement = [element](const prop_BMP& dialog) { return dialog.Element() == element; };
    prop_BMP* shown = ShowServing(slot, showsElement, [&] {
        auto* dialog = new prop_BMP(plant_, variant, element, readPassword_);
        // The element is captured by value: the request concerns the item this dialog was opened
        // for, whatever is opened later.
        dialog->showSensor = [this, element](MenuWindow window) {
            if (windows_)
                windows_->Show({ window, element });
        };
        dialog->showMnemo = [this, element] {
            if (!makeMnemo_)
                return;
            // One mimic-panel window exists at a time, so the previous one goes before the next is
            // made. makeMnemo_ may return null, and then nothing is shown.
            delete mnemo_.data();
            mnemo_ = makeMnemo_(element);
            if (mnemo_) {
                mnemo_->setAttribute(Qt::WA_DeleteOnClose);
                mnemo_->show();
                mnemo_->raise();
            }
        };
        // Calls Show again for the registers slot, which is separate from the channels slot the
        // closing dialog occupies.
        dialog->handOver = [this, element] { Show(MachineVariant::Registers, element); };
        // An unloaded dialog waits for its deletion; the next opening makes a new one.
        dialog->unloaded = [this, variant, dialog] {
            // A replaced dialog may close after its successor has taken the slot; the comparison
            // keeps it from emptying a slot that is no longer its own.
            if (dialogs_[size_t(variant)] == dialog)
                dialogs_[size_t(variant)] = nullptr;
            Unloaded();
        };
        return dialog;
    });
    // Called directly so that a hand-over is settled before returning, without waiting for the
    // window system's activation event. If that event has come first, handedOver_ makes this call
    // do nothing; the pointer is still good then, as a closed dialog is deleted later.
    shown->Form_Activate();
    // A register item has passed on to the register variant.
    return slot ? slot.data() : dialogs_[size_t(MachineVariant::Registers)].data();
}

// Runs when a dialog of either variant closes, including a channels dialog that has just handed
// over its item.
void MachineDialogs::Unloaded()
{
    // The sensor and mimic-panel windows belong to the item the dialog showed.
    if (mnemo_)
        mnemo_->close();
    // topLevelWidgets returns a list of its own, so closing windows does not disturb the loop. The
    // search covers the whole application, so sensor windows opened by other means are closed as
    // well; hidden ones are passed over.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* sensor = qobject_cast<prop_Sensor*>(w); sensor && sensor->isVisible())
            sensor->close();
}

}  // namespace granary
