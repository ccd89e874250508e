/*
 * Shows the silos of one bin block as clickable boxes on a control panel, or the fixed properties
 * of the same selection. SiloPanelModel supplies layout and box contents; the window places
 * widgets and redraws them every five seconds once a block is shown. A click arrives through
 * eventFilter as a box number, boxSilo_ turns it into a silo index, and boxes_ turns that into the
 * widget. Child windows share one record, siloSelections.HandOver: it is filled before the window
 * opens and read back in its finished handler, so only one may be open at a time.
 */
#include "ui/operator/silo_panel_ui.h"

#include "controls/window_helpers.h"
#include "mimic/display_record.h"
#include "mimic/element_creators.h"
#include "mimic/element_display.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "silos/silo_selection_state.h"
#include "silos/silo_selections.h"
#include "ui/operator/silo_value_windows_ui.h"
#include "ui/operator/silo_windows_ui.h"
#include "util/input_parsers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace granary {

namespace {

// Converts twips to pixels at 15 twips a pixel, rounded to the nearest: 825 gives 55, 890 gives 59
// (59.33), and -120 gives -8.
int Px(qint32 twips)
{
    return qRound(twips / 15.0);
}

// The way back is exact, so Px(Tw(n)) returns n; only twip values that are not multiples of 15
// lose something in Px.
qint32 Tw(int pixels)
{
    return pixels * 15;
}

// Design sizes of the control panel, in twips.
constexpr qint32 ControlFrameWidth = 3600 + 240;  // optTop's width + 240
constexpr qint32 ControlFrameHeight = 1500;
constexpr qint32 AdjacentWidth = 5100;
constexpr qint32 AdjacentHeight = 720;
constexpr qint32 BinBlockHeight = 900;
constexpr qint32 CancelWidthTw = 1215;
constexpr qint32 CancelHeightTw = 375;
constexpr qint32 BinBlockOffset = 120;  // fraBinBlock's left from fraAdjacentSilSel's, as designed

}  // namespace

QFont SilageBoxFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(8.25);
    f.setBold(true);
    return f;
}

// The size comes from the shape and stays as set here. The mask limits both painting and mouse
// hits to the clipped outline, so neighbouring boxes may overlap in their corners without stealing
// each other's clicks.
SilageBox::SilageBox(qint16 kind, QWidget* parent)
    : QWidget(parent)
    , shape_(SilageShape(kind, SilageBoxTwips, SilageBoxTwips))
{
    setFont(SilageBoxFont());
    resize(shape_.W, shape_.H);
    // Clicks outside the shape fall through to the layout behind it.
    if (shape_.Clipped)
        setMask(shape_.Clip);
    // Until the first repaint the box shows its outline in black.
    view_.Kind = kind;
    view_.Outline = Qt::black;
}

// Only stores the view and the tooltip; nothing is redrawn until the caller asks for it, as
// RedrawSilage does with repaint or update.
void SilageBox::SetView(const SilageBoxView& view)
{
    view_ = view;
    setToolTip(view.Texts.ToolTip);
}

// Paints from back to front: background, shape, centre mark, then text, so that the text stays
// readable on top. A view without lines ends after the mark.
void SilageBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), view_.Back);
    DrawSilageShape(p, shape_, view_.PenWidth, view_.Outline);
    if (view_.CentreMark)
        DrawCentreMark(p, shape_, *view_.CentreMark);
    const QStringList& lines = view_.Texts.Lines;
    if (lines.isEmpty())
        return;
    p.setFont(font());
    p.setPen(Qt::black);
    // With AllLines the lines form one block centred vertically: a block 41 high in a box 55 high
    // starts at (55 - 41) / 2 = 7. A block as high as the box or higher starts at 0, so that its
    // first line stays visible and the end is cut off. Otherwise only the first line is drawn.
    if (view_.Texts.AllLines) {
        const QString text = lines.join(QLatin1Char('\n'));
        const TextBlockSize size = SplitLines(p.fontMetrics(), text);
        const int top = size.Height >= height() ? 0 : (height() - size.Height) / 2;
        p.drawText(QRect(0, top, width(), height() - top), Qt::AlignHCenter | Qt::AlignTop, text);
    } else {
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, lines.first());
    }
}

// Builds the parts both faces share, the "Управляет" group and the Ok button, and then one of the
// two faces. The model must exist first, because the caption, the check marks and the tripper
// record are all read from it.
frmSilagesSelProp::frmSilagesSelProp(PlantContext& plant, int equipIdx, bool control, QWidget* parent)
    : QWidget(parent, control ? Qt::Window : Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , plant_(plant)
    , model_(std::make_unique<SiloPanelModel>(
          plant.tables, plant.settings, plant.siloSelections.Blocks, equipIdx, control))
{
    // The window deletes itself on closing, so it has to be created with new and its owner must
    // not keep a plain pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(model_->Caption());
    // Only the interval is set here. ShowBinBlock starts the timer, so the properties face never
    // runs it from its own construction.
    silGatesTimer_.setInterval(5000);
    connect(&silGatesTimer_, &QTimer::timeout, this, [this] { SilGatesTimer_Timer(); });

    fraControlProp_ = new QGroupBox(QStringLiteral("Управляет:"), this);
    auto* c = new QVBoxLayout(fraControlProp_);
    optTop_ = new QRadioButton(QStringLiteral("ВЕРХНИМИ частями силосов"), fraControlProp_);
    optBottom_ = new QRadioButton(QStringLiteral("НИЖНИМИ частями силосов"), fraControlProp_);
    chkTrolley_ = new QCheckBox(QStringLiteral("Управление тележкой"), fraControlProp_);
    c->addWidget(optTop_);
    c->addWidget(optBottom_);
    c->addWidget(chkTrolley_);
    // The choice is made where the route ends or starts, not here.
    optTop_->setEnabled(false);
    optBottom_->setEnabled(false);
    chkTrolley_->setEnabled(false);
    const EquipRecord& eq = model_->WorkEquipRec();
    // Role 1 is the bottom side. Any other role counts as the top side, and only there is the
    // tripper mark taken from the model.
    if (eq.PointRole == 1) {
        optBottom_->setChecked(true);
    } else {
        chkTrolley_->setChecked(model_->TripperControl());
        optTop_->setChecked(true);
    }
    // A working copy: ShowTrolleyProp edits this one, and the plant's record changes only through
    // CommitTrolley.
    workTrolley_ = model_->WorkTrolley();

    cmdCancel_ = new QPushButton(QStringLiteral("Ok"), this);
    cmdCancel_->setDefault(true);
    connect(cmdCancel_, &QPushButton::clicked, this, &QWidget::close);

    // Filled from the record above; from here on a click is the operator's.
    connect(optBottom_, &QRadioButton::clicked, this, [] {
        // The route start is where a bottom selection stands; nothing to store.
    });
    connect(optTop_, &QRadioButton::clicked, this, [this] {
        // cmdTrolley_ is created in BuildProperties alone, after these connections are made, and
        // stays null on the control panel.
        if (cmdTrolley_)
            cmdTrolley_->setEnabled(chkTrolley_->isChecked());
    });
    connect(chkTrolley_, &QCheckBox::clicked, this, [this] {
        if (cmdTrolley_)
            cmdTrolley_->setEnabled(chkTrolley_->isChecked());
    });

    if (control)
        BuildControlPanel();
    else
        BuildProperties();
}

frmSilagesSelProp::~frmSilagesSelProp() = default;

// Places the frames by fixed twip coordinates instead of a window layout, because the silo area
// below them is sized by ArrangePanel. The frame, the menu and the metrics must be ready before
// the first ShowBinBlock at the end, which uses all of them.
void frmSilagesSelProp::BuildControlPanel()
{
    fraControlProp_->setGeometry(0, 0, Px(ControlFrameWidth), Px(ControlFrameHeight));

    fraAdjacentSilSel_ = new QGroupBox(this);
    auto* a = new QHBoxLayout(fraAdjacentSilSel_);
    auto* labAdjacent = new QLabel(QStringLiteral("Смежные компоненты:"), fraAdjacentSilSel_);
    cboAdjacentSilSel_ = new QComboBox(fraAdjacentSilSel_);
    a->addWidget(labAdjacent);
    a->addWidget(cboAdjacentSilSel_, 1);
    const qint32 adjacentLeft = ControlFrameWidth + 120;
    // Starts 120 twips (8 pixels) above the window, which hides the upper edge of the untitled
    // group; lower() keeps it beneath the other frames.
    fraAdjacentSilSel_->setGeometry(Px(adjacentLeft), Px(-120), Px(AdjacentWidth), Px(AdjacentHeight));
    fraAdjacentSilSel_->lower();

    fraBinBlock_ = new QGroupBox(this);
    auto* b = new QGridLayout(fraBinBlock_);
    b->setContentsMargins(2, 2, 2, 2);
    auto* labBinBlocks = new QLabel(QStringLiteral("Используемые силкорпуса:"), fraBinBlock_);
    auto* labOtherBinBlocks = new QLabel(QStringLiteral("Другие силкорпуса:"), fraBinBlock_);
    cboBinBlocks_ = new QComboBox(fraBinBlock_);
    cboOtherBinBlocks_ = new QComboBox(fraBinBlock_);
    b->addWidget(labBinBlocks, 0, 0);
    b->addWidget(cboBinBlocks_, 0, 1);
    b->addWidget(labOtherBinBlocks, 1, 0);
    b->addWidget(cboOtherBinBlocks_, 1, 1);
    // Top is -120 + 720 = 600 twips and height 900, so the frame ends at 1500, exactly where the
    // silo area begins (LayoutTop).
    fraBinBlock_->setGeometry(
        Px(ControlFrameWidth + BinBlockOffset), Px(-120 + AdjacentHeight), Px(AdjacentWidth), Px(BinBlockHeight));

    metrics_.LayoutTop = ControlFrameHeight;
    metrics_.CancelWidth = CancelWidthTw;
    metrics_.CancelHeight = CancelHeightTw;
    // 3840 + 120 + 5100 = 9060 twips, or 604 pixels: the silo area is never planned narrower than
    // the frames above it.
    metrics_.MinLayoutWidth = std::max(adjacentLeft + AdjacentWidth, CancelWidthTw);
    metrics_.LayoutBorder = 0;

    picLayout_ = new QWidget(this);
    picLayout_->setAutoFillBackground(true);
    picLayout_->setFocusPolicy(Qt::StrongFocus);
    // The filter sees two things on this widget: a left press on the empty area, which drops the
    // frame, and the focus arriving, which shows a newly chosen block.
    picLayout_->installEventFilter(this);
    picLayout_->setGeometry(0, Px(metrics_.LayoutTop), Px(metrics_.MinLayoutWidth), Px(120));
    shpRect_ = new QFrame(picLayout_);
    shpRect_->setFrameStyle(QFrame::Box | QFrame::Plain);
    shpRect_->setLineWidth(2);
    // The frame lies on top of the current box, so without this it would take the clicks and
    // double-clicks meant for the box.
    shpRect_->setAttribute(Qt::WA_TransparentForMouseEvents);
    shpRect_->hide();
    CreateSilageMenu();
    cmdCancel_->resize(Px(CancelWidthTw), Px(CancelHeightTw));
    resize(Px(metrics_.MinLayoutWidth), Px(metrics_.MinLayoutHeight() + 240));

    // FillBinBlockCombos: the blocks that list the selection, in table order.
    for (const auto& [index, name] : model_->BinBlocks())
        cboBinBlocks_->addItem(name, index);
    labBinBlocks->setEnabled(cboBinBlocks_->count() > 0);
    cboBinBlocks_->setEnabled(cboBinBlocks_->count() > 0);
    // No other blocks are offered on this panel.
    labOtherBinBlocks->setEnabled(false);
    cboOtherBinBlocks_->setEnabled(false);
    // The block is not switched here. Moving the focus to the layout raises FocusIn, and
    // eventFilter then compares the chosen index with the block shown.
    connect(cboBinBlocks_, &QComboBox::activated, this, [this] { picLayout_->setFocus(); });

    // Without a current block there are no boxes to draw, and only the empty area and the Ok
    // button are arranged.
    if (model_->CurBlockIdx() >= 0) {
        ShowBinBlock(model_->CurBlockIdx());
        cboBinBlocks_->setCurrentIndex(0);
    } else {
        ArrangePanel();
    }
}

// Shows the selection's data mostly read-only: the name cannot be edited, and the switches are
// filled from the record. The tripper and mimic buttons are the ones that can open further
// windows.
void frmSilagesSelProp::BuildProperties()
{
    const EquipRecord& eq = model_->WorkEquipRec();
    fraProp_ = new QGroupBox(this);
    auto* g = new QGridLayout(fraProp_);
    txtName_ = new QLineEdit(model_->SelName(), fraProp_);
    txtName_->setReadOnly(true);
    lblEqIndex_
        = new QLabel(QStringLiteral("Equip(") + QString::number(model_->EquipIdx()) + QStringLiteral(")"), fraProp_);
    g->addWidget(txtName_, 0, 0);
    g->addWidget(lblEqIndex_, 0, 1);
    // The group was created as a child of the window by the constructor and moves into the
    // properties frame here, so both faces use the same widgets.
    fraControlProp_->setParent(fraProp_);
    g->addWidget(fraControlProp_, 1, 0, 1, 2);
    chkNoSwOff_ = new QCheckBox(QStringLiteral("не выключать при аварии в маршруте"), fraProp_);
    chkNoSwOff_->setChecked(SiloSelectionView(eq).KeptOnRouteFailure() == 1);
    chkNoSwOff_->setEnabled(false);
    chkSaveTop_ = new QCheckBox(QStringLiteral("Сохранять номер выбранного силоса"), fraProp_);
    // The mark counts for the top side only, so a bottom selection (role 1) shows it cleared
    // whatever the record holds.
    chkSaveTop_->setChecked(eq.PointRole != 1 && eq.SaveTopSilage != 0);
    g->addWidget(chkNoSwOff_, 2, 0, 1, 2);
    g->addWidget(chkSaveTop_, 3, 0, 1, 2);
    auto* addGroup = new QPushButton(QStringLiteral("Добавить группу силосов"), fraProp_);
    auto* changePos = new QPushButton(QStringLiteral("Поменять ряды местами"), fraProp_);
    addGroup->setEnabled(false);
    changePos->setEnabled(false);
    cmdTrolley_ = new QPushButton(QStringLiteral("Свойства тележки"), fraProp_);
    // The tripper window makes sense only for a top selection that controls a tripper; both
    // conditions must hold.
    cmdTrolley_->setEnabled(model_->TopMode() && model_->TripperControl());
    connect(cmdTrolley_, &QPushButton::clicked, this, [this] { cmdTrolley_Click(); });
    cmdMnemo_ = new QPushButton(QStringLiteral("Мнемосхема"), fraProp_);
    const int idx = model_->EquipIdx();
    // An index outside MnemoMap leaves workMnemo_ zero-initialised, so the flags of its first lamp
    // are 0 and the button below stays disabled.
    if (idx >= 0 && size_t(idx) < plant_.tables.MnemoMap.size())
        workMnemo_ = plant_.tables.MnemoMap[size_t(idx)];
    cmdMnemo_->setEnabled(workMnemo_.Lamp[0].Flags != 0);
    connect(cmdMnemo_, &QPushButton::clicked, this, [this] { cmdMnemo_Click(); });
    g->addWidget(addGroup, 4, 0);
    g->addWidget(changePos, 4, 1);
    g->addWidget(cmdTrolley_, 5, 0);
    g->addWidget(cmdMnemo_, 5, 1);

    auto* frame3 = new QWidget(this);
    auto* f = new QHBoxLayout(frame3);
    f->addStretch();
    // Adding the button to this layout also gives it frame3 as its parent; its connection to
    // close() is not affected.
    f->addWidget(cmdCancel_);
    f->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addWidget(fraProp_);
    v->addWidget(frame3);
    // Must come last: sizeHint counts only the widgets already in the layouts.
    setFixedSize(sizeHint());
}

// Replaces the boxes with those of another block. The old ones are cleared first, so when the
// model refuses the index the panel stays empty rather than showing silos of the wrong block. The
// views are filled before the window is resized and laid out.
void frmSilagesSelProp::ShowBinBlock(qint32 blockIndex)
{
    ClearSilageShapes();
    if (!model_->ShowBinBlock(blockIndex))
        return;
    cboAdjacentSilSel_->clear();
    for (const auto& [index, name] : model_->Adjacent())
        cboAdjacentSilSel_->addItem(name, index);
    cboAdjacentSilSel_->setEnabled(cboAdjacentSilSel_->count() > 0);
    if (cboAdjacentSilSel_->count() > 0)
        cboAdjacentSilSel_->setCurrentIndex(0);
    for (const SilageBoxPlace& place : model_->Layout().Boxes) {
        auto* box = new SilageBox(place.Kind, picLayout_);
        box->move(Px(place.LeftTwips), Px(place.TopTwips));
        box->raise();
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        box->show();
        // eventFilter reads this number back to learn which box was clicked. It is the box index,
        // not the silo index, and boxSilo_ links the two.
        box->setProperty("box", place.Box);
        box->installEventFilter(this);
        boxes_[place.Silo] = box;
        boxSilo_[place.Box] = place.Silo;
    }
    SilGatesTimer_Timer();
    silGatesTimer_.start();
    ResizeToBlock();
    // ResizeToBlock has suppressed the layout in its resize events, so the panel has to be
    // arranged explicitly here.
    ArrangePanel();
}

// Fits the window to the model's current layout, which must therefore already hold the new block.
void frmSilagesSelProp::ResizeToBlock()
{
    // The resize events of this step must not lay the panel out half-sized.
    arranging_ = true;
    const auto [w, h] = PanelClientSize(metrics_, model_->Layout());
    resize(Px(w), Px(h));
    arranging_ = false;
}

// Empties the view and the model together, so that no index of the former block can still be
// resolved.
void frmSilagesSelProp::ClearSilageShapes()
{
    for (auto& [silo, box] : boxes_) {
        box->hide();
        // Deferred deletion, because a box may still have events under way; hiding it first takes
        // it off the screen at once.
        box->deleteLater();
    }
    boxes_.clear();
    boxSilo_.clear();
    // With the maps empty this finds no box, hides the frame and sets the current index to -1.
    SetCurrentSilage(-1);
    model_->ClearSilageShapes();
}

// Converts the client size to twips, lets the free function divide it and converts the result
// back. It does nothing on the properties face, during ResizeToBlock, or before the silo area
// exists.
void frmSilagesSelProp::ArrangePanel()
{
    if (!IsControlPanel() || arranging_ || !picLayout_)
        return;
    // The qualified name reaches the free function; without it the compiler would find this
    // method.
    const PanelRects r = granary::ArrangePanel(metrics_, Tw(width()), Tw(height()));
    picLayout_->setGeometry(0, Px(metrics_.LayoutTop), Px(r.LayoutWidth), Px(r.LayoutHeight));
    cmdCancel_->move(Px(r.CancelLeft), Px(r.CancelTop));
}

void frmSilagesSelProp::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ArrangePanel();
}

SilageBox* frmSilagesSelProp::picSilage(qint32 silo) const
{
    const auto it = boxes_.find(silo);
    return it == boxes_.end() ? nullptr : it->second;
}

// Asks the model for a fresh view each time. An index without a box or without a view is skipped,
// which lets SilGatesTimer_Timer run through all indices up to LastSilageIdx, gaps included. With
// refresh the box is painted at once, otherwise with the next paint event.
void frmSilagesSelProp::RedrawSilage(qint32 silo, bool refresh)
{
    SilageBox* box = picSilage(silo);
    const std::optional<SilageBoxView> view = model_->BoxView(silo);
    if (!box || !view)
        return;
    box->SetView(*view);
    if (refresh)
        box->repaint();
    else
        box->update();
}

void frmSilagesSelProp::SilGatesTimer_Timer()
{
    for (qint32 i = 0; i <= model_->Layout().LastSilageIdx; ++i)
        RedrawSilage(i, false);
}

// Every window opened from the panel is framed by BeginHandOver and EndHandOver. Each finished
// handler calls EndHandOver first, so the pair is closed whether the window was accepted or
// cancelled.
void frmSilagesSelProp::BeginHandOver()
{
    BeginModalGuard(*this);
}

void frmSilagesSelProp::EndHandOver()
{
    // The window is gone for the panel even while its deletion is pending.
    handOverWindow_.clear();
    EndModalGuard(*this);
}

// The silo window works on a copy in the shared hand-over record. The handler keeps the silo index
// rather than the record's pointer, since the pointer might not outlive the time the window is
// open.
void frmSilagesSelProp::ShowSilageProp(qint32 silo)
{
    const SilageRecord* s = model_->Silage(silo);
    if (!s || handOverWindow_)
        return;
    SiloHandOver& h = plant_.siloSelections.HandOver;
    h.EditedSilage = *s;
    h.EditedSilageTopMode = model_->TopMode();
    h.EditedSilageTrolley = model_->TopMode() && model_->TripperControl();
    auto* window = new frmSilageProp(h, plant_.dialogs, plant_.tables, this);
    handOverWindow_ = window;
    connect(window, &QDialog::finished, this, [this, silo] {
        EndHandOver();
        SiloHandOver& back = plant_.siloSelections.HandOver;
        // A cancelled or unchanged edit, or one the model does not store, leaves both the plant
        // state and the box as they were.
        if (back.EditedSilageChanged && model_->StoreSilage(silo, back.EditedSilage)) {
            // SyncSelectedTopSilage: the tripper goes by the new marks of its silo.
            const CSilagesSelection* sel = plant_.siloSelections.Find(model_->EquipIdx());
            const int idx = model_->EquipIdx();
            // The tripper state is touched only if the edited silo is the selected one: top side,
            // same bin block, same silo number, and an equipment index within EquipState.
            if (model_->TopMode() && sel && sel->SelectedBinBlock() == model_->CurBlockIdx()
                && sel->SelectedTopSilage() == silo && idx >= 0 && size_t(idx) < plant_.tables.EquipState.size())
                SiloSelectionState(plant_.tables.EquipState[size_t(idx)]).TopSiloDirect()
                    = qint16(back.EditedSilage.TrolleyPosRepair | back.EditedSilage.InRepair);
            RedrawSilage(silo, true);
        }
    });
    BeginHandOver();
    window->setWindowModality(Qt::WindowModal);
    PlaceFormAtCursor(window);
    window->open();
}

// An accepted record always replaces the working copy. With commitTrolley_ set it is also stored
// and the changed flag is cleared again; without it the flag stays true to show that the copy
// differs from what was stored.
void frmSilagesSelProp::ShowTrolleyProp()
{
    if (handOverWindow_)
        return;
    SiloHandOver& h = plant_.siloSelections.HandOver;
    h.TrolleyPropRec = workTrolley_;
    h.TrolleyPropSelName = txtName_ ? txtName_->text().trimmed() : model_->SelName();
    auto* window = new frmTrolley(h, plant_.dialogs, this);
    handOverWindow_ = window;
    connect(window, &QDialog::finished, this, [this] {
        EndHandOver();
        SiloHandOver& back = plant_.siloSelections.HandOver;
        if (back.TrolleyPropAccepted) {
            workTrolley_ = back.TrolleyPropRec;
            workTrolleyChanged_ = true;
            if (commitTrolley_) {
                CommitTrolley(plant_.tables, plant_.settings, model_->EquipIdx(), workTrolley_);
                workTrolleyChanged_ = false;
            }
        }
        // Reset after cancelling too, so that a later direct call of ShowTrolleyProp does not
        // store by mistake.
        commitTrolley_ = false;
    });
    BeginHandOver();
    window->setWindowModality(Qt::WindowModal);
    PlaceFormAtCursor(window);
    window->open();
}

void frmSilagesSelProp::cmdTrolley_Click()
{
    // Tested before the flag is set: ShowTrolleyProp would return early, and the flag would then
    // apply to the window already open.
    if (handOverWindow_)
        return;
    commitTrolley_ = true;
    ShowTrolleyProp();
}

qint32 frmSilagesSelProp::SiloOfBox(qint32 box) const
{
    const auto it = boxSilo_.find(box);
    return it == boxSilo_.end() ? -1 : it->second;
}

// Frames the given box and remembers it. A negative or unknown number removes the frame, which
// callers use to clear the choice.
void frmSilagesSelProp::SetCurrentSilage(qint32 box)
{
    SilageBox* b = picSilage(SiloOfBox(box));
    if (box < 0 || !b) {
        if (shpRect_)
            shpRect_->hide();
        curShapeIdx_ = -1;
        return;
    }
    // PlaceSelectionFrame: 10 twips left of and above the box, 40 twips larger.
    const qint32 border = 2;
    // For a box 55 pixels wide at x = 60: left is 900 - 10 = 890 twips, or 59 pixels, and width is
    // 825 + 40 = 865 twips, or 58 pixels. The frame thus runs from 59 to 117 around a box from 60
    // to 115.
    shpRect_->setGeometry(Px(Tw(b->x()) - 5 * border), Px(Tw(b->y()) - 5 * border), Px(Tw(b->width()) + 20 * border),
        Px(Tw(b->height()) + 20 * border));
    shpRect_->raise();
    shpRect_->show();
    curShapeIdx_ = box;
}

// The left button brings the box forward and then frames it; in this order the frame ends up above
// the box. The right button opens the menu, but only for boxes numbered above DesignShapeMax.
void frmSilagesSelProp::picSilage_MouseDown(qint32 box, Qt::MouseButton button, const QPoint& globalPos)
{
    if (button == Qt::LeftButton) {
        if (SilageBox* b = picSilage(SiloOfBox(box)))
            b->raise();
        SetCurrentSilage(box);
    } else if (button == Qt::RightButton && box > DesignShapeMax) {
        SetCurrentSilage(box);
        BuildSilageMenu(box);
        mnuSilage_->popup(globalPos);
    }
}

// The menu is created once and reused for all boxes. Its actions read menuBox_ when they are
// triggered, so BuildSilageMenu must have set it before the menu pops up.
void frmSilagesSelProp::CreateSilageMenu()
{
    mnuSilage_ = new QMenu(QStringLiteral("Силос"), this);
    mnuSilage_->addSeparator();
    mnuProperties_ = mnuSilage_->addAction(QStringLiteral("Свойства"));
    mnuSilage_->addSeparator();
    mnuSelectSilage_ = mnuSilage_->addAction(QStringLiteral("ВЫБРАТЬ силос"));
    mnuSilage_->addSeparator();
    mnuDeselectSilage_ = mnuSilage_->addAction(QStringLiteral("ОТМЕНИТЬ ВЫБОР силоса"));
    mnuTrolleyPosRepair_ = mnuSilage_->addAction(QStringLiteral("Ремонт позиции тележки"));
    mnuTrolleyPosUnrepair_ = mnuSilage_->addAction(QStringLiteral("Снять с ремонта позицию тележки"));
    gateRepairSeparator_ = mnuSilage_->addSeparator();
    mnuSilGateRepair_ = mnuSilage_->addAction(QStringLiteral("Ремонт задвижки"));
    gateUnrepairSeparator_ = mnuSilage_->addSeparator();
    mnuSilGateUnrepair_ = mnuSilage_->addAction(QStringLiteral("Снять с ремонта задвижку"));
    mnuSilage_->addSeparator();
    mnuCerealCrop_ = mnuSilage_->addAction(QStringLiteral("Ввод культуры"));
    mnuActualizeWeight_ = mnuSilage_->addAction(QStringLiteral("Актуализировать вес"));
    for (QAction* a : mnuSilage_->actions())
        a->setVisible(false);
    connect(mnuProperties_, &QAction::triggered, this, [this] { ShowSilageProp(SiloOfBox(menuBox_)); });
    connect(mnuSelectSilage_, &QAction::triggered, this, [this] { ToggleSilageSelection(menuBox_, 1); });
    connect(mnuDeselectSilage_, &QAction::triggered, this, [this] { ToggleSilageSelection(menuBox_, 0); });
    connect(mnuTrolleyPosRepair_, &QAction::triggered, this,
        [this] { RepairSilage(menuBox_, SiloRepair::TrolleyPosRepair); });
    connect(mnuTrolleyPosUnrepair_, &QAction::triggered, this,
        [this] { RepairSilage(menuBox_, SiloRepair::TrolleyPosUnrepair); });
    connect(mnuSilGateRepair_, &QAction::triggered, this, [this] { RepairSilage(menuBox_, SiloRepair::GateRepair); });
    connect(
        mnuSilGateUnrepair_, &QAction::triggered, this, [this] { RepairSilage(menuBox_, SiloRepair::GateUnrepair); });
    connect(mnuCerealCrop_, &QAction::triggered, this, [this] { ShowCerealCrop(menuBox_); });
    connect(mnuActualizeWeight_, &QAction::triggered, this, [this] { ShowActualizeWeight(menuBox_); });
}

// Hides everything and then shows what applies, so nothing remains from the previous box. Top
// selections get the tripper entries, bottom selections the gate entries.
void frmSilagesSelProp::BuildSilageMenu(qint32 box)
{
    menuBox_ = box;
    for (QAction* a : mnuSilage_->actions())
        a->setVisible(false);
    // Relies on CreateSilageMenu adding a separator as the very first action.
    mnuSilage_->actions().front()->setVisible(true);  // the separator above "Свойства"
    const SilageRecord* s = model_->Silage(SiloOfBox(box));
    mnuProperties_->setVisible(true);
    mnuSelectSilage_->setVisible(true);
    mnuDeselectSilage_->setVisible(true);
    if (!s)
        return;
    if (model_->TopMode()) {
        mnuSelectSilage_->setEnabled(true);
        mnuDeselectSilage_->setEnabled(true);
        if (HasSiloControl(model_->WorkEquipRec())) {
            mnuTrolleyPosRepair_->setVisible(true);
            mnuTrolleyPosUnrepair_->setVisible(true);
            // Of each repair pair exactly one entry is enabled, according to the present mark.
            mnuTrolleyPosRepair_->setEnabled(s->TrolleyPosRepair == 0);
            mnuTrolleyPosUnrepair_->setEnabled(s->TrolleyPosRepair != 0);
        }
    } else {
        qint16 slot = -1;
        // Only the yes or no is used here: a silo already in a bottom slot can only be released,
        // another one only selected.
        const bool chosen = FindBottomSlot(plant_.tables, model_->EquipIdx(), SiloOfBox(box), slot);
        mnuSelectSilage_->setEnabled(!chosen);
        mnuDeselectSilage_->setEnabled(chosen);
        // The first gate decides for the silo; without one the repair entries and their separators
        // stay hidden.
        if (const SiloGateRecord* g = s->Gates.At(0)) {
            gateRepairSeparator_->setVisible(true);
            gateUnrepairSeparator_->setVisible(true);
            mnuSilGateRepair_->setVisible(true);
            mnuSilGateUnrepair_->setVisible(true);
            mnuSilGateRepair_->setEnabled(g->InRepair == 0);
            mnuSilGateUnrepair_->setEnabled(g->InRepair != 0);
        }
    }
    // The crop and weight windows come with their own change; until then
    // the entries are shown greyed.
    mnuCerealCrop_->setVisible(true);
    mnuActualizeWeight_->setVisible(true);
    mnuCerealCrop_->setEnabled(plant_.settings.CropControlEnabled);
}

// The finished signal must be connected before this call, since EndHandOver is reached only
// through it.
void frmSilagesSelProp::OpenHandOver(QDialog* window)
{
    handOverWindow_ = window;
    BeginHandOver();
    window->setWindowModality(Qt::WindowModal);
    PlaceFormAtCursor(window);
    window->open();
}

void frmSilagesSelProp::ShowCerealCrop(qint32 box)
{
    const qint32 silo = SiloOfBox(box);
    const SilageRecord* s = model_->Silage(silo);
    if (!s || handOverWindow_)
        return;
    SiloHandOver& h = plant_.siloSelections.HandOver;
    // Cleared before opening, because the record is shared and could still carry the answer of an
    // earlier window.
    h.CerealCropChanged = false;
    h.CerealCropIdx = s->CropIdx;
    auto* window = new frmCerealCrop(h, plant_.dialogs, plant_.tables.Crops,
        plant_.settings.devicesCommon.ChiefPassword, plant_.settings.ProjectName, this);
    connect(window, &QDialog::finished, this, [this, silo] {
        EndHandOver();
        const SiloHandOver& back = plant_.siloSelections.HandOver;
        // The silo is read again after the window closes, and only the crop is replaced in that
        // fresh copy, so other fields changed meanwhile are kept.
        const SilageRecord* now = model_->Silage(silo);
        if (!back.CerealCropChanged || !now || back.CerealCropIdx == now->CropIdx)
            return;
        SilageRecord changed = *now;
        changed.CropIdx = back.CerealCropIdx;
        if (model_->StoreSilage(silo, changed))
            RedrawSilage(silo, true);
    });
    OpenHandOver(window);
}

// Works like ShowCerealCrop, with weight and weighing time travelling together.
void frmSilagesSelProp::ShowActualizeWeight(qint32 box)
{
    const qint32 silo = SiloOfBox(box);
    const SilageRecord* s = model_->Silage(silo);
    if (!s || handOverWindow_)
        return;
    SiloHandOver& h = plant_.siloSelections.HandOver;
    h.ActualWeightChanged = false;
    h.ActualWeightKg = s->Weight;
    h.ActualWeightTime = s->WeightDate;
    auto* window = new frmActualizeWeight(h, plant_.dialogs, plant_.clock, plant_.settings.devicesCommon.ChiefPassword,
        plant_.settings.ProjectName, this);
    connect(window, &QDialog::finished, this, [this, silo] {
        EndHandOver();
        const SiloHandOver& back = plant_.siloSelections.HandOver;
        const SilageRecord* now = model_->Silage(silo);
        // The entered weight is compared as a float, the way it is stored: 16777217 becomes
        // 16777216 and equals a stored 16777216. An equal weight ends here, so the time is not
        // stored either.
        if (!back.ActualWeightChanged || !now || float(back.ActualWeightKg) == now->Weight)
            return;
        SilageRecord changed = *now;
        changed.Weight = float(back.ActualWeightKg);
        changed.WeightDate = back.ActualWeightTime;
        if (model_->StoreSilage(silo, changed))
            RedrawSilage(silo, true);
    });
    OpenHandOver(window);
}

// A view only: nothing is read back, and the handler merely ends the hand-over.
void frmSilagesSelProp::cmdMnemo_Click()
{
    if (handOverWindow_)
        return;
    auto* window = new prop_SiloMnemo(workMnemo_, txtName_ ? txtName_->text().trimmed() : model_->SelName(), this);
    connect(window, &QDialog::finished, this, [this] { EndHandOver(); });
    OpenHandOver(window);
}

// Dereferences the selection, so a caller must first make sure that Find returns one, as
// ToggleSilageSelection and RepairSilage do.
SiloChoice frmSilagesSelProp::Choice()
{
    CSilagesSelection* sel = plant_.siloSelections.Find(model_->EquipIdx());
    return SiloChoice { plant_.tables, plant_.settings, plant_.siloSelections.Blocks, *sel, model_->EquipIdx(),
        model_->CurBlockIdx() };
}

// The message box takes the activation away, and event() would close the panel on that. The flag
// prevents it, and its former value is put back so that an outer guard remains in force.
void frmSilagesSelProp::Refuse(const QString& text)
{
    const bool kept = isNotAllowUnload;
    isNotAllowUnload = true;
    ShowMessage(plant_.dialogs, text, SiloChoiceText::Title);
    isNotAllowUnload = kept;
}

void frmSilagesSelProp::ToggleSilageSelection(qint32 box, int select)
{
    const qint32 silo = SiloOfBox(box);
    if (silo < 0 || !plant_.siloSelections.Find(model_->EquipIdx()))
        return;
    // A refusal ends the action before the mimic is touched. After a change all boxes are redrawn,
    // because selecting one silo can alter how others look.
    const SiloChoiceResult r = granary::ToggleSilageSelection(Choice(), silo, select);
    if (!r.Refusal.isEmpty()) {
        Refuse(r.Refusal);
        return;
    }
    ApplyMimic(r.Mimic);
    if (r.Changed)
        SilGatesTimer_Timer();
}

// A repair mark concerns this silo alone, so only its box is repainted, and only if something was
// applied.
void frmSilagesSelProp::RepairSilage(qint32 box, SiloRepair what)
{
    const qint32 silo = SiloOfBox(box);
    if (silo < 0 || !plant_.siloSelections.Find(model_->EquipIdx()))
        return;
    if (ApplySiloRepair(Choice(), silo, what))
        RedrawSilage(silo, true);
}

// Carries the outcome of a selection to the mimic. Negative Visible or State means "leave as it
// is". The element's record is updated before the element is marked as changed, and marking
// happens even when no layout is loaded.
void frmSilagesSelProp::ApplyMimic(const std::vector<SiloMimicChange>& changes)
{
    for (const SiloMimicChange& ch : changes) {
        if (MimicElements* layout = plant_.mimic.Layout) {
            if (MimicElementRecord* e = layout->Element(ch.Index)) {
                if (ch.Caption)
                    DrawEquipCaptionFont(*layout, plant_.tables.Equip[size_t(ch.Index)], ch.Index);
                if (ch.Visible >= 0)
                    e->Visible = ch.Visible != 0;
            }
        }
        plant_.mimic.MarkChanged(ch.Index);
        if (ch.State >= 0)
            ShowEquipState(plant_, ch.Index, ch.State);
    }
}

void frmSilagesSelProp::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SetCurrentSilage(-1);
    QWidget::mousePressEvent(event);
}

bool frmSilagesSelProp::eventFilter(QObject* watched, QEvent* event)
{
    // SilageBox has no Q_OBJECT macro, so qobject_cast cannot be used to recognise it.
    if (auto* box = dynamic_cast<SilageBox*>(watched)) {
        const qint32 n = box->property("box").toInt();
        if (event->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(event);
            // Both buttons: the left's part runs first.
            if (m->buttons() & Qt::LeftButton)
                picSilage_MouseDown(n, Qt::LeftButton, m->globalPosition().toPoint());
            if (m->buttons() & Qt::RightButton)
                picSilage_MouseDown(n, Qt::RightButton, m->globalPosition().toPoint());
            // Consuming the press matters: passed on to the layout behind, a left click would
            // reach the branch below and remove the frame just set.
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            // Without a second argument the selection is toggled. The first press of the
            // double-click has already framed the box.
            ToggleSilageSelection(n);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched == picLayout_ && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        SetCurrentSilage(-1);
    // Another block chosen in the list is shown once the layout takes the focus.
    if (watched == picLayout_ && event->type() == QEvent::FocusIn && cboBinBlocks_
        && cboBinBlocks_->currentIndex() >= 0) {
        const qint32 chosen = cboBinBlocks_->currentData().toInt();
        // Returning to the block already shown does not rebuild the boxes, so the frame survives
        // an ordinary change of focus.
        if (chosen != model_->CurBlockIdx())
            ShowBinBlock(chosen);
    }
    return QWidget::eventFilter(watched, event);
}

bool frmSilagesSelProp::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The panel closes when the operator turns to another window of the
    // station; switching to another program leaves it open.
    if (event->type() == QEvent::WindowDeactivate && isVisible() && !isNotAllowUnload) {
        // activeWindow() is null when another program has the focus, and then the panel stays.
        // isNotAllowUnload holds the closing back while the panel's own message is shown.
        QWidget* now = QApplication::activeWindow();
        if (now && now != this)
            close();
    }
    return handled;
}

void frmSilagesSelProp::SetTopmost(bool on)
{
    if (on)
        SetFormTopmost(this);
    else
        ClearFormTopmost(this);
}

void frmSilagesSelProp::PostActivate()
{
    granary::PostActivate(this);
}

}  // namespace granary
