/*
 * Holds the state of a button: its properties, their storage in a property bag, and the option
 * groups that buttons of one parent form. A typical setter checks the range, stores the value,
 * renews the cache that depends on it, lays out the content again, redraws, and announces the
 * stored name through Notice. ReadProperties instead fills the fields directly with drawing held
 * back, then rebuilds the caches, the caption layout and the group membership in that order. The
 * hover colours follow the normal colours until a lock bit marks them as set by hand. Option
 * buttons find each other only through dynamic properties on their parent widget.
 */
#include "controls/lv_buttons.h"

#include "controls/lv_button_colors.h"
#include "util/vb.h"

#include <QCursor>
#include <QKeySequence>
#include <QVariant>

namespace granary {

namespace {

constexpr qint32 ButtonFace = VbButtonFace;

// Slots count from 1. A slot that was never set gives an invalid variant, which converts to a null
// pointer, so callers test the result.
QObject* GroupMember(const QWidget* container, int index)
{
    return container->property(QStringLiteral("lv_Obj%1").arg(index).toLatin1().constData()).value<QObject*>();
}

void SetGroupMember(QWidget* container, int index, QObject* member)
{
    const QByteArray name = QStringLiteral("lv_Obj%1").arg(index).toLatin1();
    // Setting an invalid QVariant removes a dynamic property, so an emptied slot leaves nothing
    // behind on the container.
    container->setProperty(name.constData(), member ? QVariant::fromValue(member) : QVariant());
}

// The shapes of VB's mouse pointer numbers; 99 is the custom icon.
Qt::CursorShape CursorShapeOf(int pointer)
{
    switch (pointer) {
    case 2:
        return Qt::CrossCursor;
    case 3:
        return Qt::IBeamCursor;
    case 5:
    case 15:
        return Qt::SizeAllCursor;
    case 6:
        return Qt::SizeBDiagCursor;
    case 7:
        return Qt::SizeVerCursor;
    case 8:
        return Qt::SizeFDiagCursor;
    case 9:
        return Qt::SizeHorCursor;
    case 10:
        return Qt::UpArrowCursor;
    case 11:
        return Qt::WaitCursor;
    case 12:
        return Qt::ForbiddenCursor;
    case 13:
        return Qt::BusyCursor;
    case 14:
        return Qt::WhatsThisCursor;
    // Takes in 0, 1, 4 and unlisted numbers, and also 99 when SetMousePointer has no icon to show.
    default:
        return Qt::ArrowCursor;
    }
}

}  // namespace

lvButtons_H::lvButtons_H(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports mouse moves only while a mouse button is held.
    setMouseTracking(true);
    hoverTimer_.setInterval(HoverPeriodMs);
    connect(&hoverTimer_, &QTimer::timeout, this, &lvButtons_H::CheckHoverEnd);
    containerBackColor_ = parent ? FromQColor(parent->palette().color(QPalette::Window)) : TranslateColor(ButtonFace);
    // Fills the font and colour caches from the defaults. The picture cache can wait, as its
    // fields already describe an empty picture.
    RefreshPropertyCache(QStringLiteral("Font"));
    RefreshPropertyCache(QStringLiteral("BackColor"));
}

lvButtons_H::~lvButtons_H()
{
    hoverTimer_.stop();
    // The group keeps plain references; a button that ends takes its own out.
    if (mode_ == ModeOption)
        UpdateOptionGroup(-1);
}

void lvButtons_H::SetButtonStyle(int style)
{
    if (style < 0 || style > 7)
        return;
    const int old = buttonStyle_;
    buttonStyle_ = style;
    // Shapes 0 to 3 get a new region at each style change, shapes 4 to 6 only when style 5 is
    // entered or left, and 7 and 8 not at all. With shape 5, going from style 0 to 5 rebuilds, and
    // going from 0 to 1 does not.
    if (((old == 5 || style == 5) && buttonShape_ < 7) || buttonShape_ < 4)
        BuildButtonRegion();
    LayoutButtonContent(false);
    // The face colours are derived from the style as well as from the colours, so a new style
    // makes them stale.
    RefreshPropertyCache(QStringLiteral("BackColor"));
    RedrawButton();
    Notice(QStringLiteral("BackStyle"));
}

// Group changes are made before mode_ is stored and depend on the old mode, so setting the same
// mode again neither joins nor leaves.
void lvButtons_H::SetMode(int mode)
{
    if (mode < 0 || mode > 2)
        return;
    const int old = mode_;
    if (old == ModeOption && mode < ModeOption)
        UpdateOptionGroup(-1);
    // A check button that is pressed in keeps its value when it becomes an option button, and
    // joining then releases the other members.
    if (mode == ModeOption && old < ModeOption)
        UpdateOptionGroup(1);
    // A command button cannot stay pressed in. SetValue lets false through in any mode, so this
    // works while mode_ still holds the old one.
    if (mode == ModeCommand && old > ModeCommand)
        SetValue(false);
    mode_ = mode;
    RedrawButton();
    Notice(QStringLiteral("Mode"));
}

// The character after the last ampersand becomes the key: "&Save" gives "S" and grabs the mnemonic
// for "&S". If the ampersand ends the caption, the key is empty, and the old shortcut is released
// without a new one.
void lvButtons_H::PickAccessKey(const QString& caption)
{
    const qsizetype amp = caption.lastIndexOf(QLatin1Char('&'));
    if (amp < 0)
        return;
    accessKey_ = caption.mid(amp + 1, 1);
    // Each grab has its own id, so the old one is released first; otherwise the former key would
    // go on reaching this button. An id of 0 means that nothing is grabbed.
    if (accessKeyShortcut_ != 0) {
        releaseShortcut(accessKeyShortcut_);
        accessKeyShortcut_ = 0;
    }
    if (!accessKey_.isEmpty())
        accessKeyShortcut_ = grabShortcut(QKeySequence::mnemonic(QLatin1Char('&') + accessKey_));
}

void lvButtons_H::SetCaption(const QString& caption)
{
    PickAccessKey(caption);
    caption_ = caption;
    LayoutButtonContent(false);
    RedrawButton();
    Notice(QStringLiteral("Caption"));
}

void lvButtons_H::SetCaptionAlign(int align)
{
    if (align < 0 || align > 2)
        return;
    // A picture above or below the caption leaves it only the centre.
    if (align != AlignCenter && pictureAlign_ >= 4 && pictureWidth_ + pictureHeight_ >= 1)
        return;
    captionAlign_ = align;
    LayoutButtonContent(false);
    RedrawButton();
    Notice(QStringLiteral("CapAlign"));
}

void lvButtons_H::SetCaptionStyle(int style)
{
    if (style < 0 || style > 2)
        return;
    captionStyle_ = style;
    Notice(QStringLiteral("CapStyle"));
    // An empty caption looks the same in any style, so only the notice is needed.
    if (!caption_.isEmpty()) {
        LayoutButtonContent(false);
        RedrawButton();
    }
}

void lvButtons_H::SetCustomClick(int direction)
{
    if (direction < 0 || direction > 8)
        return;
    customClick_ = direction;
    Notice(QStringLiteral("CustomClick"));
}

void lvButtons_H::SetButtonShape(int shape)
{
    if (shape < 0 || shape > 8)
        return;
    // A picture shape takes its outline from the picture, so it is refused when there is none or
    // when it is an icon.
    if (IsPictureShape(shape)) {
        if (picture_.isNull() || pictureKind_ == PictureIcon)
            return;
        // Picture shapes need size 4, fitted to the face. This must come before buttonShape_
        // changes, because SetPictureSize refuses to work once a picture shape is set.
        if (PictureSize() != 4) {
            drawingDelayed_ = true;
            SetPictureSize(4);
            // Clears the flag directly, since DelayDrawing(false) would redraw here with the old
            // shape still in place.
            drawingDelayed_ = false;
        }
    }
    buttonShape_ = shape;
    captionAlign_ = AlignCenter;
    ResizeHandling();
    DelayDrawing(false);
    Notice(QStringLiteral("Shape"));
}

void lvButtons_H::SetPicture(const QPixmap& picture, int kind)
{
    picture_ = picture;
    // Any kind other than PictureIcon is taken as a bitmap.
    pictureKind_ = kind == PictureIcon ? PictureIcon : PictureBitmap;
    if (pictureBox_ == 0)
        pictureBox_ = 16;
    // Drops the prepared image and measures the new picture before the layout below uses its width
    // and height.
    RefreshPropertyCache(QStringLiteral("Picture"));
    if (!IsPictureShape(buttonShape_)) {
        LayoutButtonContent(true);
        RedrawButton();
    } else {
        // An icon cannot give an outline: the button becomes a rectangle.
        if (picture_.isNull() || pictureKind_ == PictureIcon)
            buttonShape_ = 0;
        ResizeHandling();
    }
    Notice(QStringLiteral("Image"));
}

void lvButtons_H::SetPictureAlign(int align)
{
    if (align < 0 || align > 5)
        return;
    pictureAlign_ = align;
    // Alignments 4 and 5 put the picture above or below the caption, which then has to be centred.
    if (align >= 4)
        SetCaptionAlign(AlignCenter);
    LayoutButtonContent(false);
    RedrawButton();
    Notice(QStringLiteral("ImgAlign"));
}

void lvButtons_H::SetEnabled(bool enabled)
{
    setEnabled(enabled);
}

void lvButtons_H::SetShowFocusRect(bool show)
{
    showFocusRect_ = show;
    buttonState_ &= ~StateDefault;
    RedrawButton();
    Notice(QStringLiteral("Focus"));
}

// Stores the value without the check for command mode. value_ is set before the group call because
// UpdateOptionGroup releases the others only if this button is set. The others receive false,
// which starts no further group call, so the exchange ends after one level.
void lvButtons_H::SetValueStored(bool value)
{
    value_ = value;
    if (value_ && mode_ == ModeOption)
        UpdateOptionGroup(0);
    RedrawButton();
    Notice(QStringLiteral("Value"));
}

// Only true is refused for a command button; SetMode relies on false being accepted.
void lvButtons_H::SetValue(bool value)
{
    if (value && mode_ == ModeCommand)
        return;
    SetValueStored(value);
}

void lvButtons_H::SetPictureSize(int size)
{
    if (size < 0 || size > 4 || IsPictureShape(buttonShape_))
        return;
    // Turns the size number into pixels: 0 gives 16, 1 gives 24 and 4 gives 48. PictureSize()
    // reverses it, as 48 / 8 - 2 is 4.
    pictureBox_ = (size + 2) * 8;
    LayoutButtonContent(true);
    RedrawButton();
    Notice(QStringLiteral("ImgSize"));
}

// The number is stored without a range check. 0 removes the button's own cursor, so that the
// parent's shows again.
void lvButtons_H::SetMousePointer(int pointer)
{
    mousePointer_ = pointer;
    if (pointer == 99 && !mouseIcon_.isNull())
        setCursor(QCursor(mouseIcon_));
    else if (pointer == 0)
        unsetCursor();
    else
        setCursor(CursorShapeOf(pointer));
    Notice(QStringLiteral("mPointer"));
}

void lvButtons_H::SetMouseIcon(const QPixmap& icon)
{
    mouseIcon_ = icon;
    if (!icon.isNull()) {
        // The icon has to be stored by now, since pointer 99 uses it only when it is not null.
        SetMousePointer(99);
        Notice(QStringLiteral("mIcon"));
    }
}

void lvButtons_H::SetFont(const QFont& font)
{
    setFont(font);
    Notice(QStringLiteral("Font"));
}

int lvButtons_H::FontStyle() const
{
    const QFont f = font();
    // Bold and underline together give 2 | 8 = 10.
    return (f.bold() ? 2 : 0) | (f.italic() ? 4 : 0) | (f.underline() ? 8 : 0);
}

// Changes only the three style bits; family and size stay, and other bits are ignored.
void lvButtons_H::SetFontStyle(int style)
{
    QFont f = font();
    f.setBold((style & 2) != 0);
    f.setItalic((style & 4) != 0);
    f.setUnderline((style & 8) != 0);
    SetFont(f);
}

void lvButtons_H::SetForeColor(qint32 color)
{
    if (color == foreColor_)
        return;
    foreColor_ = color;
    // Lock values 0 and 1 leave the hover text colour free to follow. foreColor_ must already hold
    // the new colour, or SetHoverForeColor would see a difference and lock the hover colour as if
    // set by hand.
    if (hoverColorLocks_ == 0 || hoverColorLocks_ == 1)
        SetHoverForeColor(color);
    drawingDelayed_ = false;
    RedrawButton();
    Notice(QStringLiteral("cFore"));
}

void lvButtons_H::SetBackColor(qint32 color)
{
    backColor_ = color;
    // Lock values 0 and 2 leave the hover back colour free. It follows the gradient colour while a
    // gradient is on, otherwise the back colour.
    if (hoverColorLocks_ == 0 || hoverColorLocks_ == 2)
        SetHoverBackColor(gradientMode_ != 0 ? gradientColor_ : color);
    RefreshPropertyCache(QStringLiteral("BackColor"));
    RedrawButton();
    Notice(QStringLiteral("cBack"));
}

void lvButtons_H::SetGradientColor(qint32 color)
{
    // Written directly, because SetHoverBackColor would set lock bit 1 for a colour that differs
    // from the back colour, and the hover colour would stop following.
    if ((hoverColorLocks_ == 0 || hoverColorLocks_ == 2) && gradientMode_ > 0)
        hoverBackColor_ = color;
    gradientColor_ = color;
    RefreshPropertyCache(QStringLiteral("BackColor"));
    if (gradientMode_ != 0)
        RedrawButton();
    Notice(QStringLiteral("cGradient"));
}

void lvButtons_H::SetGradientMode(int mode)
{
    if (mode < 0 || mode > 4)
        return;
    gradientMode_ = mode;
    if (hoverColorLocks_ == 0 || hoverColorLocks_ == 2) {
        // Turning the gradient off brings the hover colour back to the plain back colour; turning
        // it on takes the gradient colour. No lock bit is touched.
        hoverBackColor_ = mode == 0 ? backColor_ : gradientColor_;
        RefreshPropertyCache(QStringLiteral("BackColor"));
    }
    RedrawButton();
    Notice(QStringLiteral("Gradient"));
}

// Each colour whose lock is open is matched to its normal colour again. With 2, the hover back
// colour is reset and the hover text colour is kept.
void lvButtons_H::SetHoverColorLocks(int locks)
{
    hoverColorLocks_ = locks;
    if (locks == 0 || locks == 2) {
        hoverBackColor_ = gradientMode_ != 0 ? gradientColor_ : backColor_;
        Notice(QStringLiteral("cBHover"));
    }
    if (locks == 0 || locks == 1) {
        hoverForeColor_ = foreColor_;
        Notice(QStringLiteral("cFHover"));
    }
    RefreshPropertyCache(QStringLiteral("BackColor"));
    Notice(QStringLiteral("LockHover"));
}

void lvButtons_H::SetHoverForeColor(qint32 color)
{
    if (color == hoverForeColor_)
        return;
    hoverForeColor_ = color;
    Notice(QStringLiteral("cFHover"));
    if (color != foreColor_) {
        // A colour unlike the normal one counts as set by hand, and SetForeColor leaves it alone
        // from then on. The bit is only added here; SetHoverColorLocks can clear it.
        hoverColorLocks_ |= 2;
        Notice(QStringLiteral("cFHover"));
    }
}

void lvButtons_H::SetHoverBackColor(qint32 color)
{
    if (color == hoverBackColor_)
        return;
    hoverBackColor_ = color;
    // The same rule for the back colour, using bit 1.
    if (color != backColor_)
        hoverColorLocks_ |= 1;
    RefreshPropertyCache(QStringLiteral("BackColor"));
    Notice(QStringLiteral("cBHover"));
}

void lvButtons_H::Refresh()
{
    drawingDelayed_ = false;
    RedrawButton();
}

// Ending the delay redraws at once, even if nothing changed in between.
void lvButtons_H::DelayDrawing(bool delay)
{
    drawingDelayed_ = delay;
    if (!delay)
        Refresh();
}

// Renews what is derived from one property, named without regard to case; other names do nothing.
// Code that writes a source field directly must call this before laying out or drawing.
void lvButtons_H::RefreshPropertyCache(const QString& name)
{
    if (name.compare(QLatin1String("Font"), Qt::CaseInsensitive) == 0) {
        // The caption is drawn at 96 pixels per inch whatever the screen
        // reports, so the faces keep the size the windows were laid out for.
        captionFont_ = font();
        // Points become twips (20 to a point) and then pixels (15 twips each): 8.25 points is 165
        // twips, or 11 pixels. A font sized in pixels reports -1 points and keeps its own size.
        if (font().pointSizeF() > 0)
            captionFont_.setPixelSize(static_cast<int>(RoundHalfEven(font().pointSizeF() * 20.0 / 15.0)));
        captionFont_.setStyleStrategy(QFont::NoAntialias);
    } else if (name.compare(QLatin1String("Picture"), Qt::CaseInsensitive) == 0) {
        pictureCache_ = QImage();
        pictureWidth_ = picture_.isNull() ? 0 : picture_.width();
        pictureHeight_ = picture_.isNull() ? 0 : picture_.height();
    } else if (name.compare(QLatin1String("BackColor"), Qt::CaseInsensitive) == 0) {
        // Depends on the style, the back colour and the hover back colour, so a change to any of
        // these has to come through here.
        faceColors_ = DeriveFaceColors(buttonStyle_, backColor_, hoverBackColor_);
    }
}

// Members fill slots 1 to lv_OptCount without gaps. Only action 2 can return true. A button
// without a parent has no group.
bool lvButtons_H::UpdateOptionGroup(int action)
{
    QWidget* container = parentWidget();
    if (!container)
        return false;
    const int n = container->property("lv_OptCount").toInt();
    // Runs before the switch whatever the action, and is the whole work of action 0. A button that
    // joins while set releases the earlier members before it is added itself.
    if ((action == 1 || n > 0) && value_) {
        for (int i = 1; i <= n; ++i) {
            auto* member = qobject_cast<lvButtons_H*>(GroupMember(container, i));
            if (member && member != this)
                member->SetValue(false);
        }
    }
    switch (action) {
    case 1:
        // Joining does not look for an existing entry, so a button must join only once per
        // membership. SetMode ensures this by testing the old mode.
        container->setProperty("lv_OptCount", n + 1);
        SetGroupMember(container, n + 1, this);
        return false;
    case -1: {
        int found = 0;
        for (int i = 1; i <= n && found == 0; ++i) {
            if (GroupMember(container, i) == this)
                found = i;
        }
        if (found == 0)
            return false;
        // Moves the later members down to close the gap. If slot 2 of 4 leaves, 3 goes to 2 and 4
        // to 3, slot 4 is removed and the count becomes 3.
        for (int i = found; i < n; ++i)
            SetGroupMember(container, i, GroupMember(container, i + 1));
        SetGroupMember(container, n, nullptr);
        // When the last member leaves, the count property goes too, and reads as 0 from then on.
        container->setProperty("lv_OptCount", n > 1 ? QVariant(n - 1) : QVariant());
        return false;
    }
    case 2:
        // This button counts as well if it is a member and is set.
        for (int i = 1; i <= n; ++i) {
            auto* member = qobject_cast<lvButtons_H*>(GroupMember(container, i));
            if (member && member->Value())
                return true;
        }
        return false;
    default:
        return false;
    }
}

void lvButtons_H::InitProperties(const QString& name)
{
    SetCaption(name);
    SetCaptionAlign(AlignCenter);
    SetShowFocusRect(true);
    // The hover colours are written directly so that no lock bit is set on a new button.
    hoverForeColor_ = ButtonTextColor;
    hoverBackColor_ = ButtonFace;
    if (parentWidget())
        setFont(parentWidget()->font());
    containerBackColor_ = parentWidget() ? FromQColor(parentWidget()->palette().color(QPalette::Window))
                                         : TranslateColor(ButtonFace);
    backColor_ = ButtonFace;
    RefreshPropertyCache(QStringLiteral("BackColor"));
    for (const char* changed : { "Caption", "CapAlign", "Focus", "cFHover", "cBHover", "Font" })
        Notice(QString::fromLatin1(changed));
}

void lvButtons_H::ReadProperties(const LvPropertyBag& bag, qint32 containerBackColor)
{
    containerBackColor_ = TranslateColor(containerBackColor);
    DelayDrawing(true);
    auto readInt = [&bag](const char* name, int def) {
        return bag.ReadProperty(QString::fromLatin1(name), def).toInt();
    };
    auto readColor = [&bag](const char* name, qint32 def) {
        return BagColor(bag.ReadProperty(QString::fromLatin1(name), def));
    };
    auto readBool = [&bag](const char* name, bool def) {
        return BagBool(bag.ReadProperty(QString::fromLatin1(name), def));
    };
    // A value out of range becomes the default rather than the nearest limit: a stored BackStyle
    // of 9 gives 0, not 7.
    auto inRange = [](int v, int lo, int hi, int def) { return v >= lo && v <= hi ? v : def; };

    const QString caption = bag.ReadProperty(QStringLiteral("Caption"), QString()).toString();
    caption_ = caption;
    captionAlign_ = inRange(readInt("CapAlign", AlignCenter), 0, 2, AlignCenter);
    buttonStyle_ = inRange(readInt("BackStyle", 0), 0, 7, 0);
    buttonShape_ = inRange(readInt("Shape", 0), 0, 8, 0);
    gradientMode_ = inRange(readInt("Gradient", 0), 0, 4, 0);
    gradientColor_ = readColor("cGradient", ButtonFace);
    foreColor_ = readColor("cFore", ButtonTextColor);
    // No default is given, so a bag without a font leaves the present one in place.
    const QVariant storedFont = bag.ReadProperty(QStringLiteral("Font"));
    if (storedFont.canConvert<QFont>() && storedFont.isValid())
        setFont(storedFont.value<QFont>());
    showFocusRect_ = readBool("Focus", true);
    mode_ = inRange(readInt("Mode", 0), 0, 2, 0);
    // A command button never stays pressed in, whatever the bag says.
    value_ = mode_ != ModeCommand && readBool("Value", false);
    customClick_ = inRange(readInt("CustomClick", 0), 0, 8, 0);
    const QVariant image = bag.ReadProperty(QStringLiteral("Image"));
    picture_ = image.canConvert<QPixmap>() ? image.value<QPixmap>() : QPixmap();
    const int box = readInt("ImgSize", 16);
    // The bag holds the square in pixels, not the size number 0 to 4; any other figure becomes 16.
    pictureBox_ = (box == 16 || box == 24 || box == 32 || box == 40 || box == 48) ? box : 16;
    pictureAlign_ = inRange(readInt("ImgAlign", 0), 0, 5, 0);
    hoverForeColor_ = readColor("cFHover", ButtonTextColor);
    setEnabled(readBool("Enabled", true));
    backColor_ = readColor("cBack", containerBackColor);
    // Must follow the back colour, which is its default here and in WriteProperties.
    hoverBackColor_ = readColor("cBHover", backColor_);
    hoverColorLocks_ = readInt("LockHover", 0);
    captionStyle_ = inRange(readInt("CapStyle", 0), 0, 2, 0);
    const QVariant icon = bag.ReadProperty(QStringLiteral("mIcon"));
    if (icon.canConvert<QPixmap>() && !icon.value<QPixmap>().isNull())
        mouseIcon_ = icon.value<QPixmap>();
    // Comes after the icon is read, so that a stored 99 finds it.
    SetMousePointer(readInt("mPointer", 0));

    // The picture's measurements and the face colours have to be current before SetCaption lays
    // out the content.
    RefreshPropertyCache(QStringLiteral("Picture"));
    RefreshPropertyCache(QStringLiteral("BackColor"));
    // The text is already stored; this call adds the access key and the layout, now that the other
    // fields are filled.
    SetCaption(caption);
    // mode_ was set without SetMode, so the group is joined here. If the button is set, members
    // that joined earlier are released.
    if (mode_ == ModeOption)
        UpdateOptionGroup(1);
    drawingDelayed_ = false;
    ResizeHandling();
}

// The defaults here must match those in ReadProperties, or a property equal to its default could
// come back changed.
void lvButtons_H::WriteProperties(LvPropertyBag& bag) const
{
    const QVariant none;
    bag.WriteProperty(QStringLiteral("Caption"), caption_, QString());
    bag.WriteProperty(QStringLiteral("CapAlign"), captionAlign_, int(AlignCenter));
    bag.WriteProperty(QStringLiteral("BackStyle"), buttonStyle_, 0);
    bag.WriteProperty(QStringLiteral("Shape"), buttonShape_, 0);
    bag.WriteProperty(QStringLiteral("Font"), QVariant::fromValue(font()), none);
    bag.WriteProperty(QStringLiteral("cFore"), foreColor_, ButtonTextColor);
    bag.WriteProperty(QStringLiteral("cFHover"), hoverForeColor_, ButtonTextColor);
    bag.WriteProperty(QStringLiteral("cBHover"), hoverBackColor_, backColor_);
    bag.WriteProperty(QStringLiteral("Focus"), showFocusRect_, true);
    bag.WriteProperty(QStringLiteral("LockHover"), hoverColorLocks_, 0);
    bag.WriteProperty(QStringLiteral("cGradient"), gradientColor_, ButtonFace);
    bag.WriteProperty(QStringLiteral("Gradient"), gradientMode_, 0);
    bag.WriteProperty(QStringLiteral("CapStyle"), captionStyle_, 0);
    bag.WriteProperty(QStringLiteral("Mode"), mode_, none);
    bag.WriteProperty(QStringLiteral("Value"), value_, none);
    bag.WriteProperty(QStringLiteral("CustomClick"), customClick_, 0);
    bag.WriteProperty(QStringLiteral("ImgAlign"), pictureAlign_, 0);
    if (!picture_.isNull())
        bag.WriteProperty(QStringLiteral("Image"), QVariant::fromValue(picture_), none);
    bag.WriteProperty(QStringLiteral("ImgSize"), pictureBox_, 16);
    bag.WriteProperty(QStringLiteral("Enabled"), isEnabled(), true);
    // Written without a default, because the fallback on reading is the container's colour, which
    // may differ from window to window.
    bag.WriteProperty(QStringLiteral("cBack"), backColor_, none);
    bag.WriteProperty(QStringLiteral("mPointer"), mousePointer_, 0);
    if (!mouseIcon_.isNull())
        bag.WriteProperty(QStringLiteral("mIcon"), QVariant::fromValue(mouseIcon_), none);
}

}  // namespace granary
