/*
 * Lets the operator set up a blend over two lines, each fed by two regulators. The window does no
 * calculation: typing, button clicks, the tick box and focus moves are passed to blend_, and
 * Refresh then copies its texts, colours, message and focus back into the widgets. Init has to
 * succeed before the window is shown, because it loads the regulators and the captions. Nothing is
 * applied to the devices until SetJob has been confirmed; leaving any other way discards the
 * figures.
 */
#include "ui/main/milling_blend_window.h"

#include "devices/start_devices.h"
#include "plant/plant_context.h"
#include "util/dialog_service.h"
#include "util/form_helpers.h"
#include "util/vb_color.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace granary {

namespace {

// Gives widgets the object name that matches their enumerator. None yields an empty name. There is
// no default branch, so a compiler that checks switches can report an enumerator left out.
const char* ControlName(BlendControl c)
{
    switch (c) {
    case BlendControl::txtLineMaxStream:
        return "txtLineMaxStream";
    case BlendControl::txtLine1Stream:
        return "txtLine1Stream";
    case BlendControl::txtLine2Stream:
        return "txtLine2Stream";
    case BlendControl::txtLine1StreamRel:
        return "txtLine1StreamRel";
    case BlendControl::txtLine2StreamRel:
        return "txtLine2StreamRel";
    case BlendControl::txtLine1Stream1Rel:
        return "txtLine1Stream1Rel";
    case BlendControl::txtLine1Stream2Rel:
        return "txtLine1Stream2Rel";
    case BlendControl::txtLine2Stream1Rel:
        return "txtLine2Stream1Rel";
    case BlendControl::txtLine2Stream2Rel:
        return "txtLine2Stream2Rel";
    case BlendControl::cmd50x50:
        return "cmd50x50";
    case BlendControl::cmd50x50_1:
        return "cmd50x50_1";
    case BlendControl::cmd50x50_2:
        return "cmd50x50_2";
    case BlendControl::cmdCalcOptimalStreams:
        return "cmdCalcOptimalStreams";
    case BlendControl::chkNotChange:
        return "chkNotChange";
    case BlendControl::cmdSetJob:
        return "cmdSetJob";
    case BlendControl::cmdCancel:
        return "cmdCancel";
    case BlendControl::cmdQuit:
        return "cmdQuit";
    case BlendControl::None:
        break;
    }
    return "";
}

QLabel* Label(const QString& text, QWidget* parent, const char* name = nullptr)
{
    auto* label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

// A value label: sunken, as the boxes beside it.
QLabel* ValueLabel(QWidget* parent, const char* name)
{
    QLabel* label = Label({}, parent, name);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setMinimumWidth(80);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Changes only the background colour of the box. Refresh calls this for every box after each
// keystroke, so an unchanged colour returns early and spares a palette change and the repaint that
// follows.
void Paint(QLineEdit& box, qint32 vbColor)
{
    QPalette palette = box.palette();
    const QColor color = ToQColor(vbColor);
    if (palette.color(QPalette::Base) == color)
        return;
    palette.setColor(QPalette::Base, color);
    box.setPalette(palette);
}

}  // namespace

// Builds and lays out the widgets but loads no figures. The boxes and buttons are created before
// the layouts, which fetch them from the maps by BlendControl: looking up a missing key with []
// would insert a null pointer and hand it to the layout.
frmMillingBlend::frmMillingBlend(PlantContext& plant, frmStartDevices& host, QWidget* owner)
    : QDialog(owner)
    , plant_(plant)
    , host_(host)
    , chkNotChange_(new QCheckBox(QStringLiteral("зафиксировать величину"), this))
    , lblLineMaxStream_(Label(QStringLiteral("Максимальная производительность одной линии"), this, "lblLineMaxStream"))
    , lblGeneralStreamLabel_(
          Label(QStringLiteral("Общая производительность обеих линий"), this, "lblGeneralStreamLabel"))
    , lblGeneralStream_(ValueLabel(this, "lblGeneralStream"))
    , lblLine1Weight_(Label(QStringLiteral("Линия 1"), this, "lblLine1Weight"))
    , lblLine2Weight_(Label(QStringLiteral("Линия 2"), this, "lblLine2Weight"))
    , msgBar_(new QStatusBar(this))
{
    setObjectName(QStringLiteral("frmMillingBlend"));
    setWindowTitle(QStringLiteral("Задание помольной партии"));
    setAttribute(Qt::WA_DeleteOnClose);
    chkNotChange_->setObjectName(QStringLiteral("chkNotChange"));
    msgBar_->setObjectName(QStringLiteral("MsgBar"));
    msgBar_->setSizeGripEnabled(false);

    for (BlendControl c : { BlendControl::txtLineMaxStream, BlendControl::txtLine1Stream, BlendControl::txtLine2Stream,
             BlendControl::txtLine1StreamRel, BlendControl::txtLine2StreamRel, BlendControl::txtLine1Stream1Rel,
             BlendControl::txtLine1Stream2Rel, BlendControl::txtLine2Stream1Rel, BlendControl::txtLine2Stream2Rel }) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(ControlName(c)));
        box->setAlignment(Qt::AlignRight);
        box->setAutoFillBackground(true);
        boxes_[c] = box;
        // textEdited comes from the operator's typing only: the window's own
        // writes start no recalculation.
        connect(box, &QLineEdit::textEdited, this, [this, c](const QString& text) {
            blend_.Type(c, text);
            Refresh();
        });
    }
    const QString half = QStringLiteral("50% x 50%");
    const std::pair<BlendControl, QString> buttons[] = {
        { BlendControl::cmd50x50, half },
        { BlendControl::cmd50x50_1, half },
        { BlendControl::cmd50x50_2, half },
        { BlendControl::cmdCalcOptimalStreams, QStringLiteral("Рассчитать оптимальные производительности линий") },
        { BlendControl::cmdSetJob, QStringLiteral("Установить задание") },
        { BlendControl::cmdCancel, QStringLiteral("Отмена") },
        { BlendControl::cmdQuit, QStringLiteral("Выход") },
    };
    for (const auto& [c, text] : buttons) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QString::fromLatin1(ControlName(c)));
        buttons_[c] = button;
    }
    // These four only change figures, so they share one handler that passes the control to blend_.
    // The other three buttons can end the window and are connected one by one.
    for (BlendControl c : { BlendControl::cmd50x50, BlendControl::cmd50x50_1, BlendControl::cmd50x50_2,
             BlendControl::cmdCalcOptimalStreams }) {
        connect(buttons_[c], &QPushButton::clicked, this, [this, c] {
            blend_.Click(c);
            Refresh();
        });
    }
    connect(buttons_[BlendControl::cmdSetJob], &QPushButton::clicked, this, &frmMillingBlend::SetJob);
    // "Отмена" is the default and the cancel button: Enter (unless another
    // button has the focus) and Esc close the window with nothing applied.
    buttons_[BlendControl::cmdCancel]->setDefault(true);
    connect(buttons_[BlendControl::cmdCancel], &QPushButton::clicked, this, &QDialog::reject);
    // "Выход" ends the dialog exactly as "Отмена" does, with the rejected result.
    connect(buttons_[BlendControl::cmdQuit], &QPushButton::clicked, this, &QDialog::reject);
    // clicked comes from the operator only. With toggled, the setChecked call in Refresh would
    // come back here and start another round.
    connect(chkNotChange_, &QCheckBox::clicked, this, [this](bool ticked) {
        blend_.SetNotChange(ticked);
        Refresh();
    });
    // The application reports focus changes of all its windows here, so FocusChanged has to sort
    // out which widgets are its own. The connection is kept for the destructor to cut.
    focusWatch_
        = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });

    static constexpr const char* regulatorNames[4][3] = {
        { "lblURZ11Percent", "lblURZ11Weight", "lblLine1Stream1" },
        { "lblURZ12Percent", "lblURZ12Weight", "lblLine1Stream2" },
        { "lblURZ21Percent", "lblURZ21Weight", "lblLine2Stream1" },
        { "lblURZ22Percent", "lblURZ22Weight", "lblLine2Stream2" },
    };
    for (size_t r = 0; r < 4; ++r) {
        lblURZPercent_[r] = Label({}, this, regulatorNames[r][0]);
        lblURZWeight_[r] = Label({}, this, regulatorNames[r][1]);
        lblStream_[r] = ValueLabel(this, regulatorNames[r][2]);
    }

    // The flow runs from the regulators up to the lines and to the total.
    auto* top = new QGridLayout;
    top->addWidget(lblLineMaxStream_, 0, 0);
    top->addWidget(boxes_[BlendControl::txtLineMaxStream], 0, 1);
    top->addWidget(lblGeneralStreamLabel_, 1, 0);
    top->addWidget(lblGeneralStream_, 1, 1);
    top->addWidget(chkNotChange_, 1, 2);

    auto* flow = new QGridLayout;
    auto addLine = [&](int line, int column) {
        const BlendControl share = line == 0 ? BlendControl::txtLine1StreamRel : BlendControl::txtLine2StreamRel;
        const BlendControl stream = line == 0 ? BlendControl::txtLine1Stream : BlendControl::txtLine2Stream;
        flow->addWidget(Label(line == 0 ? QStringLiteral("Линия 1, %") : QStringLiteral("Линия 2, %"), this,
                            line == 0 ? "lblLine1Percent" : "lblLine2Percent"),
            0, column);
        flow->addWidget(boxes_[share], 1, column);
        flow->addWidget(line == 0 ? lblLine1Weight_ : lblLine2Weight_, 2, column);
        flow->addWidget(boxes_[stream], 3, column);
    };
    addLine(0, 0);
    flow->addWidget(buttons_[BlendControl::cmd50x50], 1, 1, 1, 2);
    addLine(1, 3);
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    flow->addWidget(separator, 4, 0, 1, 4);
    static constexpr BlendControl regulatorShares[4] = { BlendControl::txtLine1Stream1Rel,
        BlendControl::txtLine1Stream2Rel, BlendControl::txtLine2Stream1Rel, BlendControl::txtLine2Stream2Rel };
    auto* regulators = new QGridLayout;
    for (int r = 0; r < 4; ++r) {
        // Gives columns 0, 2, 5 and 7 for r = 0 to 3. Columns 1 and 6 stay free for the "50% x
        // 50%" button between the two regulators of each line, and the minimum width of column 4
        // keeps the lines apart.
        const int column = r < 2 ? r * 2 : r * 2 + 1;
        regulators->addWidget(lblURZPercent_[static_cast<size_t>(r)], 0, column);
        regulators->addWidget(boxes_[regulatorShares[r]], 1, column);
        regulators->addWidget(lblURZWeight_[static_cast<size_t>(r)], 2, column);
        regulators->addWidget(lblStream_[static_cast<size_t>(r)], 3, column);
    }
    regulators->addWidget(buttons_[BlendControl::cmd50x50_1], 1, 1);
    regulators->addWidget(buttons_[BlendControl::cmd50x50_2], 1, 6);
    regulators->setColumnMinimumWidth(4, 24);

    auto* commands = new QHBoxLayout;
    commands->addWidget(buttons_[BlendControl::cmdCalcOptimalStreams]);
    commands->addStretch();
    commands->addWidget(buttons_[BlendControl::cmdSetJob]);
    commands->addWidget(buttons_[BlendControl::cmdCancel]);
    commands->addWidget(buttons_[BlendControl::cmdQuit]);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(flow);
    layout->addLayout(regulators);
    layout->addLayout(commands);
    layout->addWidget(msgBar_);
}

// By the time the base class deletes the child widgets, this class's own members are gone, and
// FocusChanged would still read the maps and blend_.
frmMillingBlend::~frmMillingBlend()
{
    // The children go before QObject would cut the connection, and their
    // going moves the focus.
    disconnect(focusWatch_);
}

// Returns null for None or for a control that is not a box. Refresh relies on this, since the
// focused control may just as well be a button.
QLineEdit* frmMillingBlend::Box(BlendControl box) const
{
    const auto it = boxes_.find(box);
    return it == boxes_.end() ? nullptr : it->second;
}

QPushButton* frmMillingBlend::Button(BlendControl button) const
{
    const auto it = buttons_.find(button);
    return it == buttons_.end() ? nullptr : it->second;
}

// Reads the four regulators and loads blend_ with them and the line maximum kept in the host's
// settings. If the reading fails, the operator sees the error and false is returned with the
// widgets still unfilled, so the caller must not show the window.
bool frmMillingBlend::Init(const std::array<int, 4>& regulators)
{
    QString error;
    const std::optional<std::array<BlendRegulator, 4>> read
        = ReadBlendRegulators(plant_.devices, plant_.tables, regulators, error);
    if (!read) {
        plant_.dialogs.MsgBox(error, DialogButtons::Ok, DialogIcon::Critical, windowTitle());
        return false;
    }
    blend_.Load(*read, host_.Settings.MillingBlendLineMaxStream);
    const BlendCaptions& c = blend_.Captions();
    // The captions are copied only here. Refresh leaves them alone, so they stay as loaded while
    // the figures change.
    lblLineMaxStream_->setText(c.lblLineMaxStream);
    lblGeneralStreamLabel_->setText(c.lblGeneralStreamLabel);
    lblLine1Weight_->setText(c.lblLine1Weight);
    lblLine2Weight_->setText(c.lblLine2Weight);
    for (size_t r = 0; r < 4; ++r) {
        lblURZWeight_[r]->setText(c.lblURZWeight[r]);
        lblURZPercent_[r]->setText(c.lblURZPercent[r]);
    }
    Refresh();
    return true;
}

// Tells blend_ which control has the focus now. A widget that is none of its own, or no widget at
// all, counts as None.
void frmMillingBlend::FocusChanged(QWidget* now)
{
    // Refresh moves the focus itself, and without this check that move would be reported to blend_
    // as the operator's and start a nested Refresh.
    if (refreshing_)
        return;
    BlendControl control = BlendControl::None;
    for (const auto& [c, box] : boxes_)
        if (box == now)
            control = c;
    for (const auto& [c, button] : buttons_)
        if (button == now)
            control = c;
    if (now == chkNotChange_)
        control = BlendControl::chkNotChange;
    // Returning to the control blend_ already holds as focused, for example after the application
    // was left and None was not recorded, needs no new pass.
    if (control == blend_.Focus())
        return;
    blend_.SetFocus(control);
    Refresh();
}

// Asks before applying. The second button, "No", is the default, so pressing Enter straight away
// applies nothing. The dialog is accepted only when SetMillingBlendJob returns true; otherwise the
// window stays open with the figures as they are.
void frmMillingBlend::SetJob()
{
    QString title = QStringLiteral("Внимание!");
    const qint32 answer = MsgBoxActive(plant_.dialogs,
        QStringLiteral("Вы уверены, что вы хотите произвести") + QStringLiteral(" установку рассчитанных значений"),
        title, MsgBoxStyle::YesNo | MsgBoxStyle::Question | MsgBoxStyle::DefaultButton2);
    if (answer != static_cast<qint32>(DialogResult::Yes))
        return;
    if (SetMillingBlendJob(blend_, plant_.devices, host_.Settings, host_.DevicesIni))
        accept();
}

// Copies the whole state of blend_ into the widgets and must follow every call that changes it.
// refreshing_ stays set to the very end, past the focus move, so that FocusChanged ignores what
// happens in between.
void frmMillingBlend::Refresh()
{
    refreshing_ = true;
    for (const auto& [c, box] : boxes_) {
        const BlendBox& shown = blend_.Box(c);
        // setText puts the cursor at the end and clears the undo history. Skipping equal text lets
        // the operator go on typing in the middle of a number: after "15" is edited to "125", the
        // cursor stays behind the 2 as long as blend_ keeps that text.
        if (box->text() != shown.Text)
            box->setText(shown.Text);
        Paint(*box, shown.BackColor);
    }
    lblGeneralStream_->setText(blend_.lblGeneralStream());
    for (int r = 0; r < 4; ++r)
        lblStream_[static_cast<size_t>(r)]->setText(blend_.lblStream(r));
    // A message already on display is not shown again.
    if (msgBar_->currentMessage() != blend_.MsgBar())
        msgBar_->showMessage(blend_.MsgBar());
    buttons_[BlendControl::cmdSetJob]->setEnabled(blend_.JobEnabled());
    chkNotChange_->setChecked(blend_.NotChange());
    // A check that failed put the focus into its box.
    if (QLineEdit* box = Box(blend_.Focus()); box && !box->hasFocus())
        box->setFocus();
    refreshing_ = false;
}

// Opens the window and returns it, or returns null when the host has no plant or the regulators
// can't be read. The window deletes itself on closing, so the returned pointer must not be used
// after that.
frmMillingBlend* ShowMillingBlend(frmStartDevices& host, const std::array<int, 4>& regulators, QWidget* owner)
{
    PlantContext* plant = host.Plant();
    if (!plant)
        return nullptr;
    if (owner) {
        // Keeps one such window per owner: earlier ones are closed without applying their figures.
        // Without an owner there is nothing to search, and earlier windows stay open.
        for (frmMillingBlend* previous : owner->findChildren<frmMillingBlend*>(Qt::FindDirectChildrenOnly))
            previous->close();
    }
    auto* window = new frmMillingBlend(*plant, host, owner);
    if (!window->Init(regulators)) {
        // Deleted directly because a window that was never shown won't be closed, and so wouldn't
        // delete itself.
        delete window;
        return nullptr;
    }
    // Blocks input to the owner's window while the blend is being set; it has to be set before
    // show() to take effect.
    window->setWindowModality(Qt::WindowModal);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace granary
