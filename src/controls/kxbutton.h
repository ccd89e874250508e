#pragma once
// kxbutton: a push button that paints its whole face in one of thirteen face
// styles, with a caption, an optional picture, hover and pressed looks, an
// optional toggle mode, a focus rectangle and the default-button cue. The
// host's events of the old control (ReadProperties, Resize, MouseDown, ...)
// are public members of the same names so that a container or a test drives
// them; the Qt events reach them from the widget's own handlers.
#include "controls/kxbutton_draw.h"
#include "controls/lv_property_bag.h"
#include "util/dialog_service.h"

#include <QCursor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace granary {

// A picture of the button: a bitmap (opaque; MaskColor may key it) or an
// icon (its own alpha is its mask).
struct KxPicture
{
    enum Kind { None = 0, Bitmap = 1, Icon = 3 };
    Kind Type = None;
    QImage Image;

    bool IsNull() const { return Type == None || Image.isNull(); }
    bool operator==(const KxPicture& o) const { return Type == o.Type && Image == o.Image; }
};

class kxbutton : public QWidget
{
    Q_OBJECT
public:
    enum Style {
        StyleStandard = 0,
        StyleThinEdge,
        StyleRoundedGradient,
        StyleRoundedFlat,
        StyleTwoBand,
        StyleShadowed,
        StyleWhiteTop,
        StyleWarmGradient,
        StyleToolbar,
        StyleFlatHighlight,
        StyleGlass,
        StyleFlatRaised,
        StyleFlatThin,
    };
    static constexpr qint32 SysButtonFace = static_cast<qint32>(0x8000000Fu);
    static constexpr qint32 SysButtonText = static_cast<qint32>(0x80000012u);
    static constexpr qint32 SysGrayText = static_cast<qint32>(0x80000011u);
    static constexpr qint32 SysAppWorkspace = static_cast<qint32>(0x8000000Cu);
    // The least size, 220 twips on each side.
    static constexpr int MinimumPixels = 15;
    // Window messages the hooks of the control see.
    static constexpr int WM_ACTIVATE = 6;
    static constexpr int WM_NCACTIVATE = 0x86;
    static constexpr int WM_MOUSEMOVE = 0x200;
    static constexpr int WM_MOUSELEAVE = 0x2A3;

    explicit kxbutton(QWidget* parent = nullptr);
    ~kxbutton() override;

    // --- properties
    qint32 BackColor() const { return backColor_; }
    void SetBackColor(qint32 color);
    int ButtonStyle() const { return buttonStyle_; }
    void SetButtonStyle(int style);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    int CaptionAlign() const { return captionAlign_; }
    void SetCaptionAlign(int align);
    bool CheckBoxMode() const { return checkBoxMode_; }
    void SetCheckBoxMode(bool on);
    bool Value() const { return value_; }
    void SetValue(bool on);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    QFont Font() const { return font(); }
    void SetFont(const QFont& f);
    qint32 ForeColor() const { return foreColor_; }
    void SetForeColor(qint32 color);
    QWidget* hwnd() { return this; }
    qint32 MaskColor() const { return maskColor_; }
    void SetMaskColor(qint32 color);
    QImage MouseIcon() const { return mouseIcon_; }
    void SetMouseIcon(const QImage& icon);
    int MousePointer() const { return mousePointer_; }
    void SetMousePointer(int pointer);
    const KxPicture& Picture() const { return picture_; }
    void SetPicture(const KxPicture& picture);
    int PictureAlign() const { return pictureAlign_; }
    void SetPictureAlign(int align);
    bool ShowFocusRect() const { return showFocusRect_; }
    void SetShowFocusRect(bool on);
    bool UseMaskColor() const { return useMaskColor_; }
    void SetUseMaskColor(bool on);

    // --- the container's ambient properties
    bool UserMode() const { return userMode_; }
    void SetUserMode(bool on) { userMode_ = on; }
    qint32 AmbientBackColor() const { return ambientBackColor_; }
    void SetAmbientBackColor(qint32 color);
    bool AmbientDisplayAsDefault() const { return ambientDefault_; }
    void SetAmbientDisplayAsDefault(bool on);
    QString AmbientDisplayName() const { return displayName_; }
    void SetAmbientDisplayName(const QString& name) { displayName_ = name; }
    // The access key of the caption, lower case; empty without one.
    QString AccessKeys() const { return accessKeys_; }

    // --- run-time state
    int DrawState() const { return drawState_; }
    bool IsOver() const { return isOver_; }
    bool LeftButtonDown() const { return leftButtonDown_; }
    bool SpaceDown() const { return spaceDown_; }
    bool HasFocus() const { return hasFocus_; }
    bool ShowAsDefault() const { return showAsDefault_; }
    bool ParentActive() const { return parentActive_; }
    bool HoverTracking() const { return hoverTracking_; }
    KxRect FaceRect() const { return faceRect_; }
    KxRect CaptionFocusRect() const { return captionFocusRect_; }
    // The face as the last redraw left it.
    const QImage& Surface() const { return surface_; }

    // --- methods
    // The About box goes through the station's dialog service.
    DialogService* dialogs = nullptr;
    void About();
    // Called for every hooked message: before or after the window's own
    // handling; handled and result are left as they come.
    void zSubclass_Proc(bool before, bool& handled, qint32& result, QWidget* window, int message, qint32 wParam,
        qint32 lParam);

    // --- host events
    void InitProperties();
    void ReadProperties(const LvPropertyBag& bag);
    void WriteProperties(LvPropertyBag& bag) const;
    void Resize();
    void GotFocus();
    void LostFocus();
    void AmbientChanged(const QString& name);
    void AccessKeyPress(int keyAscii);
    void MouseDownEvent(int button, int shift, float x, float y);
    void MouseMoveEvent(int button, int shift, float x, float y);
    void MouseUpEvent(int button, int shift, float x, float y);
    void DblClickEvent();
    void KeyDownEvent(int keyCode, int shift);
    void KeyUpEvent(int keyCode, int shift);
    void Terminate();

    // --- window hooking
    struct SubclassEntry
    {
        QPointer<QWidget> Window;
        int AfterCount = 0;  // -1: every message
        int BeforeCount = 0;
        std::vector<qint32> After;
        std::vector<qint32> Before;
    };
    enum SubclassWhen { After = 1, Before = 2 };
    int StartSubclass(QWidget* window);
    void AddSubclassMessage(QWidget* window, qint32 message, int when);
    void RemoveSubclassMessage(QWidget* window, qint32 message, int when);
    void StopSubclass(QWidget* window);
    void StopAllSubclasses();
    const std::vector<SubclassEntry>& SubclassEntries() const { return entries_; }

    // Full redraw.
    void PaintButton();

Q_SIGNALS:
    void Click();
    void DblClick();
    void MouseEnter();
    void MouseLeave();
    void MouseMove(qint16 button, qint16 shift, float x, float y);
    void MouseUp(qint16 button, qint16 shift, float x, float y);
    void MouseDown(qint16 button, qint16 shift, float x, float y);
    void KeyDown(qint16 keyCode, qint16 shift);
    void KeyUp(qint16 keyCode, qint16 shift);
    // The property-changed notice.
    void PropertyChanged(const QString& name);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    class Painter;
    friend class Painter;

    // The window's cursor number: 0 the default, 99 the custom picture.
    void ApplyCursor(int pointer);
    void UpdateAccessKeys();
    void ApplyStyleColors();
    void ApplyButtonRegion();
    void TakeMaskColorFromPicture();
    void PaintContent(Painter& p);
    void PaintFace(Painter& p);
    void TrackMouseLeave(QWidget* window);
    void SetUpHooks();
    int FindSubclassEntry(QWidget* window, bool adding) const;
    // The hooked messages of one Qt event on a window: the message and wParam.
    bool MessageOf(QWidget* window, QEvent* e, int& message, qint32& wParam) const;
    void Dispatch(QWidget* window, QEvent* e, bool before);
    void CaptureMouse();
    void ReleaseMouse();
    bool Captured() const;
    static int ShiftOf(Qt::KeyboardModifiers m);
    static int ButtonOf(Qt::MouseButton b);

    qint32 backColor_ = 0;
    int buttonStyle_ = 1;
    QString caption_;
    int captionAlign_ = 1;
    bool checkBoxMode_ = false;
    bool value_ = false;
    bool enabled_ = true;
    qint32 foreColor_ = 0;
    qint32 maskColor_ = 0xE0E0E0;
    QImage mouseIcon_;
    int mousePointer_ = 0;
    KxPicture picture_;
    int pictureAlign_ = 1;
    bool showFocusRect_ = false;
    bool useMaskColor_ = false;

    bool userMode_ = true;
    qint32 ambientBackColor_ = SysButtonFace;
    bool ambientDefault_ = false;
    QString displayName_ = QStringLiteral("kxbutton1");
    QString accessKeys_;
    int shortcutId_ = 0;
    qint32 windowBackColor_ = SysButtonFace;
    qint32 windowTextColor_ = SysButtonText;

    int drawState_ = 0;
    bool isOver_ = false;
    bool leftButtonDown_ = false;
    bool spaceDown_ = false;
    bool hasFocus_ = false;
    bool showAsDefault_ = false;
    bool parentActive_ = false;
    QPointer<QWidget> parentWindow_;
    bool hoverTracking_ = false;
    bool trackingInUser32_ = false;
    int lastDownButton_ = 0;
    int lastDownShift_ = 0;
    float lastDownX_ = 0;
    float lastDownY_ = 0;
    KxRect faceRect_;
    KxRect captionFocusRect_;
    int w_ = 0;
    int h_ = 0;
    std::vector<SubclassEntry> entries_;
    QImage surface_;
    bool resizing_ = false;
};

}  // namespace granary
