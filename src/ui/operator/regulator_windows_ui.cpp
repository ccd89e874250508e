/*
 * Builds the regulator and inverter dialogs from widgets and connects them to logic objects that
 * hold the values and the decisions. In the windows with a Refresh method, a user action goes to
 * the logic first and Refresh then copies the logic's state back to the widgets; the PID and debug
 * windows fill their boxes once, on opening. Form_Load has to run before the widgets are filled,
 * because it prepares what they show. RegulatorWindows creates the dialogs on request and tracks
 * them through QPointers, which turn null when a closed window deletes itself. The password state
 * for the F-I settings lives there too, outside any single window.
 */
#include "ui/operator/regulator_windows_ui.h"

#include "controls/input_widgets.h"
#include "controls/up_down.h"
#include "model/equip_index.h"
#include "plant/plant_context.h"
#include "ui/operator/window_registry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace granary {

namespace {

// The parent widget owns the returned box. Boxes are read-only unless the caller passes false, so
// a field that takes typing has to ask for it, as txtPsw and the PID and debug boxes do.
QLineEdit* TextBox(QWidget* parent, const QString& name, bool readOnly = true)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(readOnly);
    return box;
}

}  // namespace

// --- prop_Regul -------------------------------------------------------------

prop_Regul::prop_Regul(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , logic_(plant, index)
    , cmbType_(new QComboBox(this))
    , txtName_(TextBox(this, QStringLiteral("txtName")))
    , txtTechName_(TextBox(this, QStringLiteral("txtTechName")))
    , txtMinVal_(TextBox(this, QStringLiteral("txtMinVal")))
    , txtMaxVal_(TextBox(this, QStringLiteral("txtMaxVal")))
    , txtNom_(TextBox(this, QStringLiteral("txtNom")))
    , txtDVal_(TextBox(this, QStringLiteral("txtDVal")))
    , txtPeriod_(TextBox(this, QStringLiteral("txtPeriod")))
    , label5_(NamedCaption(this, QStringLiteral("АДРЕС РЕГУЛЯТОРА"), QStringLiteral("Label5_0")))
    , labMeas_(NamedCaption(this, QStringLiteral("АДРЕС ИЗМЕРИТЕЛЯ"), QStringLiteral("labMeas")))
    , labChann_(NamedCaption(this, QStringLiteral("канал"), QStringLiteral("labChann")))
    , labPeriod_(NamedCaption(this, QStringLiteral("периодичность передач измеренн. величины,с"), QStringLiteral("labPeriod")))
    , chkCurr_(new QCheckBox(QStringLiteral("отображать ток"), this))
    , chkHand_(new QCheckBox(QStringLiteral("АВТОМАТ"), this))
    , cmdYes_(new QPushButton(QStringLiteral("ЗАПИСАТЬ"), this))
    , command1_(new QPushButton(QStringLiteral("ОТМЕНА"), this))
{
    setObjectName(QStringLiteral("prop_Regul"));
    setWindowTitle(QStringLiteral("РЕГУЛЯТОР"));
    // close() destroys the window through deleteLater, so the object lives on until control
    // returns to the event loop. The "настройки" handler below depends on this delay.
    setAttribute(Qt::WA_DeleteOnClose);
    CloseWhenStationWindowActivates(this);
    cmbType_->setObjectName(QStringLiteral("cmbType"));
    // The entries go in before Refresh runs, since setCurrentIndex can only select an entry that
    // is already in the list.
    cmbType_->addItems(RegulLogic::TypeEntries());
    chkCurr_->setObjectName(QStringLiteral("chkCurr"));
    chkHand_->setObjectName(QStringLiteral("chkHand"));
    cmdYes_->setObjectName(QStringLiteral("cmdYes"));
    command1_->setObjectName(QStringLiteral("Command1"));
    // The three arrays have no initializer in the class, so their pointers are indeterminate until
    // this loop sets them. It has to stay ahead of the grid code and Refresh, which both use them.
    // Row 0 sits beside label5_ and row 1 beside labMeas_ in the grid.
    for (int row = 0; row < 2; ++row) {
        txtCon_[size_t(row)] = TextBox(this, QStringLiteral("txtCon_%1").arg(row));
        txtCard_[size_t(row)] = TextBox(this, QStringLiteral("txtCard_%1").arg(row));
        txtChann_[size_t(row)] = TextBox(this, QStringLiteral("txtChann_%1").arg(row));
    }

    // A plain QWidget has no menu bar area of its own, so the bar is created here and attached to
    // the layout with setMenuBar further down.
    auto* menuBar = new QMenuBar(this);
    mnuInstall_ = menuBar->addAction(QStringLiteral("настройки"));
    mnuInstall_->setObjectName(QStringLiteral("mnuInstall"));

    auto* grid = new QGridLayout;
    // r is the current grid row, and the last widget of a row advances it with r++. The name takes
    // row 0, the technological number 1, the device type 2, the column headings 3, the two address
    // rows 4 and 5, chkCurr_ 6, the four values 7 to 10 and the period 11. A widget inserted with
    // r++ shifts everything after it.
    int r = 0;
    grid->addWidget(NamedCaption(this, QStringLiteral("Наименование канала")), r, 0);
    grid->addWidget(txtName_, r++, 1, 1, 3);
    grid->addWidget(NamedCaption(this, QStringLiteral("Технологич.номер")), r, 0);
    grid->addWidget(txtTechName_, r++, 1, 1, 3);
    grid->addWidget(NamedCaption(this, QStringLiteral("тип прибора")), r, 0);
    // The type list and the "АВТОМАТ" box share one grid cell. Which of them shows is decided in
    // Refresh by TypeVisible and HandVisible, so the two flags need to be considered together.
    grid->addWidget(cmbType_, r, 1, 1, 3);
    grid->addWidget(chkHand_, r++, 1, 1, 3);
    grid->addWidget(NamedCaption(this, QStringLiteral("контроллер"), QStringLiteral("Label1")), r, 1);
    grid->addWidget(NamedCaption(this, QStringLiteral("сетевой адрес ус-ва"), QStringLiteral("Label2")), r, 2);
    grid->addWidget(labChann_, r++, 3);
    grid->addWidget(label5_, r, 0);
    grid->addWidget(txtCon_[0], r, 1);
    grid->addWidget(txtCard_[0], r, 2);
    grid->addWidget(txtChann_[0], r++, 3);
    grid->addWidget(labMeas_, r, 0);
    grid->addWidget(txtCon_[1], r, 1);
    grid->addWidget(txtCard_[1], r, 2);
    grid->addWidget(txtChann_[1], r++, 3);
    grid->addWidget(chkCurr_, r++, 0, 1, 4);
    const std::pair<const char*, QLineEdit*> values[] = {
        { "МИНИМАЛЬНОЕ ЗНАЧЕНИЕ", txtMinVal_ },
        { "МАКСИМАЛЬНОЕ ЗНАЧЕНИЕ", txtMaxVal_ },
        { "НОМИНАЛЬН.ЗНАЧЕНИЕ", txtNom_ },
        { "КВАНТ ИЗМЕНЕНИЯ", txtDVal_ },
    };
    // The captions are UTF-8 char literals with Cyrillic text, hence fromUtf8; fromLatin1 would
    // turn each byte into a separate wrong character.
    for (const auto& [caption, box] : values) {
        grid->addWidget(NamedCaption(this, QString::fromUtf8(caption)), r, 0);
        grid->addWidget(box, r++, 1);
    }
    grid->addWidget(labPeriod_, r, 0);
    grid->addWidget(txtPeriod_, r++, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdYes_);
    buttons->addWidget(command1_);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // activated comes from a choice made by the user, not from setCurrentIndex, and refreshing_ is
    // a second guard against Refresh feeding back into the logic. A new type can alter captions
    // and visible fields, so the whole view is copied again afterwards.
    connect(cmbType_, &QComboBox::activated, this, [this](int entry) {
        if (refreshing_)
            return;
        logic_.cmbType_Click(entry);
        Refresh();
    });
    // clicked, unlike toggled, is not emitted by setChecked, so ticks set from code do not reach
    // the logic. Neither box triggers a Refresh; whatever else the logic changes in its view stays
    // off the screen until the next one.
    connect(chkCurr_, &QCheckBox::clicked, this, [this](bool ticked) { logic_.chkCurr_Click(ticked); });
    connect(chkHand_, &QCheckBox::clicked, this, [this](bool ticked) { logic_.chkHand_Click(ticked); });
    // "ЗАПИСАТЬ" writes nothing: the text boxes only show the stored values.
    connect(cmdYes_, &QPushButton::clicked, this, [] {});
    connect(command1_, &QPushButton::clicked, this, &QWidget::close);
    // The index is read first and this window closes before the settings open. Because deletion is
    // deferred, showSettings is still a live member after close(). Without a callback set, the
    // action only closes the window.
    connect(mnuInstall_, &QAction::triggered, this, [this] {
        const int index = logic_.Index();
        close();
        if (showSettings)
            showSettings(index);
    });
    logic_.Form_Load();
    Refresh();
}

// Copies the logic's view to the widgets and never reads a widget back. It runs once on opening
// and again after each choice of type, so a field that depends on the type has to be set here and
// not only in the constructor.
void prop_Regul::Refresh()
{
    const RegulView& v = logic_.View();
    refreshing_ = true;
    {
        // The blocker covers just this one call, so currentIndexChanged stays silent while the
        // stored type is selected. An index of -1 would leave the list with no selection.
        const QSignalBlocker block(cmbType_);
        cmbType_->setCurrentIndex(v.TypeIndex);
    }
    cmbType_->setEnabled(v.TypeEnabled);
    cmbType_->setVisible(v.TypeVisible);
    txtName_->setText(v.Name);
    txtTechName_->setText(v.TechName);
    // Replaces the caption given in the constructor, so the wording on screen comes from the view.
    label5_->setText(v.AddressCaption);
    for (size_t row = 0; row < 2; ++row) {
        txtCon_[row]->setText(v.Con[row]);
        txtCard_[row]->setText(v.Card[row]);
        txtChann_[row]->setText(v.Chann[row]);
        // The controller, address and channel boxes have separate flags for each row, so a row can
        // be shown in part. The row and column captions follow flags of their own below.
        txtCon_[row]->setVisible(v.ConVisible[row]);
        txtCard_[row]->setVisible(v.CardVisible[row]);
        txtChann_[row]->setVisible(v.ChannVisible[row]);
    }
    labPeriod_->setVisible(v.labPeriodVisible);
    labMeas_->setVisible(v.labMeasVisible);
    labChann_->setVisible(v.labChannVisible);
    txtPeriod_->setVisible(v.txtPeriodVisible);
    txtMinVal_->setText(v.MinVal);
    txtMaxVal_->setText(v.MaxVal);
    txtNom_->setText(v.Nom);
    txtDVal_->setText(v.DVal);
    chkHand_->setVisible(v.HandVisible);
    {
        const QSignalBlocker block(chkHand_);
        chkHand_->setChecked(v.Hand);
    }
    refreshing_ = false;
}

// --- prop_RegulCurrent ------------------------------------------------------

prop_RegulCurrent::prop_RegulCurrent(PlantContext& plant, int index, RegulCurrentAccess& access,
    std::function<bool(const QString& typed)> accepts, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , logic_(plant, index, access, std::move(accepts))
    , txtPsw_(TextBox(this, QStringLiteral("txtPsw"), false))
    , comPassw_(new QPushButton(QStringLiteral("ПОДТВЕРЖДЕНИЕ ПАРОЛЯ"), this))
    , comSave_(new QPushButton(QStringLiteral("ЗАПИСАТЬ"), this))
    , labY_(NamedCaption(this, QStringLiteral("Пароль принят!"), QStringLiteral("labY")))
    , labNo_(NamedCaption(this, QStringLiteral("Неверный пароль! Повторите!"), QStringLiteral("labNo")))
{
    setObjectName(QStringLiteral("prop_RegulCurrent"));
    setWindowTitle(QStringLiteral("НАСТРОЙКА РЕГУЛЯТОРА  F-I"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Echo mode only changes what is drawn; text() still returns the typed characters, which
    // comPassw_Click passes to the logic.
    txtPsw_->setEchoMode(QLineEdit::Password);
    txtPsw_->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
    comPassw_->setObjectName(QStringLiteral("comPassw"));
    comSave_->setObjectName(QStringLiteral("comSave"));
    labNo_->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));

    struct RowDesign
    {
        const char* caption;
        const char* box;
        const char* spinner;
    };
    // The order has to match RegulCurrentLogic::Row, because the loop casts the position here to
    // that enum. Swapping two lines would put a caption and object names on another parameter's
    // spinner. Captions are UTF-8, while the object names are plain ASCII and go through
    // fromLatin1.
    static constexpr RowDesign Rows[RegulCurrentLogic::RowCount] = {
        { "МАКСИМАЛЬНАЯ ЧАСТОТА,Гц", "txtMaxFreq", "UpDnMax" },
        { "МИНИМАЛЬНАЯ ЧАСТОТА,Гц", "txtMinFreq", "UpDnMin" },
        { "ПЕРИОДИЧНОСТЬ КОРРЕКТИРОВАНИЯ,C", "txtT", "UpDnT" },
        { "ЗОНА НЕЧУВСТВИТЕЛЬНОСТИ, А", "txtNoSens", "UpDnNoSens" },
    };
    auto* grid = new QGridLayout(this);
    for (int r = 0; r < RegulCurrentLogic::RowCount; ++r) {
        const auto row = RegulCurrentLogic::Row(r);
        const RegulCurrentRow& design = logic_.Spinner(row);
        QLineEdit* box = TextBox(this, QString::fromLatin1(Rows[r].box));
        auto* spinner = new UpDown(this);
        spinner->setObjectName(QString::fromLatin1(Rows[r].spinner));
        // Range and default come from the logic's row, so limits are changed there and not in this
        // window. The value is set before Change is connected, so nothing reaches the logic at
        // this point.
        spinner->SetRange(design.Min, design.Max);
        spinner->SetValueQuietly(design.Default);
        boxes_[size_t(r)] = box;
        spinners_[size_t(r)] = spinner;
        grid->addWidget(NamedCaption(this, QString::fromUtf8(Rows[r].caption)), r, 0);
        grid->addWidget(box, r, 1);
        grid->addWidget(spinner, r, 2);
        // row and spinner are captured by value because both are locals of the loop. The new value
        // goes to the logic, and Refresh then writes the stored value back to the spinner and its
        // box. This relies on SetValueQuietly not raising Change, or the handler would call itself
        // again.
        connect(spinner, &UpDown::Change, this, [this, row, spinner] {
            logic_.SetSpinner(row, spinner->Value());
            Refresh();
        });
    }
    const int r = RegulCurrentLogic::RowCount;
    grid->addWidget(txtPsw_, r, 0);
    grid->addWidget(comPassw_, r, 1, 1, 2);
    // Both password messages occupy the same cell. Refresh shows labY_ by Unlocked() and labNo_ by
    // WrongShown().
    grid->addWidget(labY_, r + 1, 0);
    grid->addWidget(labNo_, r + 1, 0);
    grid->addWidget(comSave_, r + 2, 0, 1, 3);

    connect(comPassw_, &QPushButton::clicked, this, &prop_RegulCurrent::comPassw_Click);
    connect(comSave_, &QPushButton::clicked, this, &prop_RegulCurrent::comSave_Click);
    // The logic loads after the spinners exist and Refresh follows, replacing the defaults set
    // above with the loaded values and applying the locked or unlocked state.
    logic_.Form_Load();
    Refresh();
}

// Unlocked() alone decides whether the spinners and the save button react, so the lock is applied
// again on each pass and not just after the password check.
void prop_RegulCurrent::Refresh()
{
    for (int r = 0; r < RegulCurrentLogic::RowCount; ++r) {
        const auto row = RegulCurrentLogic::Row(r);
        const int value = logic_.Spinner(row).Value;
        spinners_[size_t(r)]->SetValueQuietly(value);
        spinners_[size_t(r)]->setEnabled(logic_.Unlocked());
        // The dead zone is the one row whose text the logic formats; the others show the spinner's
        // integer as it is. A new row with scaled units would need the same treatment.
        boxes_[size_t(r)]->setText(row == RegulCurrentLogic::DeadZone ? logic_.DeadZoneText() : QString::number(value));
    }
    comSave_->setEnabled(logic_.Unlocked());
    labY_->setVisible(logic_.Unlocked());
    labNo_->setVisible(logic_.WrongShown());
}

// Refresh runs before the result is examined, so an accepted password or an error message appears
// at once. Code::Close closes the window; any other code leaves it open.
void prop_RegulCurrent::comPassw_Click()
{
    const RegulCurrentLogic::Code code = logic_.comPassw_Click(txtPsw_->text());
    Refresh();
    if (code == RegulCurrentLogic::Code::Close)
        close();
}

// The window closes only when the logic returns true. On false it stays open with the spinner
// values as they are.
void prop_RegulCurrent::comSave_Click()
{
    if (logic_.comSave_Click())
        close();
}

// --- prop_PID_Param1 --------------------------------------------------------

prop_PID_Param1::prop_PID_Param1(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , logic_(plant, index)
    , cmdSet_(new QPushButton(QStringLiteral("УСТАНОВИТЬ"), this))
{
    setObjectName(QStringLiteral("prop_PID_Param1"));
    setWindowTitle(QStringLiteral("параметры регулятора"));
    setAttribute(Qt::WA_DeleteOnClose);
    cmdSet_->setObjectName(QStringLiteral("cmdSet"));
    // Names, captions, texts and boxes_ are parallel arrays joined by k, and cmdSet_Click hands
    // the texts back in the same order. A new parameter needs its place in all of them.
    static constexpr const char* Names[PidParam1Logic::Count]
        = { "txtBeg", "txtMin", "txtMax", "txtPeriod", "txtNonSensivity" };
    const auto captions = PidParam1Logic::Captions();
    const auto texts = logic_.Form_Load();
    auto* grid = new QGridLayout(this);
    for (int k = 0; k < PidParam1Logic::Count; ++k) {
        QLineEdit* box = TextBox(this, QString::fromLatin1(Names[k]), false);
        box->setText(texts[size_t(k)]);
        boxes_[size_t(k)] = box;
        grid->addWidget(NamedCaption(this, captions[size_t(k)]), k, 0);
        grid->addWidget(box, k, 1);
    }
    grid->addWidget(cmdSet_, PidParam1Logic::Count, 0, 1, 2);
    connect(cmdSet_, &QPushButton::clicked, this, &prop_PID_Param1::cmdSet_Click);
}

// Gathers the typed texts in box order and leaves checking to the logic, which reports a rejected
// entry through bad as a box index. With bad = 2, the txtMax box gets the focus and its text is
// selected for retyping.
void prop_PID_Param1::cmdSet_Click()
{
    std::array<QString, PidParam1Logic::Count> texts;
    for (int k = 0; k < PidParam1Logic::Count; ++k)
        texts[size_t(k)] = boxes_[size_t(k)]->text();
    // -1 means that no particular box is to blame. If the logic returns false and leaves it so,
    // the window stays open and the focus does not move.
    int bad = -1;
    if (logic_.cmdSet_Click(texts, &bad)) {
        close();
        return;
    }
    if (bad >= 0) {
        boxes_[size_t(bad)]->setFocus();
        boxes_[size_t(bad)]->selectAll();
    }
}

// --- frmInvertorOper --------------------------------------------------------

frmInvertorOper::frmInvertorOper(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , logic_(plant, index)
    , optAuto_(new QRadioButton(QStringLiteral("автомат"), this))
    , optHand_(new QRadioButton(QStringLiteral("ручной"), this))
    , labLinkElem_(NamedCaption(this, {}, QStringLiteral("labLinkElem")))
    , labCur_(NamedCaption(this, QStringLiteral("поддерживать ток,А"), QStringLiteral("labCur")))
    , upDnCurr_(new UpDown(this))
    , txtCurr_(TextBox(this, QStringLiteral("txtCurr")))
    , cmdSetR_(new QPushButton(QStringLiteral("УСТАНОВИТЬ "), this))
{
    setObjectName(QStringLiteral("frmInvertorOper"));
    setWindowTitle(QStringLiteral("ЗАДАНИЕ ПАРАМЕТРОВ РЕГУЛИРОВАНИЯ"));
    setAttribute(Qt::WA_DeleteOnClose);
    optAuto_->setObjectName(QStringLiteral("optAuto"));
    optHand_->setObjectName(QStringLiteral("optHand"));
    upDnCurr_->setObjectName(QStringLiteral("UpDnCurr"));
    // The range and starting position are set before the signal is connected below. Refresh
    // replaces the default with the setpoint from the view once Form_Load has run.
    upDnCurr_->SetRange(0, InvertorOperLogic::SetpointMax);
    upDnCurr_->SetValueQuietly(InvertorOperLogic::SetpointDefault);
    cmdSetR_->setObjectName(QStringLiteral("cmdSetR"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(optAuto_, 0, 0);
    grid->addWidget(optHand_, 0, 1);
    grid->addWidget(labLinkElem_, 1, 0, 1, 3);
    grid->addWidget(labCur_, 2, 0);
    grid->addWidget(txtCurr_, 2, 1);
    grid->addWidget(upDnCurr_, 2, 2);
    grid->addWidget(cmdSetR_, 3, 0, 1, 3);

    // clicked is not emitted by setChecked, so Refresh can select a button without calling the
    // logic again.
    connect(optAuto_, &QRadioButton::clicked, this, [this] {
        logic_.optAuto_Click();
        Refresh();
    });
    connect(optHand_, &QRadioButton::clicked, this, [this] {
        logic_.optHand_Click();
        Refresh();
    });
    connect(upDnCurr_, &UpDown::Change, this, [this] {
        logic_.UpDnCurr_Change(upDnCurr_->Value());
        Refresh();
    });
    // A false result keeps the window open with the chosen setpoint still in place.
    connect(cmdSetR_, &QPushButton::clicked, this, [this] {
        if (logic_.cmdSetR_Click())
            close();
    });
    // Kept above the mimic while the operator adjusts the regulation.
    onTop_.SetOnTop(this, true);
    logic_.Form_Load();
    Refresh();
}

// Brings the widgets in line with the view after loading and after each change. The spinner is
// written even when it was the source of the change, so it ends up showing the setpoint the logic
// holds.
void frmInvertorOper::Refresh()
{
    const InvertorOperView& v = logic_.View();
    upDnCurr_->SetValueQuietly(v.Setpoint);
    txtCurr_->setText(v.Current);
    labLinkElem_->setText(v.LinkCaption);
    // Without a link there is no mode to show, so the radio buttons keep their state. With one,
    // checking a button also unchecks its sibling, which is why the signals of both are blocked.
    if (v.HasLink) {
        const QSignalBlocker blockAuto(optAuto_);
        const QSignalBlocker blockHand(optHand_);
        (v.Auto ? optAuto_ : optHand_)->setChecked(true);
    }
    // The two radio buttons are left out of this list and stay visible whatever ControlsVisible
    // says, so the operator can still switch the mode.
    for (QWidget* w : std::initializer_list<QWidget*> { labLinkElem_, labCur_, txtCurr_, upDnCurr_, cmdSetR_ })
        w->setVisible(v.ControlsVisible);
}

void frmInvertorOper::Form_Activate()
{
    if (!logic_.Form_Activate())
        close();
}

// The base class handles the event first and its result is kept. Form_Activate may then close the
// window, but the deferred deletion lets this call finish on a live object. The check repeats at
// each activation, not only on opening.
bool frmInvertorOper::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return handled;
}

// --- frmInvertorDebug -------------------------------------------------------

frmInvertorDebug::frmInvertorDebug(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , logic_(plant, index)
    , txtF_(TextBox(this, QStringLiteral("txtF"), false))
    , txtI_(TextBox(this, QStringLiteral("txtI"), false))
    , comSave_(new QPushButton(QStringLiteral("ЗАПИСАТЬ"), this))
{
    setObjectName(QStringLiteral("frmInvertorDebug"));
    setWindowTitle(QStringLiteral("Отладка регулятора частота - ток на 2-х инверторах"));
    setAttribute(Qt::WA_DeleteOnClose);
    comSave_->setObjectName(QStringLiteral("comSave"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(NamedCaption(this, QStringLiteral("текущая частота подающего шнека, Гц")), 0, 0);
    grid->addWidget(txtF_, 0, 1);
    grid->addWidget(NamedCaption(this, QStringLiteral("текущий ток в РУ, ампер")), 1, 0);
    grid->addWidget(txtI_, 1, 1);
    grid->addWidget(comSave_, 2, 0, 1, 2);
    // The raw texts go straight to the logic. The window does not close after saving, so further
    // pairs of frequency and current can be entered.
    connect(comSave_, &QPushButton::clicked, this, [this] { logic_.comSave_Click(txtF_->text(), txtI_->text()); });
    // txtF() and txtI() are read after Form_Load so that the boxes start with the loaded values.
    // They are not refreshed later.
    logic_.Form_Load();
    txtF_->setText(logic_.txtF());
    txtI_->setText(logic_.txtI());
}

// --- RegulatorWindows -------------------------------------------------------

RegulatorWindows::RegulatorWindows(
    PlantContext& plant, std::function<bool(const QString& typed)> accepts, QWidget* owner)
    : plant_(plant)
    , accepts_(std::move(accepts))
    , owner_(owner)
    , items_(plant.tables,
          {
              { MenuWindow::prop_Regul, [this](int index) { ShowRegul(index); } },
              { MenuWindow::prop_PID_Param1, [this](int index) { ShowPidParam1(index); } },
              { MenuWindow::frmInvertorOper, [this](int index) { ShowInvertorOper(index); } },
          })
{
}

// The dialogs are deleted here while access_ still exists, since prop_RegulCurrent was given a
// reference to it and the showSettings callback captures this object. A window that is already
// gone, by closing or together with its owner, left a null QPointer, and deleting null does
// nothing.
RegulatorWindows::~RegulatorWindows()
{
    for (QWidget* w : std::initializer_list<QWidget*> { regul_, regulCurrent_, pidParam1_, invertorOper_, invertorDebug_ })
        delete w;
}

void RegulatorWindows::Register(WindowRegistry& windows)
{
    items_.Register(windows);
}

bool RegulatorWindows::Show(const MenuRequest& request)
{
    return items_.Show(request);
}

// The callback is attached after construction because the constructor takes none. It leads from
// "настройки" to ShowRegulCurrent with the element's index, so the regulator window needs no
// knowledge of this class.
prop_Regul* RegulatorWindows::ShowRegul(int index)
{
    return ReloadWindow(regul_, [&] {
        auto* window = new prop_Regul(plant_, index, owner_);
        window->showSettings = [this](int element) { ShowRegulCurrent(element); };
        return window;
    });
}

// access_ is passed by reference and belongs to this object, so its state outlasts the window and
// is shared by later openings for whatever element. accepts_ is copied into each window.
prop_RegulCurrent* RegulatorWindows::ShowRegulCurrent(int index)
{
    return ReloadWindow(regulCurrent_, [&] { return new prop_RegulCurrent(plant_, index, access_, accepts_, owner_); });
}

prop_PID_Param1* RegulatorWindows::ShowPidParam1(int index)
{
    return ReloadWindow(pidParam1_, [&] { return new prop_PID_Param1(plant_, index, owner_); });
}

frmInvertorOper* RegulatorWindows::ShowInvertorOper(int index)
{
    return ReloadWindow(invertorOper_, [&] { return new frmInvertorOper(plant_, index, owner_); });
}

// The index is checked before ReloadWindow, so a bad one returns null and leaves a debug window
// that is already open untouched. Callers have to allow for the null.
frmInvertorDebug* RegulatorWindows::ShowInverterDebug(int index)
{
    if (!IsEquipIndex(plant_.tables, index))
        return nullptr;
    return ReloadWindow(invertorDebug_, [&] { return new frmInvertorDebug(plant_, index, owner_); });
}

// The PID and debug windows are left out and stay open. The pointers are copied into the list
// before the first close(), and they remain valid through the loop because closing only schedules
// the deletion.
void RegulatorWindows::UnloadPulseDialogs()
{
    for (QWidget* w : std::initializer_list<QWidget*> { regul_, regulCurrent_, invertorOper_ }) {
        if (w)
            w->close();
    }
}

// Closes the regulator window alone; a null pointer means it is not open.
void RegulatorWindows::CloseOnResize()
{
    if (regul_)
        regul_->close();
}

}  // namespace granary
