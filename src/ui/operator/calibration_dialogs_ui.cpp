/*
 * Runs four windows that calibrate or simulate one analog channel, each tied to the element index
 * it was opened with. They hand the typed text to the calibration commands unparsed and act on the
 * result that comes back: move on, stay open for another try, show a message or close. The
 * measuring wizard and the point view begin with a service code and keep their place in step_,
 * which the button and the Enter key both advance through one method. The wizard's timer also
 * takes part, since it ends each measurement and opens the entry that follows. All four delete
 * themselves on closing.
 */
#include "ui/operator/calibration_dialogs_ui.h"

#include "commands/counter_correction.h"
#include "controls/window_helpers.h"
#include "engine/processors/value_text.h"
#include "model/equip_index.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/text_trim.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <algorithm>

namespace granary {

namespace {

// This is both the timer period and the time credited to the wizard on each tick.
constexpr int WizardTickMs = 1000;
constexpr int SampleViewMs = 2000;
// The limit holds for the arrow buttons; a typed code goes to the command as it stands.
constexpr int ImitCodeMax = 1000;
constexpr int ImitCodeStep = 10;

const QString WrongCodeText = QStringLiteral("ПАРОЛЬ ВВЕДЕН НЕВЕРНО!ПОВТОРИТЕ ВВОД!!");

// Returns null for an index that is not an element, so callers must test it. The pointer refers
// into the plant's tables and is not owned.
const EquipRecord* Record(const PlantContext& plant, int index)
{
    return IsEquipIndex(plant.tables, index) ? &plant.tables.Equip[size_t(index)] : nullptr;
}

// The widest whole number a point's code field holds (16 bits, signed).
const QString WidestCode = QStringLiteral("-32768");
// A line edit keeps this much blank on either side of its text.
constexpr int LineEditTextMargin = 2;

// The width at which `box` shows `text` whole, cursor after the last digit
// included: a narrower box scrolls, and "4095" reads as "095".
int WidthShowingWhole(const QLineEdit* box, const QString& text)
{
    // The style adds its frame around the inner width, so the option must describe the box as it
    // will be drawn. With text 42 pixels wide and no text margins, the inner width is 42 + 1 for
    // the cursor + 4 for the blanks = 47.
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QMargins margins = box->textMargins();
    const int inner = box->fontMetrics().horizontalAdvance(text) + 1 + 2 * LineEditTextMargin + margins.left()
        + margins.right();
    return box->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, box->sizeHint().height()), box)
        .width();
}

}  // namespace

// wizard_ is declared ahead of plant_ and index_ and so is built before them; it must take the
// parameters, not the members.
frmAnalCalibr::frmAnalCalibr(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , wizard_(plant, index)
    , plant_(plant)
    , index_(index)
    , Label2_(new QLabel(this))
    , txtPasw_(new QLineEdit(this))
    , txtCurr_(new QLineEdit(this))
    , cmdYes_(new QPushButton(this))
    , ProgressBar1_(new QProgressBar(this))
    , Timer1_(new QTimer(this))
{
    // The window is destroyed after closing, so a caller must not keep using its pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    txtPasw_->setEchoMode(QLineEdit::Password);
    txtCurr_->hide();
    ProgressBar1_->setRange(0, 100);
    ProgressBar1_->hide();
    Timer1_->setInterval(WizardTickMs);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2_);
    layout->addWidget(txtPasw_);
    layout->addWidget(txtCurr_);
    layout->addWidget(ProgressBar1_);
    layout->addWidget(cmdYes_);
    connect(cmdYes_, &QPushButton::clicked, this, [this] { cmdYes_Click(); });
    connect(txtPasw_, &QLineEdit::returnPressed, this, [this] { cmdYes_Click(); });
    connect(txtCurr_, &QLineEdit::returnPressed, this, [this] { cmdYes_Click(); });
    connect(Timer1_, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    SetFormTopmost(this);
}

bool frmAnalCalibr::Form_Load()
{
    // On failure the window is already closing and will delete itself; the caller must not go on
    // to show it.
    if (!wizard_.Load()) {
        close();
        return false;
    }
    Label2_->setText(QStringLiteral("ВВЕДИТЕ ПАРОЛЬ!"));
    cmdYes_->setText(QStringLiteral("ПОДТВЕРЖДЕНИЕ ПАРОЛЯ"));
    const EquipRecord* eq = Record(plant_, index_);
    setWindowTitle(QStringLiteral("КАЛИБРОВКА:") + (eq ? eq->Name : QString()));
    step_ = 0;
    return true;
}

void frmAnalCalibr::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window can be shown again later, when the code box is hidden and must not take the focus.
    if (step_ == 0)
        txtPasw_->setFocus();
}

// Callers have already hidden both entry boxes. With the button hidden too, neither a click nor
// Enter can advance the step until the timer brings them back.
void frmAnalCalibr::StartMeasurement()
{
    cmdYes_->hide();
    Timer1_->start();
}

// Steps: 0 waits for the code, 1 for the motor to be off, 2 covers the zero measurement and the
// entry of its value, 3 waits for the motor to be on and covers the second measurement, 4 waits
// for the final entry. Steps 0 to 2 are left here, step 3 is left in Timer1_Timer.
void frmAnalCalibr::cmdYes_Click()
{
    switch (step_) {
    case 0:
        if (!wizard_.AcceptCode(txtPasw_->text())) {
            Label2_->setText(WrongCodeText);
            txtPasw_->clear();
            txtPasw_->setFocus();
            return;
        }
        txtPasw_->clear();
        txtPasw_->hide();
        Label2_->setText(QStringLiteral("ВЫКЛЮЧИТЕ ДВИГАТЕЛЬ!"));
        cmdYes_->setText(QStringLiteral("ПОДТВЕРЖДЕНИЕ:ДВИГАТЕЛЬ ВЫКЛЮЧЕН"));
        step_ = 1;
        return;
    case 1:
        Label2_->setText(QStringLiteral("ЖДИТЕ!ВЫПОЛНЯЕТСЯ КОРРЕКЦИЯ НУЛЯ!"));
        StartMeasurement();
        // Setting the step after the timer starts does no harm: a timeout is delivered only once
        // this handler has returned to the event loop.
        step_ = 2;
        return;
    case 2:
        // Refused ends the wizard, Ignored leaves the prompt and the typed text for another try,
        // and only Taken leads on to the motor prompt.
        switch (wizard_.TakeZeroValue(txtCurr_->text())) {
        case AnalogCalibrationWizard::Entry::Refused: close(); return;
        case AnalogCalibrationWizard::Entry::Ignored: return;
        case AnalogCalibrationWizard::Entry::Taken: break;
        }
        Label2_->setText(QStringLiteral("ВКЛЮЧИТЕ ДВИГАТЕЛЬ!"));
        cmdYes_->setText(QStringLiteral("ПОДТВЕРЖДЕНИЕ:ДВИГАТЕЛЬ ВКЛЮЧЕН"));
        txtCurr_->hide();
        txtCurr_->clear();
        step_ = 3;
        return;
    case 3:
        Label2_->setText(QStringLiteral("ЖДИТЕ!ВЫПОЛНЯЕТСЯ КАЛИБРОВКА!"));
        // The step stays at 3, which is how the timer tells this measurement from the zero one; it
        // moves on to 4 when done.
        StartMeasurement();
        return;
    case 4:
        // Both a taken and a refused value end the wizard; only an ignored one keeps it open.
        if (wizard_.Finish(txtCurr_->text()) != AnalogCalibrationWizard::Entry::Ignored)
            close();
        return;
    default:
        return;
    }
}

void frmAnalCalibr::Timer1_Timer()
{
    ProgressBar1_->show();
    // The nominal interval is passed, not measured time, so a late tick still counts as 1000 ms.
    const bool done = wizard_.Tick(Timer1_->interval());
    ProgressBar1_->setValue(done ? 100 : wizard_.Percent());
    // The prompt blinks while the measurement runs.
    Label2_->setEnabled(!Label2_->isEnabled());
    if (!done)
        return;
    Label2_->setEnabled(false);
    // Left running, the timer would come back here each second and reset the prompt and focus
    // while the operator types.
    Timer1_->stop();
    ProgressBar1_->hide();
    txtCurr_->show();
    cmdYes_->show();
    txtCurr_->setFocus();
    // Step 2 is kept, since its entry is still to come; step 3 becomes 4, so that the next
    // confirmation finishes the wizard instead of measuring again.
    if (step_ == 2) {
        Label2_->setText(QStringLiteral("ВВЕДИТЕ НАЧАЛЬН ЗНАЧЕНИЕ/%НОМИНАЛА--->"));
        cmdYes_->setText(QStringLiteral("ПОДТВЕРЖДЕНИЕ:ЗНАЧЕНИИЕ ВВЕДЕНО!"));
    } else if (step_ == 3) {
        Label2_->setText(QStringLiteral("ВВЕДИТЕ ТОК(А)/% ТЕКУЩ.НАГР.--->"));
        cmdYes_->setText(QStringLiteral("ПОДТВЕРЖДЕНИЕ: ТОК ВВЕДЕН!"));
        step_ = 4;
    }
}

frmAnalogCalibView::frmAnalogCalibView(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , plant_(plant)
    , index_(index)
    , txtPasw_(new QLineEdit(this))
    , labInf_(new QLabel(QStringLiteral("ВВЕДИТЕ ПАРОЛЬ!"), this))
    , comExec_(new QPushButton(QStringLiteral("ПОДТВЕРЖДЕНИЕ ПАРОЛЯ"), this))
    , labCode_(new QLabel(this))
    , labCalibText_(new QLabel(this))
    , timSample_(new QTimer(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("ПРОСМОТР/ВВОД КАЛИБР.ТОЧЕК"));
    txtPasw_->setEchoMode(QLineEdit::Password);
    // The order is code 0, code 1, value 1, value 0: the two values run opposite to the codes.
    // ExecInput fills the boxes and collects the entries by these same positions, so a change here
    // must be made there too.
    const QString captions[] = { QStringLiteral("КОД В ТОЧКЕ КАЛИБРОВКИ 0"), QStringLiteral("КОД В ТОЧКЕ КАЛИБРОВКИ 1"),
        QStringLiteral("ЗНАЧЕНИЕ ФИЗ.ВЕЛИЧИНЫ (ТЧК 1)"), QStringLiteral("ЗНАЧЕНИЕ ФИЗ.ВЕЛИЧИНЫ (ТЧК 0)") };
    auto* layout = new QGridLayout(this);
    layout->addWidget(labInf_, 0, 0, 1, 2);
    layout->addWidget(txtPasw_, 1, 0, 1, 2);
    for (int i = 0; i < 4; ++i) {
        Label1_[size_t(i)] = new QLabel(captions[i], this);
        Text1_[size_t(i)] = new QLineEdit(this);
        Label1_[size_t(i)]->hide();
        Text1_[size_t(i)]->hide();
        layout->addWidget(Label1_[size_t(i)], 2 + i, 0);
        layout->addWidget(Text1_[size_t(i)], 2 + i, 1);
    }
    layout->addWidget(new QLabel(QStringLiteral("ТЕКУЩ.КОД АЦП"), this), 6, 0);
    layout->addWidget(labCode_, 6, 1);
    layout->addWidget(labCalibText_, 7, 0, 1, 2);
    layout->addWidget(comExec_, 8, 0, 1, 2);
    labCalibText_->hide();
    connect(comExec_, &QPushButton::clicked, this, [this] { ExecInput(); });
    connect(txtPasw_, &QLineEdit::returnPressed, this, [this] { ExecInput(); });
    connect(timSample_, &QTimer::timeout, this, [this] { timSample_Timer(); });
    // The live code is refreshed whatever the step; its first reading appears 2000 ms after
    // opening.
    timSample_->start(SampleViewMs);
    SetFormTopmost(this);
}

void frmAnalogCalibView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (step_ == 0)
        txtPasw_->setFocus();
}

void frmAnalogCalibView::timSample_Timer()
{
    // With no reading available the last one shown stays.
    if (const std::optional<qint16> code = LiveRawCode(plant_, index_))
        labCode_->setText(QString::number(*code));
}

void frmAnalogCalibView::ExecInput()
{
    // The index is checked on each press, before the code is looked at; for an index that is no
    // element nothing happens.
    const EquipRecord* eq = Record(plant_, index_);
    if (!eq)
        return;
    if (step_ == 0) {
        // In demonstration mode the points are shown without the code.
        if (plant_.settings.WorkMode && !ServiceCodeAccepted(plant_.settings.serviceCodes, txtPasw_->text(), true)) {
            labInf_->setText(WrongCodeText);
            txtPasw_->clear();
            txtPasw_->setFocus();
            return;
        }
        txtPasw_->clear();
        txtPasw_->hide();
        for (size_t i = 0; i < 4; ++i) {
            Text1_[i]->show();
            Label1_[i]->show();
        }
        // The points are read only now, so the boxes show the record as it is when the code step
        // is passed.
        const CalibrationPoints p = ReadCalibrationPoints(*eq);
        Text1_[0]->setText(QString::number(p.Code0));
        Text1_[1]->setText(QString::number(p.Code1));
        Text1_[2]->setText(SingleText(p.Value1));
        Text1_[3]->setText(SingleText(p.Value0));
        // The boxes were hidden while the window took its size: each widens
        // to its point, and the window with them.
        for (QLineEdit* box : Text1_)
            box->setMinimumWidth(std::max(WidthShowingWhole(box, box->text()), WidthShowingWhole(box, WidestCode)));
        comExec_->setText(QStringLiteral("ПОДТВЕРДИТЕ НОВОЕ ЗНАЧ"));
        labInf_->hide();
        labCalibText_->setText(TrimPlanText(eq->PictureFile));
        labCalibText_->show();
        // Only 0 and not 0 are told apart in this window, so there are no steps in between; every
        // later press goes to the storing part below.
        step_ = 4;
        return;
    }
    const std::array<QString, 4> entries { Text1_[0]->text(), Text1_[1]->text(), Text1_[2]->text(), Text1_[3]->text() };
    // Ignored entries leave the window open with the text as typed; any other result closes it.
    if (StoreViewedCalibration(plant_, index_, entries) != ViewStore::Ignored)
        close();
}

frmAnalogActual::frmAnalogActual(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , plant_(plant)
    , index_(index)
    , labCorrText_(new QLabel(this))
    , txtActual_(new QLineEdit(this))
    , labInform_(new QLabel(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("КОРРЕКЦИЯ"));
    auto* comCorr = new QPushButton(QStringLiteral("ВЫПОЛНИТЬ КОРРЕКЦИЮ"), this);
    auto* comRestore = new QPushButton(QStringLiteral("ВОССТАНОВИТЬ НАЧ.КАЛИБРОВКУ"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labCorrText_);
    layout->addWidget(txtActual_);
    layout->addWidget(comCorr);
    layout->addWidget(comRestore);
    layout->addWidget(labInform_);
    labInform_->hide();
    // The whole field, blanks and all, up to the NULs another writer pads it
    // with: a label shows no NUL, it would draw an empty box for each.
    if (const EquipRecord* eq = Record(plant_, index_))
        labCorrText_->setText(TextBeforeNul(eq->PictureFile));
    // Neither button closes the window, so a correction can be repeated or taken back at once.
    connect(comCorr, &QPushButton::clicked, this, [this] { comCorr_Click(); });
    connect(comRestore, &QPushButton::clicked, this, [this] { comRestore_Click(); });
}

void frmAnalogActual::comCorr_Click()
{
    // Hidden first, so that a message from an earlier try does not remain after a correction that
    // returns by the default branch.
    labInform_->hide();
    switch (CorrectCalibration(plant_, index_, txtActual_->text())) {
    case CorrectionResult::CodeTooSmall: labInform_->setText(CalibCodeTooSmallText); break;
    case CorrectionResult::InvalidValue: labInform_->setText(CalibValueInvalidText); break;
    default: return;
    }
    labInform_->show();
}

void frmAnalogActual::comRestore_Click()
{
    RestoreCalibration(plant_, index_);
}

// Both boxes start from the values the plant currently holds for this channel, not from zero.
frmAnalogImit::frmAnalogImit(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , plant_(plant)
    , index_(index)
    , txtCode_(new QLineEdit(QString::number(ImitationCode(plant, index)), this))
    , txtDelt_(new QLineEdit(QString::number(ImitationDelta(plant, index)), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Отладка канала"));
    auto* up = new QToolButton(this);
    auto* down = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    auto* cmdSet = new QPushButton(QStringLiteral("УСТАНОВИТЬ КОД"), this);
    auto* cmdSetDelta = new QPushButton(QStringLiteral("УСТАНОВИТЬ ОТКЛ"), this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("код АЦП"), this), 0, 0);
    layout->addWidget(txtCode_, 0, 1);
    auto* arrows = new QHBoxLayout;
    arrows->addWidget(up);
    arrows->addWidget(down);
    layout->addLayout(arrows, 0, 2);
    layout->addWidget(cmdSet, 0, 3);
    layout->addWidget(new QLabel(QStringLiteral("процент откл."), this), 1, 0);
    layout->addWidget(txtDelt_, 1, 1);
    layout->addWidget(cmdSetDelta, 1, 3);
    // The arrows change only the text in the box; the channel gets the new code when the set
    // button is pressed.
    connect(up, &QToolButton::clicked, this, [this] { StepCode(ImitCodeStep); });
    connect(down, &QToolButton::clicked, this, [this] { StepCode(-ImitCodeStep); });
    connect(cmdSet, &QPushButton::clicked, this, [this] { cmdSet_Click(); });
    connect(cmdSetDelta, &QPushButton::clicked, this, [this] { cmdSetDelta_Click(); });
    SetFormTopmost(this);
}

frmAnalogImit::~frmAnalogImit()
{
    // Done in the destructor, this covers closing by the operator as well as destruction along
    // with a parent window. The plant must therefore outlive this window.
    StopImitation(plant_, index_);
}

void frmAnalogImit::StepCode(int delta)
{
    const std::optional<double> shown = CalibrationEntry(txtCode_->text());
    // The fraction is dropped before stepping and the sum is kept within 0 to 1000: 12.7 goes up
    // to 22, 995 up to 1000 and 5 down to 0. Text that yields no number counts as 0, so one step
    // up gives 10.
    const int value = std::clamp(int(shown.value_or(0)) + delta, 0, ImitCodeMax);
    txtCode_->setText(QString::number(value));
}

void frmAnalogImit::cmdSet_Click()
{
    SetImitationCode(plant_, index_, txtCode_->text());
}

void frmAnalogImit::cmdSetDelta_Click()
{
    SetImitationDelta(plant_, index_, txtDelt_->text());
}

}  // namespace granary
