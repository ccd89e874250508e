/*
 * Builds the operator's windows for the analog channel, the PID regulator and the marker gate,
 * plus a holder that keeps a pointer to one window of each kind. In the first two, widget signals
 * go into a logic object and Refresh copies the logic's state back into the widgets. The gate
 * window is instead a snapshot, read once and with its input controls locked. Closing a window
 * deletes it, so the holder tracks windows through QPointer. The PID logic and its exchange
 * outlive the PID window, whose destructor must therefore detach from them.
 */
#include "ui/operator/channel_dialogs_ui.h"

#include "commands/marker_gate_dialog.h"
#include "controls/input_widgets.h"
#include "controls/window_helpers.h"
#include "plant/plant_context.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace granary {

namespace {

QLineEdit* TextBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

QCheckBox* CheckBox(QWidget* parent, const QString& text, const QString& name)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

QPushButton* Button(QWidget* parent, const QString& text, const QString& name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

// Turns a packed colour with red in the lowest byte into a style sheet rule. Shifts bind tighter
// than the mask, so each channel is shifted first and then cut to 0..255. For example 0x00C0FF
// gives 255, 192 and 0, that is rgb(255, 192, 0); bits above the third byte are dropped.
QString ColourSheet(qint32 vbColour)
{
    return QStringLiteral("background-color: rgb(%1, %2, %3);")
        .arg(vbColour & 0xFF)
        .arg(vbColour >> 8 & 0xFF)
        .arg(vbColour >> 16 & 0xFF);
}

}  // namespace

// --- prop_Analog ------------------------------------------------------------

prop_Analog::prop_Analog(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , logic_(plant, index)
    , combDataType_(new QComboBox(this))
    , txtName_(TextBox(this, QStringLiteral("txtName")))
    , txtTechName_(TextBox(this, QStringLiteral("txtTechName")))
    , txtCalibrSend_(TextBox(this, QStringLiteral("txtCalibrSend")))
    , txtScale_(TextBox(this, QStringLiteral("txtScale")))
    , txtNumDig_(TextBox(this, QStringLiteral("txtNumDig")))
    , txtNumAverage_(TextBox(this, QStringLiteral("txtNumAverage")))
    , txtTimeOut_(TextBox(this, QStringLiteral("txtTimeOut")))
    , txtTrendPeriod_(TextBox(this, QStringLiteral("txtTrendPeriod")))
    , txtCon_(TextBox(this, QStringLiteral("txtCon")))
    , txtCard_(TextBox(this, QStringLiteral("txtCard")))
    , txtCan_(TextBox(this, QStringLiteral("txtCan")))
    , txtPreAlarm_(TextBox(this, QStringLiteral("txtPreAlarm")))
    , txtAlarm_(TextBox(this, QStringLiteral("txtAlarm")))
    , txtNumWg_(TextBox(this, QStringLiteral("txtNumWg")))
    , label1_(NamedCaption(this, QStringLiteral("контроллер"), QStringLiteral("Label1")))
    , label2_(NamedCaption(this, QStringLiteral("плата/регистр(hex)"), QStringLiteral("Label2")))
    , label3_(NamedCaption(this, QStringLiteral("канал"), QStringLiteral("Label3")))
    , label4_0_(NamedCaption(this, QStringLiteral("порог предв.тревоги"), QStringLiteral("Label4_0")))
    , label4_1_(NamedCaption(this, QStringLiteral("порог тревоги"), QStringLiteral("Label4_1")))
    , label5_(NamedCaption(this, QStringLiteral("Единица измерения"), QStringLiteral("Label5")))
    , label6_(NamedCaption(this, QStringLiteral("Наименование канала"), QStringLiteral("Label6")))
    , label7_(NamedCaption(this, QStringLiteral("Периодичность    измерений,мс"), QStringLiteral("Label7")))
    , labTrendPeriod_(NamedCaption(this, QStringLiteral("периодичность записи ,с"), QStringLiteral("labTrendPeriod")))
    , chkPreAlarm_(CheckBox(this, {}, QStringLiteral("chkPreAlarm")))
    , chkAlarm_(CheckBox(this, {}, QStringLiteral("chkAlarm")))
    , chkTrend_(CheckBox(this, QStringLiteral("производить запись тренда"), QStringLiteral("chkTrend")))
    , chkActual_(CheckBox(this, QStringLiteral("разрешить актуализацию"), QStringLiteral("chkActual")))
    , chkTemp_(CheckBox(this, QStringLiteral("температура"), QStringLiteral("chkTemp")))
    , checkWGT_(CheckBox(this, QStringLiteral("ВЕСЫ?"), QStringLiteral("CheckWGT")))
    , upDown1_(new QSpinBox(this))
    , cmdYES_(Button(this, QStringLiteral("ЗАПИСАТЬ"), QStringLiteral("cmdYES")))
    , command1_(Button(this, QStringLiteral("ОТМЕНА"), QStringLiteral("Command1")))
{
    setObjectName(QStringLiteral("prop_Analog"));
    setWindowTitle(QStringLiteral("АНАЛОГОВЫЙ КАНАЛ"));
    // The window frees itself when closed, which also empties the QPointer in
    // ChannelDialogWindows. Pointers to it or its controls must not be kept past a close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Another window of the station taking over closes the dialog unsaved.
    CloseWhenStationWindowActivates(this);
    combDataType_->setObjectName(QStringLiteral("combDataType"));
    combDataType_->addItems(AnalogDialogLogic::DataTypeEntries());
    upDown1_->setObjectName(QStringLiteral("UpDown1"));
    // The range lifts the spin box from its initial 0 to 1. This happens before valueChanged is
    // connected below, so the forced value does not reach the logic.
    upDown1_->setRange(1, 10);
    // The period is kept, never shown.
    label7_->hide();
    txtTimeOut_->hide();

    auto* grid = new QGridLayout;
    // r is the current grid row, advanced by the last widget of each row; an increment placed
    // earlier would push the rest of that row down by one.
    int r = 0;
    grid->addWidget(label6_, r, 0);
    grid->addWidget(txtName_, r++, 1, 1, 3);
    grid->addWidget(label5_, r, 0);
    grid->addWidget(txtTechName_, r++, 1, 1, 3);
    grid->addWidget(NamedCaption(this, QStringLiteral("тип данных")), r, 0);
    grid->addWidget(combDataType_, r++, 1, 1, 3);
    grid->addWidget(label1_, r, 1);
    grid->addWidget(label2_, r, 2);
    grid->addWidget(label3_, r++, 3);
    grid->addWidget(txtCon_, r, 1);
    grid->addWidget(txtCard_, r, 2);
    grid->addWidget(txtCan_, r++, 3);
    grid->addWidget(checkWGT_, r, 0);
    grid->addWidget(txtNumWg_, r, 1);
    grid->addWidget(upDown1_, r++, 2);
    grid->addWidget(chkTemp_, r, 0);
    grid->addWidget(chkActual_, r++, 1, 1, 3);
    grid->addWidget(label4_0_, r, 0);
    grid->addWidget(chkPreAlarm_, r, 1, Qt::AlignLeft);
    grid->addWidget(txtPreAlarm_, r++, 2, 1, 2);
    grid->addWidget(label4_1_, r, 0);
    grid->addWidget(chkAlarm_, r, 1, Qt::AlignLeft);
    grid->addWidget(txtAlarm_, r++, 2, 1, 2);
    const std::pair<const char*, QLineEdit*> rows[] = {
        { "параметр  усреднения", txtNumAverage_ },
        { "знаков после запятой", txtNumDig_ },
        { "СООБЩЕНИЕ ПРИ  КАЛИБРОВКЕ", txtCalibrSend_ },
        { "масштабирующ.коэф.", txtScale_ },
    };
    int labelNumber = 8;
    for (const auto& [caption, box] : rows) {
        grid->addWidget(NamedCaption(this, QString::fromUtf8(caption), QStringLiteral("Label%1").arg(labelNumber++)), r, 0);
        grid->addWidget(box, r++, 1, 1, 3);
    }
    grid->addWidget(label7_, r, 0);
    grid->addWidget(txtTimeOut_, r++, 1);
    grid->addWidget(chkTrend_, r++, 0, 1, 4);
    grid->addWidget(labTrendPeriod_, r, 0);
    grid->addWidget(txtTrendPeriod_, r++, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdYES_);
    buttons->addWidget(command1_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Every control but the thresholds is locked after loading; the handlers
    // of the locked ones stay wired as they are in the logic.
    connect(chkPreAlarm_, &QCheckBox::clicked, this, [this](bool t) {
        logic_.chkPreAlarm_Click(t);
        Refresh();
    });
    connect(chkAlarm_, &QCheckBox::clicked, this, [this](bool t) {
        logic_.chkAlarm_Click(t);
        Refresh();
    });
    connect(chkActual_, &QCheckBox::clicked, this, [this](bool t) { logic_.chkActual_Click(t); });
    connect(chkTemp_, &QCheckBox::clicked, this, [this](bool t) { logic_.chkTemp_Click(t); });
    connect(chkTrend_, &QCheckBox::clicked, this, [this](bool t) {
        logic_.chkTrend_Click(t);
        Refresh();
    });
    connect(checkWGT_, &QCheckBox::clicked, this, [this](bool t) {
        logic_.CheckWGT_Click(t);
        Refresh();
    });
    // activated comes from the user's choice and not from setCurrentIndex, so Refresh can set the
    // entry without running this handler again.
    connect(combDataType_, &QComboBox::activated, this, [this](int entry) {
        logic_.combDataType_Click(entry);
        Refresh();
    });
    // Pairs each typed box with the view field it feeds. txtTimeOut_, txtCon_, txtCard_, txtCan_
    // and txtNumWg_ are not in the table, so text put into them does not reach the view; the
    // weigher's number comes through upDown1_ instead.
    const std::pair<QLineEdit*, QString AnalogDialogView::*> typed[] = {
        { txtName_, &AnalogDialogView::Name },
        { txtTechName_, &AnalogDialogView::TechName },
        { txtCalibrSend_, &AnalogDialogView::CalibrSend },
        { txtScale_, &AnalogDialogView::Scale },
        { txtNumDig_, &AnalogDialogView::NumDig },
        { txtNumAverage_, &AnalogDialogView::NumAverage },
        { txtTrendPeriod_, &AnalogDialogView::TrendPeriod },
        { txtPreAlarm_, &AnalogDialogView::PreAlarm },
        { txtAlarm_, &AnalogDialogView::Alarm },
    };
    // textEdited fires for typing but not for setText, so Refresh does not echo back into the
    // logic. f copies the member pointer into the lambda, which outlives this local table.
    for (const auto& [box, field] : typed)
        connect(box, &QLineEdit::textEdited, this, [this, f = field](const QString& text) { logic_.Edit().*f = text; });
    // valueChanged fires for programmatic changes too, which is why Refresh blocks it. The text
    // box only mirrors the number: stepping from 3 to 4 stores 4 in NumWg and shows 4.
    connect(upDown1_, &QSpinBox::valueChanged, this, [this](int value) {
        logic_.Edit().NumWg = value;
        txtNumWg_->setText(QString::number(value));
    });
    // The unit's first character is the unit's kind; the caret waits after it.
    txtTechName_->installEventFilter(this);
    // On false the dialog stays open and is repainted, so whatever the logic left in the view
    // becomes visible. Deletion on close is deferred to the event loop, so the button is not
    // destroyed inside its own click.
    connect(cmdYES_, &QPushButton::clicked, this, [this] {
        if (logic_.cmdYES_Click())
            close();
        else
            Refresh();
    });
    connect(command1_, &QPushButton::clicked, this, &QWidget::close);

    // The order matters: the view is loaded, then everything but the labels is locked, and Refresh
    // last reopens what the view allows. Locking after Refresh would leave the thresholds and the
    // save button disabled.
    logic_.Form_Load();
    // The search is recursive, so the line edit inside the spin box is locked in its own right.
    // Enabling upDown1_ later would not unlock that inner part.
    for (QWidget* control : findChildren<QWidget*>())
        if (!qobject_cast<QLabel*>(control))
            control->setEnabled(false);
    Refresh();
}

// Copies the whole view into the controls. Signal blockers, silent setters and connections to
// user-only signals keep this copy from being taken for input; a control added here needs one of
// these too.
void prop_Analog::Refresh()
{
    const AnalogDialogView& v = logic_.View();
    {
        const QSignalBlocker block(combDataType_);
        combDataType_->setCurrentIndex(v.DataTypeEntry);
    }
    SetTextWhenChanged(txtName_, v.Name);
    SetTextWhenChanged(txtTechName_, v.TechName);
    SetTextWhenChanged(txtCalibrSend_, v.CalibrSend);
    SetTextWhenChanged(txtScale_, v.Scale);
    SetTextWhenChanged(txtNumDig_, v.NumDig);
    SetTextWhenChanged(txtNumAverage_, v.NumAverage);
    SetTextWhenChanged(txtTimeOut_, v.TimeOut);
    SetTextWhenChanged(txtTrendPeriod_, v.TrendPeriod);
    SetTextWhenChanged(txtCon_, v.Con);
    SetTextWhenChanged(txtCard_, v.Card);
    SetTextWhenChanged(txtCan_, v.Can);
    SetTextWhenChanged(txtPreAlarm_, v.PreAlarm);
    SetTextWhenChanged(txtAlarm_, v.Alarm);
    {
        // setValue clamps to 1..10 and would emit valueChanged, so without the blocker a stored 12
        // would be overwritten by 10 merely by repainting.
        const QSignalBlocker block(upDown1_);
        upDown1_->setValue(v.NumWg);
    }
    // The blocked handler cannot mirror the number, so it is written here from the view,
    // unclamped.
    SetTextWhenChanged(txtNumWg_, QString::number(v.NumWg));
    label2_->setText(v.Label2);
    SetTickedSilently(chkTrend_, v.Trend);
    SetTickedSilently(chkActual_, v.Actual);
    SetTickedSilently(chkTemp_, v.Temp);
    SetTickedSilently(checkWGT_, v.Weigher);
    SetTickedSilently(chkPreAlarm_, v.PreAlarmTicked);
    SetTickedSilently(chkAlarm_, v.AlarmTicked);

    labTrendPeriod_->setVisible(v.TrendPeriodVisible);
    txtTrendPeriod_->setVisible(v.TrendPeriodVisible);
    txtNumWg_->setVisible(v.WeigherVisible);
    upDown1_->setVisible(v.WeigherVisible);
    for (QWidget* w : std::initializer_list<QWidget*> { txtCon_, txtCard_, txtCan_, chkPreAlarm_, txtPreAlarm_,
             chkAlarm_, txtAlarm_, txtTechName_, label1_, label2_, label3_, label4_0_, label4_1_, label5_, label6_ })
        w->setVisible(v.ChannelControlsVisible);
    // CardVisible narrows the group just switched, so it must come second and count only while the
    // group is shown. With ChannelControlsVisible false and CardVisible true, applying it anyway
    // would leave the card box and its caption standing alone.
    if (v.ChannelControlsVisible) {
        txtCard_->setVisible(v.CardVisible);
        label2_->setVisible(v.CardVisible);
    }
    // From here on the calls also undo the constructor's general lock for these five controls;
    // whatever is not listed stays locked.
    chkPreAlarm_->setEnabled(v.ThresholdChecksEnabled);
    chkAlarm_->setEnabled(v.ThresholdChecksEnabled);
    txtPreAlarm_->setEnabled(v.PreAlarmEnabled);
    txtAlarm_->setEnabled(v.AlarmEnabled);
    cmdYES_->setEnabled(v.SaveEnabled);
}

// The filter sees FocusIn before the box does. The caret move is queued with a zero timer so that
// it runs after the box's own focus handling, which may move the caret or select the text. The box
// is the timer's context, so the callback is dropped if the box is destroyed first.
bool prop_Analog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtTechName_ && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, txtTechName_, [box = txtTechName_] { box->setCursorPosition(1); });
    return QWidget::eventFilter(watched, event);
}

// --- prop_PID_Param ---------------------------------------------------------

prop_PID_Param::prop_PID_Param(PidParamLogic& logic, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , logic_(logic)
    , chkOutSign_(CheckBox(this, PidParamLogic::Captions()[10], QStringLiteral("chkOutSign")))
    , cmdSend_(Button(this, QStringLiteral("ЗАПИСАТЬ"), QStringLiteral("cmdSend")))
    , cmdRecieve_(Button(this, QStringLiteral("ПРОЧИТАТЬ"), QStringLiteral("cmdRecieve")))
    , cmdAuto_(Button(this, QStringLiteral("перевести в авт.режим"), QStringLiteral("cmdAuto")))
    , cmdHandRegime_(Button(this, QStringLiteral("перевести в ручн.режим"), QStringLiteral("cmdHandRegime")))
    , cmdOutByte_(Button(this, QStringLiteral("вывести байт"), QStringLiteral("cmdOutByte")))
    , txtOutByte_(TextBox(this, QStringLiteral("txtOutByte")))
{
    setObjectName(QStringLiteral("prop_PID_Param"));
    setWindowTitle(QStringLiteral("ПАРАМЕТРЫ PID-регулятора"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The byte is not part of the exchange: Refresh leaves this box alone, and its text is read
    // when cmdOutByte_ is clicked.
    txtOutByte_->setText(QStringLiteral("0"));

    const auto captions = PidParamLogic::Captions();
    auto* grid = new QGridLayout;
    int r = 0;
    // One row per parameter. The arrays must be complete before the connections and the first
    // Refresh, which index all ParamCount entries without a null check.
    for (int i = 0; i < PidParamLogic::ParamCount; ++i) {
        auto* option = new QRadioButton(this);
        option->setObjectName(QStringLiteral("optPar_%1").arg(i));
        optPar_[size_t(i)] = option;
        txtParam_[size_t(i)] = TextBox(this, QStringLiteral("txtParam_%1").arg(i));
        grid->addWidget(option, r, 0);
        if (i < PidParamLogic::ParamCount - 1) {
            // Rows 0 to 6 are named labParam_0 to labParam_6, then numbering restarts: row 7
            // becomes Label1 and row 8 Label2.
            const QString name = i < 7 ? QStringLiteral("labParam_%1").arg(i) : QStringLiteral("Label%1").arg(i - 6);
            auto* label = NamedCaption(this, captions[size_t(i)], name);
            label->setWordWrap(true);
            grid->addWidget(label, r, 1);
        } else {
            grid->addWidget(chkOutSign_, r, 1);
        }
        grid->addWidget(txtParam_[size_t(i)], r++, 2);
        // After the last writable row the send button and a dividing line take a grid row each, so
        // from there on r runs two ahead of i: parameter WritableCount lands in grid row
        // WritableCount + 2.
        if (i == PidParamLogic::WritableCount - 1) {
            grid->addWidget(cmdSend_, r++, 2);
            auto* line = new QFrame(this);
            line->setObjectName(QStringLiteral("Line1"));
            line->setFrameShape(QFrame::HLine);
            grid->addWidget(line, r++, 0, 1, 3);
        }
    }
    grid->setColumnStretch(1, 1);
    auto* modes = new QHBoxLayout;
    modes->addWidget(cmdAuto_);
    modes->addWidget(cmdHandRegime_);
    modes->addWidget(cmdOutByte_);
    modes->addWidget(txtOutByte_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(modes);
    layout->addWidget(cmdRecieve_);

    for (int i = 0; i < PidParamLogic::ParamCount; ++i) {
        connect(optPar_[size_t(i)], &QRadioButton::clicked, this, [this, i] { logic_.optPar_Click(i); });
        // Typed text goes straight into the exchange, which Refresh reads back, so a repaint does
        // not by itself wipe out what the operator has entered.
        connect(txtParam_[size_t(i)], &QLineEdit::textEdited, this,
            [this, i](const QString& text) { logic_.Exchange().txtParam[size_t(i)] = text; });
    }
    // None of these handlers calls Refresh; repainting waits for the logic to call changed.
    connect(cmdSend_, &QPushButton::clicked, this, [this] { logic_.cmdSend_Click(); });
    connect(cmdRecieve_, &QPushButton::clicked, this, [this] { logic_.cmdRecieve_Click(); });
    connect(cmdAuto_, &QPushButton::clicked, this, [this] { logic_.cmdAuto_Click(); });
    connect(cmdHandRegime_, &QPushButton::clicked, this, [this] { logic_.cmdHandRegime_Click(); });
    connect(cmdOutByte_, &QPushButton::clicked, this, [this] { logic_.cmdOutByte_Click(txtOutByte_->text()); });
    connect(chkOutSign_, &QCheckBox::clicked, this, [this](bool ticked) { logic_.chkOutSign_Click(ticked); });

    // Set before Form_Load so that a change reported during loading repaints too. The logic has a
    // single callback, so two windows on one logic would take it from each other, and the first
    // destroyed would clear it for both.
    logic_.changed = [this] { Refresh(); };
    logic_.Form_Load(index);
    Refresh();
}

// Detaches the window from the logic, which lives on. The callback holds a raw this, so leaving it
// set would let a later change call Refresh on a destroyed window. The child widgets still exist
// in this body, so a change reported by Form_Unload can still be painted.
prop_PID_Param::~prop_PID_Param()
{
    logic_.Form_Unload();
    logic_.changed = nullptr;
}

void prop_PID_Param::Refresh()
{
    for (int i = 0; i < PidParamLogic::ParamCount; ++i) {
        QLineEdit* box = txtParam_[size_t(i)];
        SetTextWhenChanged(box, logic_.Exchange().txtParam[size_t(i)]);
        box->setStyleSheet(ColourSheet(logic_.RowColour(i)));
        const QSignalBlocker block(optPar_[size_t(i)]);
        // SelectedParam counts from one: a value of 3 ticks optPar_[2]. The radio buttons share a
        // parent and are exclusive, so Qt releases the old row when another is ticked, not through
        // setChecked(false).
        optPar_[size_t(i)]->setChecked(logic_.SelectedParam() == i + 1);
    }
    SetTickedSilently(chkOutSign_, logic_.OutSign());
    cmdSend_->setEnabled(logic_.SendEnabled());
    cmdRecieve_->setEnabled(logic_.RecieveEnabled());
}

// --- frmProperty_GateMarker -------------------------------------------------

frmProperty_GateMarker::frmProperty_GateMarker(PlantContext& plant, int index, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , cmdSave_(Button(this, QStringLiteral("ПРИМЕНИТЬ"), QStringLiteral("cmdSave")))
{
    setObjectName(QStringLiteral("frmProperty_GateMarker"));
    setWindowTitle(QStringLiteral("ЗАДВИЖКА-МАРКЕРЫ"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The values are read once into this local copy and the window keeps no link to the plant, so
    // showing newer settings takes a new window.
    const MarkerGateDialogView v = ShowMarkerGate(plant, index);

    auto box = [this](const QString& name, const QString& text) {
        QLineEdit* b = TextBox(this, name);
        b->setText(text);
        return b;
    };
    // A box hidden here stays hidden when the window is shown, because Qt skips children that were
    // hidden explicitly.
    auto check = [this](const QString& text, const QString& name, bool ticked, bool visible = true) {
        QCheckBox* c = CheckBox(this, text, name);
        c->setChecked(ticked);
        c->setVisible(visible);
        return c;
    };

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NamedCaption(this, v.Index, QStringLiteral("labIndex")));
    auto* names = new QGridLayout;
    names->addWidget(NamedCaption(this, QStringLiteral("НАИМЕНОВАНИЕ")), 0, 0);
    names->addWidget(box(QStringLiteral("txtNameEquip"), v.NameEquip), 0, 1);
    names->addWidget(NamedCaption(this, QStringLiteral("ТЕХ. НОМЕР")), 1, 0);
    names->addWidget(box(QStringLiteral("txtTechName"), v.TechName), 1, 1);
    layout->addLayout(names);

    layout->addWidget(NamedCaption(this, QStringLiteral("АДРЕСА МАРКЕРОВ")));
    auto* markers = new QGridLayout;
    markers->addWidget(NamedCaption(this, QStringLiteral("КОНТР")), 0, 1);
    markers->addWidget(NamedCaption(this, QStringLiteral("МАРКЕР/  РЕГИСТР")), 0, 2);
    markers->addWidget(NamedCaption(this, QStringLiteral("НОМЕР БИТА (0-15)")), 0, 3);
    // Index k ties a caption to ContrMark[k], Marker[k] and Bit[k], so the order here must follow
    // the view's. If CommandRows grows, the added entries are null pointers and their captions
    // come out blank until texts are added.
    const char* commandCaptions[MarkerGateDialogView::CommandRows] = {
        "КОМАНДА \"ЗАКРЫТЬ \"",
        "КОМАНДА \"ОТКРЫТЬ\" ",
        "КОМАНДА \"ЗАКРЫВАТЬ ПО ВРЕМЕНИ\"",
        "КОМАНДА \"ОТКРЫВАТЬ ПО ВРЕМЕНИ\"",
        "КОМАНДА \"СТОП\"",
    };
    // Row 0 holds the column headings. The loop leaves r at CommandRows + 1, where the duration
    // row goes.
    int r = 1;
    for (int k = 0; k < MarkerGateDialogView::CommandRows; ++k, ++r) {
        markers->addWidget(NamedCaption(this, QString::fromUtf8(commandCaptions[k])), r, 0);
        markers->addWidget(box(QStringLiteral("txtContrMark_%1").arg(k), v.ContrMark[size_t(k)]), r, 1);
        markers->addWidget(box(QStringLiteral("txtMarker_%1").arg(k), v.Marker[size_t(k)]), r, 2);
        markers->addWidget(box(QStringLiteral("txtBit_%1").arg(k), v.Bit[size_t(k)]), r, 3);
    }
    markers->addWidget(NamedCaption(this, QStringLiteral("ПРОДОЛЖИТЕЛЬНОСТЬ ВКЛЮЧ.")), r, 0);
    markers->addWidget(box(QStringLiteral("txtContrDur"), v.ContrDur), r, 1);
    markers->addWidget(box(QStringLiteral("txtMarkDur"), v.MarkDur), r++, 2);
    layout->addLayout(markers);

    auto* inputs = new QGridLayout;
    inputs->addWidget(NamedCaption(this, QStringLiteral("контр")), 0, 1);
    inputs->addWidget(NamedCaption(this, QStringLiteral("модуль")), 0, 2);
    inputs->addWidget(NamedCaption(this, QStringLiteral("канал")), 0, 3);
    inputs->addWidget(NamedCaption(this, QStringLiteral("инверс.  контроля")), 0, 4);
    // Index 0 is the closed check and 1 the open one, here as in the name suffixes and the view's
    // arrays.
    const char* inputCaptions[2] = { "АДРЕС КОНТРОЛЯ \"ЗАКРЫТО\"", "АДРЕС КОНТРОЛЯ \"ОТКРЫТО\"" };
    for (int j = 0; j < 2; ++j) {
        inputs->addWidget(NamedCaption(this, QString::fromUtf8(inputCaptions[j])), j + 1, 0);
        inputs->addWidget(box(QStringLiteral("txtContr_%1").arg(j), v.Contr[size_t(j)]), j + 1, 1);
        inputs->addWidget(box(QStringLiteral("txtMod_%1").arg(j), v.Mod[size_t(j)]), j + 1, 2);
        inputs->addWidget(box(QStringLiteral("txtChann_%1").arg(j), v.Chann[size_t(j)]), j + 1, 3);
        inputs->addWidget(check({}, QStringLiteral("chkNorm_%1").arg(j), v.Norm[size_t(j)]), j + 1, 4);
    }
    layout->addLayout(inputs);

    layout->addWidget(check(QStringLiteral("начальная задвижка"), QStringLiteral("chkBegGate"), v.BegGate));
    layout->addWidget(
        check(QStringLiteral("открывать вручную"), QStringLiteral("chkArmGate"), v.ArmGate, v.ArmGateVisible));
    layout->addWidget(check(QStringLiteral("управление с верхнего уровня "), QStringLiteral("chkHiLev"), v.HiLev));
    layout->addWidget(check(QStringLiteral("местное управление"), QStringLiteral("chkArmContr"), v.ArmContr));
    layout->addWidget(
        check(QStringLiteral("не закрывать задвижку при авариях в маршруте"), QStringLiteral("chkNoSwOff"), v.NoSwOff));
    layout->addWidget(
        check(QStringLiteral("не закрывать задвижку при остановках"), QStringLiteral("chkNoClosed"), v.NoClosed));
    layout->addWidget(
        check(QStringLiteral("принадлежность к системе задвижек"), QStringLiteral("chkSys"), v.SysTicked));
    auto* system = new QHBoxLayout;
    QLabel* labSys = NamedCaption(this, QStringLiteral("номер задвижечной системы"), QStringLiteral("labSys"));
    QLineEdit* txtSys = box(QStringLiteral("txtSys"), v.Sys);
    // The system number and the two check boxes after it share SysDetailsVisible. It is applied
    // once, while the window is built, with no handler to switch it later.
    labSys->setVisible(v.SysDetailsVisible);
    txtSys->setVisible(v.SysDetailsVisible);
    system->addWidget(labSys);
    system->addWidget(txtSys);
    layout->addLayout(system);
    layout->addWidget(check(QStringLiteral("разрешить открытие при работе маршрута"),
        QStringLiteral("chkSysEnableOpen"), v.SysEnableOpen, v.SysDetailsVisible));
    layout->addWidget(check(QStringLiteral("задвижка над бункером для относов"), QStringLiteral("chkSysLifting"),
        v.SysLifting, v.SysDetailsVisible));
    QLabel* labOpen = NamedCaption(this, QStringLiteral("ОТКРЫТО"), QStringLiteral("labOpen"));
    QLabel* labClose = NamedCaption(this, QStringLiteral("ЗАКРЫТО"), QStringLiteral("labClose"));
    labOpen->hide();
    labClose->hide();
    layout->addWidget(labOpen);
    layout->addWidget(labClose);
    layout->addWidget(cmdSave_);

    // A view: the record's settings are edited where the plan is built. The
    // state timer stays off and "ПРИМЕНИТЬ" locked with the rest, so only the
    // window's close box reacts.
    for (QWidget* control : findChildren<QWidget*>())
        if (!qobject_cast<QFrame*>(control))  // labels and lines stay
            control->setEnabled(false);
}

// --- ChannelDialogWindows ---------------------------------------------------

ChannelDialogWindows::ChannelDialogWindows(PlantContext& plant, QWidget* owner)
    : plant_(plant)
    , owner_(owner)
    , ownExchange_(LinkPidExchange(plant) ? nullptr : std::make_unique<PidDialogExchange>())
    , pid_(std::make_unique<PidParamLogic>(plant, ownExchange_ ? *ownExchange_ : *LinkPidExchange(plant)))
    , items_(plant.tables,
          {
              { MenuWindow::prop_Analog, [this](int index) { ShowAnalog(index); } },
              { MenuWindow::prop_PID_Param, [this](int index) { ShowPidParam(index); } },
              { MenuWindow::frmProperty_GateMarker, [this](int index) { ShowGateMarker(index); } },
          })
{
}

// The windows must go before the members. The PID window's destructor calls into *pid_, so left to
// the owner it could run after the logic is gone. A window already deleted has cleared its
// QPointer, and deleting null does nothing.
ChannelDialogWindows::~ChannelDialogWindows()
{
    delete analog_.data();
    delete pidParam_.data();
    delete gateMarker_.data();
}

// The table behind items_, built in the constructor, maps each window kind to its Show method. Its
// callbacks hold this, so the object must outlive their use.
void ChannelDialogWindows::Register(WindowRegistry& windows)
{
    items_.Register(windows);
}

bool ChannelDialogWindows::Show(const MenuRequest& request)
{
    return items_.Show(request);
}

// The factory lambda captures index by reference, so it has to run before this call returns; the
// same goes for the two methods below.
prop_Analog* ChannelDialogWindows::ShowAnalog(int index)
{
    return ReloadWindow(analog_, [&] { return new prop_Analog(plant_, index, owner_); });
}

// PID windows opened here share one logic object. An earlier window must be destroyed before the
// next is constructed, or its destructor would unload the logic and clear the callback after the
// new window has loaded.
prop_PID_Param* ChannelDialogWindows::ShowPidParam(int index)
{
    return ReloadWindow(pidParam_, [&] { return new prop_PID_Param(*pid_, index, owner_); });
}

frmProperty_GateMarker* ChannelDialogWindows::ShowGateMarker(int index)
{
    return ReloadWindow(gateMarker_, [&] { return new frmProperty_GateMarker(plant_, index, owner_); });
}

// The PID and gate windows stay open. Closing also deletes the analog window and empties analog_,
// so a later call finds nothing to close.
void ChannelDialogWindows::CloseOnResize()
{
    if (analog_)
        analog_->close();
}

}  // namespace granary
