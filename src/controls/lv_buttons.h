#pragma once
// The owner-drawn button of the operator windows: a command, check or option
// button with eight looks (ButtonStyle), nine outlines (ButtonShape), a
// caption with an access key, an optional picture, a gradient and hover
// colours. Every face is composed in an off-screen image and shown in one
// copy. Windows handle its Click; the other events are there for windows that
// want them.
//
// The property setters check their range and ignore values outside it
// silently (the station never runs in a design mode, so the design-time
// notes of the setters have no place here).
#include "controls/lv_button_colors.h"
#include "controls/lv_button_geometry.h"
#include "controls/lv_property_bag.h"
#include "util/vb_color.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>

namespace granary {

class lvButtons_H : public QWidget
{
    Q_OBJECT
public:
    enum Align { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };
    enum ButtonMode { ModeCommand = 0, ModeCheck = 1, ModeOption = 2 };
    enum PictureKinds { PictureBitmap = 0, PictureIcon = 1 };
    // Bits of ButtonStateBits().
    enum StateBit { StateDefault = 1, StatePressed = 2, StateMouseOver = 4, StateShifted = 1024 };
    // Mouse buttons and shift keys as the events report them.
    enum MouseButtonBit { LeftButton = 1, RightButton = 2, MiddleButton = 4 };
    static constexpr int HoverPeriodMs = 50;
    static constexpr qint32 ButtonTextColor = static_cast<qint32>(0x80000012u);

    explicit lvButtons_H(QWidget* parent = nullptr);
    ~lvButtons_H() override;

    int ButtonStyle() const { return buttonStyle_; }
    void SetButtonStyle(int style);
    int Mode() const { return mode_; }
    void SetMode(int mode);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    int CaptionAlign() const { return captionAlign_; }
    void SetCaptionAlign(int align);
    int CaptionStyle() const { return captionStyle_; }
    void SetCaptionStyle(int style);
    int CustomClick() const { return customClick_; }
    void SetCustomClick(int direction);
    int ButtonShape() const { return buttonShape_; }
    void SetButtonShape(int shape);
    QPixmap Picture() const { return picture_; }
    // An icon or cursor keeps its own transparency and cannot give a shape.
    void SetPicture(const QPixmap& picture, int kind = PictureBitmap);
    int PictureAlign() const { return pictureAlign_; }
    void SetPictureAlign(int align);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled);
    bool ShowFocusRect() const { return showFocusRect_; }
    void SetShowFocusRect(bool show);
    // Pressed state of check and option buttons; a command button stays out.
    bool Value() const { return value_; }
    void SetValue(bool value);
    // 0..4: a picture square of 16, 24, 32, 40 (stretched over the face) or
    // 48 (fitted to the face) pixels.
    int PictureSize() const { return pictureBox_ / 8 - 2; }
    void SetPictureSize(int size);
    int MousePointer() const { return mousePointer_; }
    void SetMousePointer(int pointer);
    QPixmap MouseIcon() const { return mouseIcon_; }
    void SetMouseIcon(const QPixmap& icon);
    QFont Font() const { return font(); }
    void SetFont(const QFont& font);
    // Bits 2 bold, 4 italic, 8 underline.
    int FontStyle() const;
    void SetFontStyle(int style);
    qint32 ForeColor() const { return foreColor_; }
    void SetForeColor(qint32 color);
    qint32 BackColor() const { return backColor_; }
    void SetBackColor(qint32 color);
    qint32 GradientColor() const { return gradientColor_; }
    void SetGradientColor(qint32 color);
    // 0 none; 1 left to right, 2 right to left, 3 top down, 4 bottom up.
    int GradientMode() const { return gradientMode_; }
    void SetGradientMode(int mode);
    // A design-time action; the running station never takes it.
    bool ResetDefaultColors() const { return false; }
    void SetResetDefaultColors(bool) {}
    // Bit 1: hover back colour set by hand; bit 2: hover fore colour.
    int HoverColorLocks() const { return hoverColorLocks_; }
    void SetHoverColorLocks(int locks);
    qint32 HoverForeColor() const { return hoverForeColor_; }
    void SetHoverForeColor(qint32 color);
    qint32 HoverBackColor() const { return hoverBackColor_; }
    void SetHoverBackColor(qint32 color);

    void Refresh();
    // Brackets several changes so that the button is drawn once.
    void DelayDrawing(bool delay);

    // A newly placed button, captioned with its name.
    void InitProperties(const QString& name);
    // containerBackColor is the colour of the window that holds the button;
    // it is the back colour of a bag without one.
    void ReadProperties(const LvPropertyBag& bag, qint32 containerBackColor = VbButtonFace);
    void WriteProperties(LvPropertyBag& bag) const;

    // The window's default or cancel key (13, 27) or the caption's access key.
    void AccessKeyPress(int keyAscii);
    // Shows the button as its window's default button.
    void SetDisplayAsDefault(bool isDefault);

    // Option groups: every option button of one parent widget. 1 joins, -1
    // leaves, 0 clears the others when this one is set, 2 asks whether any
    // member is set. The group is kept in the parent's properties
    // "lv_OptCount" and "lv_Obj1".."lv_ObjN".
    bool UpdateOptionGroup(int action);

    // State for the windows and tests that look at the face.
    int ButtonStateBits() const { return buttonState_; }
    bool HoverActive() const { return hoverActive_; }
    int PictureBox() const { return pictureBox_; }
    int ContentLeft() const { return contentLeft_; }
    int ContentRight() const { return contentRight_; }
    LvContentBand ContentBand() const;
    QRect CaptionRect() const { return captionRect_; }
    QRect PictureRect() const { return pictureRect_; }
    QString AccessKey() const { return accessKey_; }
    QRegion WindowRegion() const { return windowRegion_; }
    // The face as last composed.
    const QImage& Surface() const { return surface_; }
    LvFaceColors FaceColors() const { return faceColors_; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void MouseDown(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void KeyDown(int keyCode, int shift);
    void KeyPress(int keyAscii);
    void KeyUp(int keyCode, int shift);
    void MouseOnButton(bool onButton);
    void Click();
    void DoubleClick(int button);
    // The name a changed property is stored under.
    void PropertyChanged(const QString& name);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    using EdgeColours = std::array<qint32, 13>;  // entries 1..12; negative: no line
    using EdgePointList = std::array<QPoint, 16>;
    class Painter;

    // Properties and caches (lv_buttons.cpp).
    void RefreshPropertyCache(const QString& name);
    void Notice(const QString& name) { Q_EMIT PropertyChanged(name); }
    void PickAccessKey(const QString& caption);
    void SetValueStored(bool value);

    // Geometry (lv_button_layout.cpp).
    void PrepareOffscreen();
    void BuildButtonRegion();
    void LayoutButtonContent(bool recache);
    void CacheButtonPicture(int width, int height, QRegion* region);
    void DrawButtonPicture(Painter& p, QRect rect);
    void ResizeHandling();
    QString CaptionText() const;

    // Painting (lv_button_paint.cpp).
    void RedrawButton();
    bool ApplyCustomClickOffset();
    int PrepareShapeFrame(Painter& p);
    void PaintBackground(Painter& p, qint32 face, int& state, int& frame, qint32& gradientEnd, qint32& hover);
    void PaintGradient(Painter& p, qint32 a, qint32 b);
    void DrawEdges(Painter& p, const EdgePointList& points, const EdgeColours& colours, int outerStyle);
    void DrawCaptionAndPicture(Painter& p, qint32 face, qint32 text, bool offset, bool singlePass);
    void DrawFocusCue(Painter& p, qint32 colour, bool solid, bool aroundCaption);
    bool PaintStandardFace(Painter& p, int& state, int& frame, qint32& face, qint32& text);
    qint32 StandardFocus(qint32 face, qint32 text) const;
    void PaintStyle0(Painter& p, EdgeColours& c, int& state, int& frame);
    void PaintStyle1(Painter& p, EdgeColours& c, int& state, int& frame);
    void PaintStyle2(Painter& p, EdgeColours& c, int& state, int& frame);
    void PaintStyle3(Painter& p, EdgeColours& c, int& state, int& frame);
    void PaintStyle4(Painter& p, EdgeColours& c, int& state, int& frame);
    void PaintStyle5(Painter& p, EdgeColours& c, int& state, int& frame);
    void PaintStyle6(Painter& p, EdgeColours& c, int& state, int& frame);
    void PaintStyle7(Painter& p, EdgeColours& c, int& state, int& frame);
    bool Pressed() const;
    bool OnOrHeld() const { return value_ || (heldButton_ && mode_ > 0); }
    void FinishStandardStyle(Painter& p, EdgeColours& c, int state, int& frame, qint32 focusColour, bool solid,
        bool aroundCaption, int outerStyle = -1);

    // Input (lv_button_input.cpp).
    void ClickNotification();
    void PressLeft(QPoint at);
    void StartHover(int button);
    void CheckHoverEnd();
    bool CursorOverButton() const;
    void StopHoverTimer();

    int buttonStyle_ = 0;
    int mode_ = ModeCommand;
    QString caption_;
    int captionAlign_ = AlignCenter;
    int captionStyle_ = 0;
    int customClick_ = 0;
    int buttonShape_ = 0;
    QPixmap picture_;
    int pictureAlign_ = 0;
    bool showFocusRect_ = true;
    bool value_ = false;
    int mousePointer_ = 0;
    QPixmap mouseIcon_;
    qint32 foreColor_ = ButtonTextColor;
    qint32 backColor_ = VbButtonFace;
    qint32 gradientColor_ = 0;
    int gradientMode_ = 0;
    int hoverColorLocks_ = 0;
    qint32 hoverForeColor_ = ButtonTextColor;
    qint32 hoverBackColor_ = VbButtonFace;

    QString accessKey_;
    int accessKeyShortcut_ = 0;
    int buttonState_ = 0;
    bool hoverActive_ = false;
    bool heldButton_ = false;
    int lastMouseButton_ = 0;
    bool drawingDelayed_ = false;
    qint32 containerBackColor_ = 0;

    QImage surface_;
    QFont captionFont_;
    QRegion windowRegion_;
    QRegion insetRegion1_;
    QRegion insetRegion2_;
    bool hasInsetRegions_ = false;
    int contentLeft_ = 0;
    int contentRight_ = 0;
    QRect captionRect_;
    QRect pictureRect_;
    QImage pictureCache_;  // background keyed out (transparent)
    int pictureBox_ = 16;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    int pictureKind_ = PictureBitmap;
    LvFaceColors faceColors_;
    // The outline the last redraw asks for around the window (oval and
    // picture shapes), drawn over the copied face.
    QRegion outlineRegion_;
    qint32 outlineColour_ = 0;
    // Where the mouse was last seen: over the button's outline or not.
    bool cursorInside_ = false;
    // The release that ends a double-click is no click.
    bool suppressClick_ = false;
    QTimer hoverTimer_;
};

}  // namespace granary
