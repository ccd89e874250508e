/*
 * Runs a push button or check box that draws itself. Setters and input handlers change the state
 * fields and call PaintButton, and paintEvent copies the image surface_ to the screen. Qt's mouse,
 * key and focus events are first turned into plain numbers for button, shift and key, then passed
 * to handlers such as MouseDownEvent and KeyDownEvent, which emit the control's own signals.
 * drawState_ is 0 at rest, 1 with the pointer over the button and 2 when pressed. ReadProperties
 * and WriteProperties move the settings from and to a property bag.
 */
#include "controls/kxbutton.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace granary {

namespace {

// Key codes in the Windows virtual-key numbering, which the key handlers compare against. ShiftAlt
// is the Alt bit as ShiftOf gives it.
constexpr int VkEnter = 13;
constexpr int VkEsc = 27;
constexpr int VkSpace = 32;
constexpr int VkLeft = 37;
constexpr int VkUp = 38;
constexpr int VkRight = 39;
constexpr int VkDown = 40;
constexpr int ShiftAlt = 4;

int VirtualKeyOf(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VkEnter;
    case Qt::Key_Escape: return VkEsc;
    case Qt::Key_Space: return VkSpace;
    case Qt::Key_Left: return VkLeft;
    case Qt::Key_Up: return VkUp;
    case Qt::Key_Right: return VkRight;
    case Qt::Key_Down: return VkDown;
    default: break;
    }
    // For digits and Latin letters Qt's key value equals the virtual-key code, so it passes
    // unchanged.
    if ((e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9) || (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z))
        return e->key();
    // Other keys use the platform's own code when there is one, else the low 16 bits of Qt's
    // value, since the key signals carry 16 bits.
    return static_cast<int>(e->nativeVirtualKey() ? e->nativeVirtualKey() : (e->key() & 0xFFFF));
}

Qt::CursorShape ShapeOf(int pointer)
{
    switch (pointer) {
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 5:
    case 15: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    case 99: return Qt::BitmapCursor;
    // Numbers without a shape of their own fall back to the arrow.
    default: return Qt::ArrowCursor;
    }
}

QVariant PictureVariant(const KxPicture& picture)
{
    // A picture is stored as a pair, kind then image. PictureFrom expects this order and this
    // length.
    return QVariantList { static_cast<int>(picture.Type), picture.Image };
}

KxPicture PictureFrom(const QVariant& v)
{
    const QVariantList list = v.toList();
    if (list.size() != 2)
        return {};
    const int type = list[0].toInt();
    // Checked before the cast, so a number that is neither kind gives an empty picture instead of
    // an invalid enum value.
    if (type != KxPicture::Bitmap && type != KxPicture::Icon)
        return {};
    return { static_cast<KxPicture::Kind>(type), list[1].value<QImage>() };
}

}  // namespace

kxbutton::kxbutton(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports moves only while a button is held, and the hover look could not
    // follow the pointer.
    setMouseTracking(true);
    // Tells Qt not to clear the background before painting, so paintEvent has to cover the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    backColor_ = ResolveColor(SysButtonFace);
    foreColor_ = ResolveColor(SysButtonText);
}

kxbutton::~kxbutton()
{
    Terminate();
}

// --- properties

void kxbutton::SetBackColor(qint32 color)
{
    backColor_ = color;
    PaintButton();
    Q_EMIT PropertyChanged(QStringLiteral("BackColor"));
}

void kxbutton::SetButtonStyle(int style)
{
    buttonStyle_ = style;
    // Overwrites the text colour and the focus rectangle setting, and for the listed styles the
    // back colour too. Colours of one's own must therefore be set after the style.
    ApplyStyleColors();
    ApplyButtonRegion();
    PaintButton();
    Q_EMIT PropertyChanged(QStringLiteral("ButtonStyle"));
}

void kxbutton::SetCaption(const QString& caption)
{
    caption_ = caption;
    // The access key comes from the "&" in the caption, so it has to be worked out again with each
    // new text.
    UpdateAccessKeys();
    PaintButton();
    Q_EMIT PropertyChanged(QStringLiteral("Caption"));
}

void kxbutton::SetCaptionAlign(int align)
{
    captionAlign_ = align;
    PaintButton();
    Q_EMIT PropertyChanged(QStringLiteral("CaptionAlign"));
}

void kxbutton::SetCheckBoxMode(bool on)
{
    checkBoxMode_ = on;
    // Leaving check box mode drops the drawn state but keeps value_.
    if (!on)
        drawState_ = 0;
    PaintButton();
    Q_EMIT PropertyChanged(QStringLiteral("Value"));
    Q_EMIT PropertyChanged(QStringLiteral("CheckBoxMode"));
}

void kxbutton::SetValue(bool on)
{
    // A plain button has no value: the request leaves value_ alone and emits no PropertyChanged.
    if (!checkBoxMode_) {
        drawState_ = 0;
        PaintButton();
        return;
    }
    value_ = on;
    if (!on)
        drawState_ = 0;
    PaintButton();
    Q_EMIT PropertyChanged(QStringLiteral("Value"));
}

void kxbutton::SetEnabled(bool on)
{
    // The control's own flag is kept beside Qt's, because AccessKeyPress, AmbientChanged and
    // WriteProperties read this one.
    enabled_ = on;
    QWidget::setEnabled(on);
    PaintButton();
    Q_EMIT PropertyChanged(QStringLiteral("Enabled"));
}

void kxbutton::SetFont(const QFont& f)
{
    setFont(f);
    update();
    PaintButton();
    Q_EMIT PropertyChanged(QStringLiteral("Font"));
}

void kxbutton::SetForeColor(qint32 color)
{
    foreColor_ = color;
    windowTextColor_ = color;
    Resize();
    Q_EMIT PropertyChanged(QStringLiteral("ForeColor"));
}

void kxbutton::SetMaskColor(qint32 color)
{
    maskColor_ = color;
    PaintButton();
    Q_EMIT PropertyChanged(QStringLiteral("MaskColor"));
}

void kxbutton::SetMouseIcon(const QImage& icon)
{
    mouseIcon_ = icon;
    // An icon selects pointer 99, the custom cursor, and an empty one returns to 0. The icon must
    // be stored first, as ApplyCursor reads it.
    ApplyCursor(icon.isNull() ? 0 : 99);
    Q_EMIT PropertyChanged(QStringLiteral("MouseIcon"));
}

void kxbutton::SetMousePointer(int pointer)
{
    ApplyCursor(pointer);
    Q_EMIT PropertyChanged(QStringLiteral("MousePointer"));
}

void kxbutton::ApplyCursor(int pointer)
{
    mousePointer_ = static_cast<qint16>(pointer);
    // 0 removes the widget's own cursor, so the parent's shows. With 99 but no icon no branch
    // applies, and the cursor stays as it was.
    if (mousePointer_ == 0)
        unsetCursor();
    else if (mousePointer_ == 99 && !mouseIcon_.isNull())
        setCursor(QCursor(QPixmap::fromImage(mouseIcon_)));
    else if (mousePointer_ != 99)
        setCursor(ShapeOf(mousePointer_));
}

void kxbutton::SetPicture(const KxPicture& picture)
{
    picture_ = picture.IsNull() ? KxPicture {} : picture;
    if (!picture_.IsNull()) {
        // A new picture replaces the mask colour, so a colour chosen by the caller must be set
        // after the picture. This is also why MaskColor is announced as changed below.
        TakeMaskColorFromPicture();
        PaintButton();
        Q_EMIT PropertyChanged(QStringLiteral("Picture"));
        Q_EMIT PropertyChanged(QStringLiteral("MaskColor"));
    } else {
        Resize();
        Q_EMIT PropertyChanged(QStringLiteral("Picture"));
    }
}

void kxbutton::SetPictureAlign(int align)
{
    pictureAlign_ = align;
    if (!picture_.IsNull())
        PaintButton();
    Q_EMIT PropertyChanged(QStringLiteral("PictureAlign"));
}

void kxbutton::SetShowFocusRect(bool on)
{
    showFocusRect_ = on;
    Q_EMIT PropertyChanged(QStringLiteral("ShowFocusRect"));
}

void kxbutton::SetUseMaskColor(bool on)
{
    useMaskColor_ = on;
    if (!picture_.IsNull())
        PaintButton();
    Q_EMIT PropertyChanged(QStringLiteral("UseMaskColor"));
}

void kxbutton::SetAmbientBackColor(qint32 color)
{
    ambientBackColor_ = color;
    AmbientChanged(QStringLiteral("BackColor"));
}

void kxbutton::SetAmbientDisplayAsDefault(bool on)
{
    ambientDefault_ = on;
    AmbientChanged(QStringLiteral("DisplayAsDefault"));
}

void kxbutton::TakeMaskColorFromPicture()
{
    if (picture_.IsNull())
        return;
    // The top left pixel is taken as the transparent colour. Red ends up in the lowest byte: red
    // 0x12, green 0x34 and blue 0x56 give 0x563412. Alpha is dropped.
    const QRgb c = picture_.Image.pixel(0, 0);
    maskColor_ = qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16);
}

void kxbutton::ApplyStyleColors()
{
    const qint32 face = ResolveColor(SysButtonFace);
    const qint32 text = ResolveColor(SysButtonText);
    // Styles 0, 1, 5 and 6 set their own text colour and focus rectangle and return. The others
    // break out to the shared end, with the system text colour and no focus rectangle; an unlisted
    // number keeps the present back colour.
    switch (buttonStyle_) {
    case 0:
    case 1:
        backColor_ = face;
        foreColor_ = text;
        showFocusRect_ = true;
        return;
    case 8:
    case 9:
    case 11:
    case 12: backColor_ = face; break;
    case 2: backColor_ = 0xE7EBEC; break;
    case 3: backColor_ = 0xECF1F1; break;
    case 4: backColor_ = ShadeColor(0xD4D4D4, 0.06f); break;
    case 5:
        backColor_ = 0xAA6D00;
        foreColor_ = 0xFFFFFF;
        showFocusRect_ = false;
        return;
    case 6:
        backColor_ = 0xE1D6D5;
        foreColor_ = text;
        showFocusRect_ = true;
        return;
    case 7:
    case 10: backColor_ = 0xFFD1AD; break;
    default: break;
    }
    foreColor_ = text;
    showFocusRect_ = false;
}

void kxbutton::UpdateAccessKeys()
{
    accessKeys_.clear();
    // The old shortcut is released first; otherwise the letter of the former caption would go on
    // working.
    if (shortcutId_ != 0) {
        releaseShortcut(shortcutId_);
        shortcutId_ = 0;
    }
    const QString& c = caption_;
    if (c.size() <= 1)
        return;
    // "&Save" gives "s". No "&", or one at the very end, gives no access key.
    const int a = static_cast<int>(c.indexOf(QLatin1Char('&')));
    if (a < 0 || a == c.size() - 1)
        return;
    if (c[a + 1] != QLatin1Char('&')) {
        accessKeys_ = c.mid(a + 1, 1).toLower();
    } else {
        // "&&" stands for a plain ampersand, so the search goes on behind it: "A && &B" gives "b".
        // Only one such pair is skipped; a second pair means no key.
        const int b = static_cast<int>(c.indexOf(QLatin1Char('&'), a + 2));
        if (b < 0 || b == c.size() - 1 || c[b + 1] == QLatin1Char('&'))
            return;
        accessKeys_ = c.mid(b + 1, 1).toLower();
    }
    // Alt with the letter in upper case, as Qt's key values for letters are the capitals. The
    // window scope lets it work while another control of the window has the focus.
    const QKeySequence key(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(accessKeys_.toUpper()[0].unicode())));
    shortcutId_ = grabShortcut(key, Qt::WindowShortcut);
}

void kxbutton::About()
{
    // The message needs the dialog service; until one is installed the call does nothing.
    if (!dialogs)
        return;
    dialogs->MsgBox(QStringLiteral("Granary operator station\nA Multistyle Button Control\n\nGranary developers"),
        DialogButtons::Ok, DialogIcon::Information, QStringLiteral("About"));
}

// --- host events

void kxbutton::InitProperties()
{
    showFocusRect_ = true;
    enabled_ = true;
    QWidget::setEnabled(true);
    buttonStyle_ = 0;
    // A newly placed control starts with its own name as caption.
    caption_ = displayName_;
    QFont f = font();
    f.setFamily(QStringLiteral("Tahoma"));
    setFont(f);
    pictureAlign_ = 1;
    captionAlign_ = 1;
    useMaskColor_ = true;
    maskColor_ = 0xE0E0E0;
    w_ = width();
    h_ = height();
    // Runs after buttonStyle_ is set, since the colours are chosen by it.
    ApplyStyleColors();
}

void kxbutton::ReadProperties(const LvPropertyBag& bag)
{
    const QFont containerFont = parentWidget() ? parentWidget()->font() : QApplication::font();
    // The fields are filled directly, not through the setters, so loading emits no
    // PropertyChanged. The style's colours are not applied either, as that would change the focus
    // rectangle setting and the stored colours.
    buttonStyle_ = bag.ReadProperty(QStringLiteral("ButtonStyle"), 1).toInt();
    showFocusRect_ = BagBool(bag.ReadProperty(QStringLiteral("ShowFocusRect"), false));
    setFont(bag.ReadProperty(QStringLiteral("Font"), containerFont).value<QFont>());
    backColor_ = BagColor(bag.ReadProperty(QStringLiteral("BackColor"), ResolveColor(SysButtonFace)));
    enabled_ = BagBool(bag.ReadProperty(QStringLiteral("Enabled"), true));
    caption_ = bag.ReadProperty(QStringLiteral("Caption"), QStringLiteral("kxbutton")).toString();
    value_ = BagBool(bag.ReadProperty(QStringLiteral("Value"), false));
    mousePointer_ = static_cast<qint16>(bag.ReadProperty(QStringLiteral("MousePointer"), 0).toInt());
    mouseIcon_ = bag.ReadProperty(QStringLiteral("MouseIcon"), QImage()).value<QImage>();
    picture_ = PictureFrom(bag.ReadProperty(QStringLiteral("Picture"), QVariant()));
    maskColor_ = BagColor(bag.ReadProperty(QStringLiteral("MaskColor"), 0xE0E0E0));
    // WriteProperties uses the same spelling of this key; the two have to be changed together.
    useMaskColor_ = BagBool(bag.ReadProperty(QStringLiteral("UseMaskCOlor"), false));
    checkBoxMode_ = BagBool(bag.ReadProperty(QStringLiteral("CheckBoxMode"), false));
    pictureAlign_ = bag.ReadProperty(QStringLiteral("PictureAlign"), 1).toInt();
    captionAlign_ = bag.ReadProperty(QStringLiteral("CaptionAlign"), 1).toInt();
    foreColor_ = BagColor(bag.ReadProperty(QStringLiteral("ForeColor"), ResolveColor(SysButtonText)));

    // Waits until both the pointer number and the icon are read, since pointer 99 needs the icon.
    ApplyCursor(mousePointer_);
    windowTextColor_ = foreColor_;
    QWidget::setEnabled(enabled_);
    UpdateAccessKeys();
    w_ = width();
    h_ = height();
    // Remembered because Terminate stops the subclass on this same window.
    parentWindow_ = window();
    // Corrects the size and paints once all settings are in place.
    Resize();
    if (userMode_)
        SetUpHooks();
}

void kxbutton::WriteProperties(LvPropertyBag& bag) const
{
    // The font default is worked out from the container just as in ReadProperties, so both sides
    // compare with the same font.
    const QFont containerFont = parentWidget() ? parentWidget()->font() : QApplication::font();
    bag.WriteProperty(QStringLiteral("ButtonStyle"), buttonStyle_, 1);
    bag.WriteProperty(QStringLiteral("ShowFocusRect"), showFocusRect_, false);
    bag.WriteProperty(QStringLiteral("Enabled"), enabled_, true);
    bag.WriteProperty(QStringLiteral("Font"), font(), containerFont);
    bag.WriteProperty(QStringLiteral("BackColor"), backColor_, ResolveColor(SysButtonFace));
    bag.WriteProperty(QStringLiteral("Caption"), caption_, QStringLiteral("kxbutton1"));
    bag.WriteProperty(QStringLiteral("ForeColor"), foreColor_, ResolveColor(SysButtonText));
    bag.WriteProperty(QStringLiteral("CheckBoxMode"), checkBoxMode_, false);
    bag.WriteProperty(QStringLiteral("Value"), value_, false);
    bag.WriteProperty(QStringLiteral("MousePointer"), mousePointer_, 0);
    // "None" is the default of the two pictures: nothing is stored for it.
    if (!mouseIcon_.isNull())
        bag.WriteProperty(QStringLiteral("MouseIcon"), mouseIcon_);
    if (!picture_.IsNull())
        bag.WriteProperty(QStringLiteral("Picture"), PictureVariant(picture_));
    bag.WriteProperty(QStringLiteral("PictureAlign"), pictureAlign_, 1);
    bag.WriteProperty(QStringLiteral("UseMaskCOlor"), useMaskColor_, false);
    bag.WriteProperty(QStringLiteral("MaskColor"), maskColor_, 0xE0E0E0);
    bag.WriteProperty(QStringLiteral("CaptionAlign"), captionAlign_, 1);
}

void kxbutton::Resize()
{
    if (height() < MinimumPixels || width() < MinimumPixels) {
        // resize() can bring a resizeEvent, which would call this method again; the flag makes
        // that event do nothing. Only a side below the minimum grows, the other keeps its length.
        resizing_ = true;
        resize(std::max(width(), MinimumPixels), std::max(height(), MinimumPixels));
        resizing_ = false;
    }
    ApplyButtonRegion();
    PaintButton();
}

void kxbutton::GotFocus()
{
    hasFocus_ = true;
    PaintButton();
}

void kxbutton::LostFocus()
{
    hasFocus_ = false;
    // Losing the focus ends a press by mouse or Space, so the button does not stay drawn as
    // pressed. It returns to the hover look when the pointer is still over it.
    leftButtonDown_ = false;
    spaceDown_ = false;
    drawState_ = isOver_ ? 1 : 0;
    PaintButton();
}

void kxbutton::AmbientChanged(const QString& name)
{
    showAsDefault_ = ambientDefault_;
    // The default mark is stored in any case, but a repaint is skipped while the button is
    // disabled or under the pointer, and for other property names.
    if (enabled_ && !isOver_ && (name == QLatin1String("DisplayAsDefault") || name == QLatin1String("BackColor")))
        PaintButton();
}

void kxbutton::AccessKeyPress(int keyAscii)
{
    if (!enabled_)
        return;
    // A press of Space under way is given up, so the access key is not mixed with it.
    if (spaceDown_) {
        spaceDown_ = false;
        leftButtonDown_ = false;
    }
    if (checkBoxMode_) {
        // Enter and Esc neither toggle a check box nor raise Click by this way.
        if (keyAscii == VkEnter || keyAscii == VkEsc)
            return;
        if (value_)
            drawState_ = 0;
        // Toggled before Click is emitted, so a handler of the click already reads the new value.
        value_ = !value_;
        PaintButton();
    }
    // The old control let pending messages run here; the click follows
    // directly, as nothing may re-enter the handler half-way.
    Q_EMIT Click();
}

void kxbutton::MouseDownEvent(int button, int shift, float x, float y)
{
    // Remembered for every button, before the test below, because DblClickEvent decides by the
    // last button and repeats the press from these values.
    lastDownButton_ = button;
    lastDownShift_ = shift;
    lastDownX_ = x;
    lastDownY_ = y;
    // Only the left button presses; the others emit no MouseDown.
    if (button != 1)
        return;
    hasFocus_ = true;
    leftButtonDown_ = true;
    if (isOver_ && drawState_ != 2)
        drawState_ = 2;
    PaintButton();
    Q_EMIT MouseDown(static_cast<qint16>(button), static_cast<qint16>(shift), x, y);
}

void kxbutton::MouseMoveEvent(int button, int shift, float x, float y)
{
    // Moves from outside arrive while the mouse is held or grabbed, so leaving is noticed here
    // during a drag.
    if (!rect().contains(QPoint(static_cast<int>(x), static_cast<int>(y)))) {
        isOver_ = false;
        Q_EMIT MouseLeave();
    }
    TrackMouseLeave(this);
    if (isOver_) {
        // A held left button wins over hovering. While Space is held the drawn state is left
        // alone, so a move does not lift the pressed look.
        if (leftButtonDown_)
            drawState_ = 2;
        else if (!spaceDown_)
            drawState_ = 1;
        PaintButton();
    }
    Q_EMIT MouseMove(static_cast<qint16>(button), static_cast<qint16>(shift), x, y);
}

void kxbutton::MouseUpEvent(int button, int shift, float x, float y)
{
    if (button == 1) {
        leftButtonDown_ = false;
        // A click counts only when released inside. Dragging off the button before letting go
        // cancels it: no toggle and no Click. The edges at 0 and at the full width and height
        // count as outside.
        if (x > 0 && x < w_ && y > 0 && y < h_) {
            if (checkBoxMode_)
                value_ = !value_;
            PaintButton();
            Q_EMIT Click();
        }
    }
    // Emitted for each button and also outside the control, after Click when there is one.
    Q_EMIT MouseUp(static_cast<qint16>(button), static_cast<qint16>(shift), x, y);
}

void kxbutton::DblClickEvent()
{
    if (lastDownButton_ != 1)
        return;
    CaptureMouse();
    drawState_ = 2;
    PaintButton();
    // Qt sends a double click in place of the second press, so the press is repeated here.
    // Listeners get MouseDown first, then DblClick.
    MouseDownEvent(lastDownButton_, lastDownShift_, lastDownX_, lastDownY_);
    Q_EMIT DblClick();
}

void kxbutton::KeyDownEvent(int keyCode, int shift)
{
    switch (keyCode) {
    // Enter clicks as soon as it goes down, while Space clicks on its release in KeyUpEvent.
    case VkEnter: Q_EMIT Click(); break;
    case VkSpace:
        if (!leftButtonDown_) {
            // Alt with Space leaves at once: no press and no KeyDown signal.
            if (shift == ShiftAlt)
                return;
            spaceDown_ = true;
            if (checkBoxMode_) {
                // A check box changes its value when Space goes down, but Click follows only on
                // release.
                value_ = !value_;
                PaintButton();
            } else if (drawState_ != 2) {
                drawState_ = 2;
                PaintButton();
            }
        }
        // Takes the mouse for as long as Space holds the button down; KeyUpEvent lets go of it.
        if (!Captured()) {
            ReleaseMouse();
            CaptureMouse();
        }
        break;
    case VkLeft:
    // Arrow keys move the focus to a neighbouring control, as Tab and Shift+Tab do. The signal
    // below is still emitted.
    case VkUp: focusNextPrevChild(false); break;
    case VkRight:
    case VkDown: focusNextPrevChild(true); break;
    default: break;
    }
    Q_EMIT KeyDown(static_cast<qint16>(keyCode), static_cast<qint16>(shift));
}

void kxbutton::KeyUpEvent(int keyCode, int shift)
{
    // Other keys emit no KeyUp.
    if (keyCode != VkSpace)
        return;
    // With the pointer elsewhere the button goes straight to rest and clicks. With the left button
    // still held it stays pressed and does not click, as the mouse release decides that. Otherwise
    // it returns to the hover look and clicks.
    if (!isOver_) {
        drawState_ = 0;
        PaintButton();
        Q_EMIT Click();
    } else if (leftButtonDown_) {
        drawState_ = 2;
        PaintButton();
    } else {
        drawState_ = 1;
        PaintButton();
        Q_EMIT Click();
    }
    if (Captured())
        ReleaseMouse();
    else
        CaptureMouse();
    Q_EMIT KeyUp(static_cast<qint16>(keyCode), static_cast<qint16>(shift));
    spaceDown_ = false;
    leftButtonDown_ = false;
}

void kxbutton::Terminate()
{
    // Outside user mode ReadProperties sets up no hooks, so there is nothing to take down.
    if (!userMode_)
        return;
    StopSubclass(parentWindow_);
    StopSubclass(this);
    StopAllSubclasses();
}

// --- Qt events to the host events

int kxbutton::ShiftOf(Qt::KeyboardModifiers m)
{
    // The bits add up: Shift is 1, Ctrl 2, Alt 4, so Shift with Alt gives 5. KeyDownEvent's test
    // for exactly 4 therefore means Alt alone.
    return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0);
}

int kxbutton::ButtonOf(Qt::MouseButton b)
{
    // The values are single bits, the same ones mouseMoveEvent joins into a mask. Further buttons
    // give 0.
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

bool kxbutton::event(QEvent* e)
{
    // The id is compared so that only this button's own access key is consumed; other shortcut
    // events take the normal way.
    if (e->type() == QEvent::Shortcut && shortcutId_ != 0
        && static_cast<QShortcutEvent*>(e)->shortcutId() == shortcutId_) {
        AccessKeyPress(accessKeys_.isEmpty() ? 0 : accessKeys_[0].unicode());
        return true;
    }
    // The event is dispatched twice, before and after the base class handles it; the last argument
    // tells the two apart.
    Dispatch(this, e, true);
    const bool result = QWidget::event(e);
    Dispatch(this, e, false);
    return result;
}

void kxbutton::paintEvent(QPaintEvent*)
{
    // The image must match the widget's size: nothing clears the background, so a smaller image
    // would leave part of the widget unpainted.
    if (surface_.size() != size())
        PaintButton();
    QPainter painter(this);
    painter.drawImage(0, 0, surface_);
}

void kxbutton::resizeEvent(QResizeEvent*)
{
    if (!resizing_)
        Resize();
}

void kxbutton::mousePressEvent(QMouseEvent* e)
{
    const QPointF p = e->position();
    MouseDownEvent(ButtonOf(e->button()), ShiftOf(e->modifiers()), static_cast<float>(p.x()),
        static_cast<float>(p.y()));
}

void kxbutton::mouseMoveEvent(QMouseEvent* e)
{
    const QPointF p = e->position();
    // A move reports no single button, so the mask is built from those held: left and right
    // together give 3.
    int buttons = 0;
    if (e->buttons() & Qt::LeftButton)
        buttons |= 1;
    if (e->buttons() & Qt::RightButton)
        buttons |= 2;
    if (e->buttons() & Qt::MiddleButton)
        buttons |= 4;
    MouseMoveEvent(buttons, ShiftOf(e->modifiers()), static_cast<float>(p.x()), static_cast<float>(p.y()));
}

void kxbutton::mouseReleaseEvent(QMouseEvent* e)
{
    const QPointF p = e->position();
    MouseUpEvent(ButtonOf(e->button()), ShiftOf(e->modifiers()), static_cast<float>(p.x()),
        static_cast<float>(p.y()));
}

void kxbutton::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QPointF p = e->position();
    // This press did not pass through MouseDownEvent, so its data is stored here for DblClickEvent
    // to repeat.
    lastDownButton_ = ButtonOf(e->button());
    lastDownShift_ = ShiftOf(e->modifiers());
    lastDownX_ = static_cast<float>(p.x());
    lastDownY_ = static_cast<float>(p.y());
    DblClickEvent();
}

void kxbutton::keyPressEvent(QKeyEvent* e)
{
    KeyDownEvent(VirtualKeyOf(e), ShiftOf(e->modifiers()));
}

void kxbutton::keyReleaseEvent(QKeyEvent* e)
{
    // A held key sends repeated releases; without this test, holding Space would click again and
    // again.
    if (e->isAutoRepeat())
        return;
    KeyUpEvent(VirtualKeyOf(e), ShiftOf(e->modifiers()));
}

void kxbutton::focusInEvent(QFocusEvent*)
{
    GotFocus();
}

void kxbutton::focusOutEvent(QFocusEvent*)
{
    LostFocus();
}

void kxbutton::changeEvent(QEvent* e)
{
    // The caption is part of the stored image, so a new font shows only after it is drawn again.
    if (e->type() == QEvent::FontChange)
        PaintButton();
    QWidget::changeEvent(e);
}

void kxbutton::CaptureMouse()
{
    // Qt can grab the mouse only for a visible widget.
    if (isVisible())
        grabMouse();
}

void kxbutton::ReleaseMouse()
{
    // Gives up only this button's own grab, leaving one held by another widget in place.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

bool kxbutton::Captured() const
{
    return QWidget::mouseGrabber() == this;
}

}  // namespace granary
