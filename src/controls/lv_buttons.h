#pragma once
// The owner-drawn button of the operator windows: a flat face in any VB
// colour (system colours included, as the project's windows give them), a
// caption aligned left, right or centred, and an optional picture. It raises
// Click like a command button; in check mode a click also flips its Value.
#include "util/vb_color.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QString>

namespace granary {

class lvButtons_H : public QAbstractButton
{
    Q_OBJECT
public:
    enum Align { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };
    enum ButtonMode { ModeCommand = 0, ModeCheck = 1 };

    explicit lvButtons_H(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    // VB colour 0x00BBGGRR or a system colour.
    qint32 BackColor() const { return backColor_; }
    void SetBackColor(qint32 color);
    // Kept for the windows that set it; every style is drawn as a flat
    // raised face.
    int ButtonStyle() const { return buttonStyle_; }
    void SetButtonStyle(int style) { buttonStyle_ = style; }
    int CaptionAlign() const { return captionAlign_; }
    void SetCaptionAlign(int align);
    int Mode() const { return mode_; }
    void SetMode(int mode) { mode_ = mode; }
    // Check mode: pressed in (True) or out.
    bool Value() const { return value_; }
    void SetValue(bool value);
    // Second colour of a gradient face; 0 draws the face in BackColor alone.
    qint32 GradientColor() const { return gradientColor_; }
    void SetGradientColor(qint32 color);
    QPixmap Picture() const { return picture_; }
    void SetPicture(const QPixmap& picture);

    QSize sizeHint() const override;

Q_SIGNALS:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnClicked();

    qint32 backColor_ = VbButtonFace;
    int buttonStyle_ = 0;
    int captionAlign_ = AlignCenter;
    int mode_ = ModeCommand;
    bool value_ = false;
    qint32 gradientColor_ = 0;
    QPixmap picture_;
};

}  // namespace granary
