/*
 * Builds the controls of the main window's status area, lays them out once from the configuration
 * and then keeps them by their edges as the area is resized. Each control made here carries its
 * designed size and place in twips as dynamic properties, and the layout sums read those rather
 * than pixel geometry. The constructor gives sizes and tops, ArrangeStatusControls the final
 * places, and FitTo shifts them from then on. The Show methods paint state handed in from outside.
 * A change of visibility or geometry must end in UpdateMask, because the area's mask clips both
 * painting and the mouse.
 */
#include "ui/main/status_area.h"

#include "model/link_indicators.h"
#include "model/main_window_display.h"
#include "ui/main/mimic_pictures.h"
#include "util/twips.h"
#include "util/vb_color.h"

#include <QIcon>
#include <QPixmap>
#include <QVariant>

namespace granary {

namespace {

// A failure text is written large, as the operator must see it from the desk.
constexpr int FailureFontPoints = 24;

// Sets the control's own background role and Button alike, so labels and push buttons can share
// the call. Without the auto-fill a plain label would not paint the colour.
void SetBackColor(QWidget* control, qint32 color)
{
    QPalette palette = control->palette();
    palette.setColor(control->backgroundRole(), ToQColor(color));
    palette.setColor(QPalette::Button, ToQColor(color));
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}

// A property that was never set reads as 0, so a control made but not yet placed counts as
// standing at left 0, top 0.
int TwipsOf(const QWidget* control, const char* name)
{
    return control->property(name).toInt();
}

// The layout width, which can differ from the width on screen: the failure line grows with its
// text while this stays as designed.
int Width(const QWidget* c)
{
    return TwipsOf(c, "twipsWidth");
}

int Height(const QWidget* c)
{
    return TwipsOf(c, "twipsHeight");
}

int Left(const QWidget* c)
{
    return TwipsOf(c, "twipsLeft");
}

int Top(const QWidget* c)
{
    return TwipsOf(c, "twipsTop");
}

}  // namespace

// The order is part of the meaning: an entry's position becomes its index in cmbCodeBell_ and is
// what cmbCodeBell_Click reports, so "Подсил.этаж" is 0 and "Деж.электрик" is 12. Inserting a name
// shifts the numbers after it.
const std::array<const char*, 13>& BellZoneNames()
{
    static const std::array<const char*, 13> names = { "Подсил.этаж", "1-й этаж,РБ", "2-й этаж,РБ", "2А этаж",
        "Лаборатория", "5-й этаж,РБ", "6-й этаж,РБ", "5-й надсилосный", "7-й этаж", "Силосник", "Маш. тел.трубы",
        "Нач.смены", "Деж.электрик" };
    return names;
}

// Makes a control as a child of the area, which then owns it, and records its size in twips beside
// the pixel size. The place is left to PlaceTwips.
template <typename T> T* StatusArea::Make(const QString& name, QSize twips, const QString& text)
{
    T* control = new T(this);
    control->setObjectName(name);
    // Chosen at compile time because the types differ in their setters: a group box has a title
    // instead of a text, and for a combo box the text is ignored.
    if constexpr (std::is_same_v<T, QLabel> || std::is_same_v<T, QPushButton> || std::is_same_v<T, QCheckBox>
        || std::is_same_v<T, QLineEdit>)
        control->setText(text);
    if constexpr (std::is_same_v<T, QGroupBox>)
        control->setTitle(text);
    control->setProperty("twipsWidth", twips.width());
    control->setProperty("twipsHeight", twips.height());
    control->resize(TwipsToPixels(twips.width()), TwipsToPixels(twips.height()));
    return control;
}

StatusArea::StatusArea(QWidget* parent)
    : QWidget(parent)
{
    // Sizes and the tops of the right-edge row as the window was designed.
    lblNet_ = Make<QLabel>(QStringLiteral("lblNet"), { 600, 255 }, QStringLiteral("обмен"));
    labNetStat_.push_back(Make<QLabel>(QStringLiteral("labNetStat"), { 300, 255 }));
    // Entry 0 is the group label. It stays hidden until ShowLinkIndicators finds it visible, yet
    // the controller labels are lined up from its place.
    labNetStat_[0]->hide();
    lblNetStatus_ = Make<QLabel>(QStringLiteral("lblNetStatus"), { 2400, 255 });
    labScal_ = Make<QLabel>(QStringLiteral("labScal"), { 600, 255 }, QStringLiteral("весы"));
    labFailureMsg_ = Make<QLabel>(QStringLiteral("labFailureMsg"), { 9000, 375 }, MainWindowDisplay::FailureLineDesignCaption());
    labBarcodeMsg_
        = Make<QLabel>(QStringLiteral("labBarcodeMsg"), { 6000, 555 }, QStringLiteral("сообщение информацыоное"));
    cmdArch_ = Make<QPushButton>(QStringLiteral("cmdArch"), { 1200, 495 }, QStringLiteral("архив"));
    Shape1_ = Make<QLabel>(QStringLiteral("Shape1"), { 615, 495 });
    comStartBell_ = Make<QPushButton>(QStringLiteral("comStartBell"), { 495, 495 });
    comStopBell_ = Make<QPushButton>(QStringLiteral("comStopBell"), { 1500, 495 }, QStringLiteral("снять звонок"));
    cmdEdit_ = Make<QPushButton>(QStringLiteral("cmdEdit"), { 1200, 495 }, QStringLiteral("редактор"));
    fraVar_ = Make<QGroupBox>(QStringLiteral("fraVar"), { 1500, 615 }, QStringLiteral("вариант"));
    labSens_ = Make<QLabel>(QStringLiteral("labSens"), { 2000, 255 });
    shaReg_ = Make<QLabel>(QStringLiteral("shaReg"), { 2400, 135 });
    cmdRegistr_ = Make<QPushButton>(QStringLiteral("cmdRegistr"), { 1200, 495 }, QStringLiteral("смена"));
    Text7_ = Make<QLineEdit>(QStringLiteral("Text7"), { 2500, 315 });
    Text8_ = Make<QLineEdit>(QStringLiteral("Text8"), { 2500, 315 });
    txtCollection_ = Make<QLineEdit>(QStringLiteral("txtCollection"), { 2500, 315 });
    cmbCodeBell_ = Make<QComboBox>(QStringLiteral("cmbCodeBell"), { 2000, 315 });
    chkOldLine_ = Make<QCheckBox>(QStringLiteral("chkOldLine"), { 3000, 255 }, QStringLiteral("СТАРАЯ ЛИНИЯ РАБОТАЕТ"));
    Shape1_->setFrameShape(QFrame::Box);
    // The failure line is written in red.
    QPalette failure = labFailureMsg_->palette();
    failure.setColor(QPalette::WindowText, ToQColor(VbRgb(255, 0, 0)));
    labFailureMsg_->setPalette(failure);
    // The manual bell button sits on the bell indicator and shows a bell.
    const int bellSide = TwipsToPixels(495);
    comStartBell_->setIcon(QIcon(QPixmap::fromImage(
        DrawMimicPicture(QStringLiteral("звонок.bmp"), QSize(bellSide - 6, bellSide - 6)))));
    comStartBell_->setIconSize(QSize(bellSide - 6, bellSide - 6));
    const int rowTop = 60;
    // The left of 0 is provisional, but the tops last: ArrangeStatusControls reads them back
    // through Top(). With rowTop 60, shaReg_ stands at 615, Text7_ at 1260 and Text8_ at 1635.
    for (QWidget* c : std::initializer_list<QWidget*> { cmdArch_, Shape1_, comStartBell_, comStopBell_, cmdEdit_,
             fraVar_, labSens_, cmdRegistr_ })
        PlaceTwips(c, 0, rowTop);
    PlaceTwips(shaReg_, 0, rowTop + 555);
    PlaceTwips(Text7_, 0, rowTop + 1200);
    PlaceTwips(Text8_, 0, rowTop + 1575);
    PlaceTwips(txtCollection_, 0, rowTop + 1950);
    PlaceTwips(chkOldLine_, 120, rowTop + 555);
    // Shown only where the configuration asks for them.
    for (QWidget* c : std::initializer_list<QWidget*> { cmbCodeBell_, labSens_, txtCollection_, chkOldLine_, cmdEdit_ })
        c->hide();
    cmdEdit_->setEnabled(false);
    // activated comes only from the user's choice, so filling the list in ArrangeStatusControls
    // rings no zone.
    connect(cmbCodeBell_, qOverload<int>(&QComboBox::activated), this, [this](int zone) {
        if (zone >= 0)
            Q_EMIT cmbCodeBell_Click(zone);
    });
    connect(cmdRegistr_, &QPushButton::clicked, this, &StatusArea::cmdRegistr_Click);
}

QRect StatusArea::TwipsRect(const QWidget* control)
{
    return QRect(Left(control), Top(control), Width(control), Height(control));
}

// Keeps the twips properties and the pixel position in step. A bare move() would leave later
// layout sums reading the old place.
void StatusArea::PlaceTwips(QWidget* control, int left, int top)
{
    control->setProperty("twipsLeft", left);
    control->setProperty("twipsTop", top);
    control->move(TwipsToPixels(left), TwipsToPixels(top));
}

void StatusArea::SetRegistrColor(qint32 color)
{
    // A negative colour means none given and leaves the button as it is; 0 is a colour like the
    // others.
    if (color >= 0)
        SetBackColor(cmdRegistr_, color);
}

void StatusArea::ShowFailureLine(const QString& caption, bool visible)
{
    // An empty caption keeps the former text, font and size, and only the visibility changes.
    if (!caption.isEmpty()) {
        // The font has to be set before sizeHint() is asked below, or the line would be measured
        // in the old size.
        QFont big = labFailureMsg_->font();
        if (big.pointSize() != FailureFontPoints) {
            big.setPointSize(FailureFontPoints);
            labFailureMsg_->setFont(big);
        }
        labFailureMsg_->setText(caption);
        // The line grows with its text, never below its own size, and upwards
        // from its own bottom edge: the link labels under it stay in view.
        const QRect designed(TwipsToPixels(Left(labFailureMsg_)), TwipsToPixels(Top(labFailureMsg_)),
            TwipsToPixels(Width(labFailureMsg_)), TwipsToPixels(Height(labFailureMsg_)));
        const QSize size = labFailureMsg_->sizeHint().expandedTo(designed.size());
        // QRect::bottom() is top + height - 1, hence the + 1. A designed top of 500 and height of
        // 25 give 525; a text 40 high then starts at 485 and still ends at 525.
        labFailureMsg_->setGeometry(designed.left(), designed.bottom() + 1 - size.height(), size.width(), size.height());
    }
    labFailureMsg_->setVisible(visible);
    UpdateMask();
}

void StatusArea::ShowBarcodeMsg(const QString& caption, bool visible)
{
    labBarcodeMsg_->setText(caption);
    labBarcodeMsg_->setVisible(visible);
    UpdateMask();
}

void StatusArea::ShowSensorSwitch(qint32 color, const QString& toolTip)
{
    // A negative colour keeps the present one, while the tool tip is replaced in either case.
    if (color >= 0)
        SetBackColor(labSens_, color);
    labSens_->setToolTip(toolTip);
}

void StatusArea::ShowLinkIndicators(const LinkIndicators& shown)
{
    // Painted only where the colour changed: the look comes a few times a
    // second and mostly finds nothing new.
    const auto paint = [](QLabel* label, qint32 color) {
        // The auto-fill is checked too: a label may already hold the wanted colour in its palette
        // without ever having painted it.
        if (label->palette().color(label->backgroundRole()) != ToQColor(color) || !label->autoFillBackground())
            SetBackColor(label, color);
    };
    paint(lblNet_, shown.lblNetBackColor);
    const NetLabelState& group = shown.labNetStat[0];
    if (group.Visible) {
        QLabel* label = labNetStat_[0];
        if (label->text() != group.Caption)
            label->setText(group.Caption);
        paint(label, group.BackColor);
        // The mask is rebuilt only when the label first appears; repainting alone does not change
        // the region.
        if (label->isHidden()) {
            label->show();
            UpdateMask();
        }
    }
    // Entry k belongs to the k-th listed controller. Both sizes bound the loop, as before the
    // layout only the group label exists and there may be fewer labels than states.
    for (size_t k = 1; k < labNetStat_.size() && k < shown.labNetStat.size(); ++k)
        paint(labNetStat_[k], shown.labNetStat[k].BackColor);
    if (!shown.lblNetStatusCaption.isEmpty() && lblNetStatus_->text() != shown.lblNetStatusCaption)
        lblNetStatus_->setText(shown.lblNetStatusCaption);
}

void StatusArea::ShowBellIndicator(bool red)
{
    // An empty style sheet gives the frame its ordinary look back.
    Shape1_->setStyleSheet(red ? QStringLiteral("background-color: #ff0000;") : QString());
}

void StatusArea::ArrangeStatusControls(const StatusAreaConfig& config)
{
    // A second run would append the controller labels and the bell zones again, so only the first
    // configuration counts. Later size changes go through FitTo.
    if (arranged_)
        return;
    arranged_ = true;
    const int w = config.ScreenTwips.width();
    const int h = config.ScreenTwips.height();
    const bool daderivavu = config.ProjectName == QStringLiteral("Daderivavu_");
    const bool gurtelev = config.ProjectName == QStringLiteral("gurtelev");
    resize(TwipsToPixels(w), TwipsToPixels(h));

    if (config.BellZoneListOn)
        cmbCodeBell_->show();
    if (!config.BellPresent) {
        comStopBell_->setEnabled(false);
        comStopBell_->hide();
        comStartBell_->setEnabled(false);
        comStartBell_->hide();
        Shape1_->hide();
    }
    if (config.WorkMode) {
        SetBackColor(shaReg_, VbRgb(0, 255, 0));
    } else {
        labSens_->show();
        txtCollection_->show();
        // With three controllers the text reads "Гр 1 2 3 ".
        QString groups = QStringLiteral("Гр ");
        for (int g = 1; g <= config.ControllerCount; ++g)
            groups += QString::number(g) + QLatin1Char(' ');
        lblNetStatus_->setText(groups);
        SetBackColor(shaReg_, VbRgb(255, 0, 0));
    }
    demoCommandsOffered_ = !config.WorkMode;

    // The left group is measured up from the screen's bottom and lblNet_ comes first, as the
    // labels after it take their places from it. For a height of 11520 its top is 11520 - 255 -
    // 700 = 10565, or 10285 with the further 280.
    PlaceTwips(lblNet_, 40, h - Height(lblNet_) - 700 - (daderivavu ? 280 : 0));
    QLabel* first = labNetStat_[0];
    PlaceTwips(first, Left(lblNet_) + Width(lblNet_) + 40, h - Height(first) - 750);
    // Starts at 1 because entry 0 is the group label, so label i shows ControllerList[i - 1]. The
    // first number of 0 or less ends the list.
    for (size_t i = 1; i <= config.ControllerList.size(); ++i) {
        const qint16 c = config.ControllerList[i - 1];
        if (c <= 0)
            break;
        QLabel* label = Make<QLabel>(QStringLiteral("labNetStat"), { Width(first), Height(first) },
            QString::number(c));
        label->setProperty("index", int(i));
        const QLabel* previous = labNetStat_[i - 1];
        // Each label stands 20 twips right of the one before: the group label at 680 is 300 wide,
        // so the next ones stand at 1000 and 1320.
        PlaceTwips(label, Left(previous) + Width(previous) + 20, h - Height(first) - 750 - (daderivavu ? 280 : 0));
        // Red until ShowLinkIndicators brings the controller's colour.
        SetBackColor(label, VbRgb(255, 0, 0));
        label->setVisible(!config.OpcEnabled);
        labNetStat_.push_back(label);
    }
    PlaceTwips(lblNetStatus_, Left(lblNet_) + Width(lblNet_) + 20, h - Height(lblNetStatus_) - 650);
    lblNetStatus_->hide();
    PlaceTwips(labScal_, 40, Top(lblNet_) - Height(lblNet_) - 60);
    if (gurtelev)
        labScal_->setVisible(!config.TcpHostName.isEmpty());
    PlaceTwips(labFailureMsg_, 80,
        Top(lblNet_) - Height(lblNet_) - 400 - (daderivavu ? 120 : 0) - (gurtelev ? 200 : 0));
    PlaceTwips(labBarcodeMsg_, config.MainWindowHeightTwips + 2500, Top(lblNet_) - Height(lblNet_) - 300);
    QFont big = labBarcodeMsg_->font();
    big.setPointSize(24);
    labBarcodeMsg_->setFont(big);
    labBarcodeMsg_->hide();
    if (config.ProjectName == QStringLiteral("tavelunka"))
        chkOldLine_->show();

    // Right edge, right to left; from widths, so a hidden control keeps its place.
    PlaceTwips(cmdArch_, w - Width(cmdArch_), Top(cmdArch_));
    // Each control is placed from the left of its right-hand neighbour, so the order of these
    // calls matters. For a width of 15360 cmdArch_ stands at 14160, Shape1_ at 13545, the bell
    // button centred on it at 13605 and comStopBell_ at 12045.
    PlaceTwips(Shape1_, Left(cmdArch_) - Width(Shape1_), Top(Shape1_));
    PlaceTwips(comStartBell_, Left(Shape1_) + (Width(Shape1_) - Width(comStartBell_)) / 2, Top(comStartBell_));
    PlaceTwips(comStopBell_, Left(Shape1_) - Width(comStopBell_), Top(comStopBell_));
    PlaceTwips(cmdEdit_, Left(comStopBell_) - Width(cmdEdit_), Top(cmdEdit_));
    PlaceTwips(fraVar_, Left(cmdEdit_) - Width(fraVar_), Top(fraVar_));
    PlaceTwips(labSens_, Left(fraVar_) - Width(labSens_), Top(labSens_));
    const int regWidth = Width(cmdArch_) + Width(cmdRegistr_);
    // The property is changed along with the pixel width, since PlaceTwips only moves a control
    // and resizes nothing.
    shaReg_->setProperty("twipsWidth", regWidth);
    shaReg_->resize(TwipsToPixels(regWidth), shaReg_->height());
    PlaceTwips(shaReg_, w - regWidth - 3500, Top(shaReg_));
    PlaceTwips(Text7_, w - Width(Text7_), Top(Text7_));
    fraVar_->hide();
    PlaceTwips(Text8_, w - Width(Text8_), Top(Text8_));
    // Outside work mode labSens_ leaves the top row for a place below and to the left of
    // txtCollection_, which therefore has to be placed first.
    if (!config.WorkMode) {
        PlaceTwips(txtCollection_, w - Width(txtCollection_), Top(txtCollection_));
        PlaceTwips(labSens_, Left(txtCollection_) - Width(labSens_), Top(txtCollection_) + 700);
    }
    PlaceTwips(cmbCodeBell_, Left(Text7_) - Width(cmbCodeBell_), Top(Text7_));
    for (const char* zone : BellZoneNames())
        cmbCodeBell_->addItem(QString::fromUtf8(zone));
    if (config.RouteEditButtonOn) {
        // The constructor both hid and disabled the button, so both are undone.
        cmdEdit_->show();
        cmdEdit_->setEnabled(true);
    }
    // The cmdRegistr button stands beside the shift indicator.
    PlaceTwips(cmdRegistr_, Left(cmdArch_) - Width(cmdRegistr_), Top(shaReg_) + 195);
    UpdateMask();
}

void StatusArea::FitTo(QSize size)
{
    const QSize old = this->size();
    // Before the layout there are no places to keep, so the area just takes the size. An empty
    // size is ignored once the layout is done.
    if (!arranged_ || size == old || size.isEmpty()) {
        if (!arranged_)
            resize(size);
        return;
    }
    const int dx = size.width() - old.width();
    const int dy = size.height() - old.height();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Each control keeps the edge it was laid out from; the route-status
        // row, added after the layout, is decided here the same way.
        if (!child->property("anchorRight").isValid()) {
            // Decided once, against the size before this change, and stored, so a control never
            // switches edges on later resizes. In an area 1024 wide a centre at 512 keeps to the
            // left and one at 513 to the right.
            child->setProperty("anchorRight", child->geometry().center().x() > old.width() / 2);
            child->setProperty("anchorBottom", child->geometry().center().y() > old.height() / 2);
        }
        const int x = child->property("anchorRight").toBool() ? dx : 0;
        const int y = child->property("anchorBottom").toBool() ? dy : 0;
        // Growing from 1024x768 to 1280x800 moves a control held to the right and bottom by 256
        // and 32 pixels; one held to the left and top stays.
        child->move(child->pos() + QPoint(x, y));
        // The twips place follows the move, because ShowFailureLine works out its rectangle from
        // it. Children not placed by PlaceTwips have no such property and are only moved.
        if (child->property("twipsLeft").isValid()) {
            child->setProperty("twipsLeft", Left(child) + PixelsToTwips(x));
            child->setProperty("twipsTop", Top(child) + PixelsToTwips(y));
        }
    }
    resize(size);
    UpdateMask();
}

void StatusArea::UpdateMask()
{
    // The area lies over the mimic: only its controls take the mouse.
    QRegion region;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // isHidden() rather than isVisible(): a child of an area not yet shown is not visible, but
        // it must already be in the mask.
        if (!child->isHidden())
            region += child->geometry();
    }
    // Qt takes an empty region as no mask at all, which would let the whole area cover the mimic;
    // one pixel stands in for it.
    setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
}

}  // namespace granary
