#include "controls/lv_buttons.h"

#include "util/vb_color.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyleOptionButton>

namespace granary {

namespace {

constexpr int BorderPx = 2;
constexpr int PaddingPx = 4;

}  // namespace

lvButtons_H::lvButtons_H(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, &lvButtons_H::OnClicked);
}

void lvButtons_H::SetBackColor(qint32 color)
{
    backColor_ = color;
    update();
}

void lvButtons_H::SetCaptionAlign(int align)
{
    captionAlign_ = align;
    update();
}

void lvButtons_H::SetValue(bool value)
{
    value_ = value;
    update();
}

void lvButtons_H::SetGradientColor(qint32 color)
{
    gradientColor_ = color;
    update();
}

void lvButtons_H::SetPicture(const QPixmap& picture)
{
    picture_ = picture;
    update();
}

QSize lvButtons_H::sizeHint() const
{
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
    const QSize pictureSize = picture_.isNull() ? QSize() : picture_.deviceIndependentSize().toSize();
    return QSize(textSize.width() + pictureSize.width() + 2 * (BorderPx + PaddingPx),
        std::max(textSize.height(), pictureSize.height()) + 2 * (BorderPx + PaddingPx));
}

void lvButtons_H::OnClicked()
{
    if (mode_ == ModeCheck)
        SetValue(!value_);
    Q_EMIT Click();
}

void lvButtons_H::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect face = rect();
    const QColor back = ToQColor(backColor_);
    if (gradientColor_ != 0) {
        QLinearGradient gradient(face.topLeft(), face.bottomLeft());
        gradient.setColorAt(0, back);
        gradient.setColorAt(1, ToQColor(gradientColor_));
        painter.fillRect(face, gradient);
    } else {
        painter.fillRect(face, back);
    }

    // A pressed button, or a check button that is in, shows a sunken edge.
    const bool sunken = isDown() || (mode_ == ModeCheck && value_);
    const QColor light = sunken ? back.darker(160) : back.lighter(150);
    const QColor dark = sunken ? back.lighter(150) : back.darker(160);
    for (int k = 0; k < BorderPx; ++k) {
        const QRect edge = face.adjusted(k, k, -k - 1, -k - 1);
        painter.setPen(light);
        painter.drawLine(edge.topLeft(), edge.topRight());
        painter.drawLine(edge.topLeft(), edge.bottomLeft());
        painter.setPen(dark);
        painter.drawLine(edge.bottomLeft(), edge.bottomRight());
        painter.drawLine(edge.topRight(), edge.bottomRight());
    }

    QRect content
        = face.adjusted(BorderPx + PaddingPx, BorderPx + PaddingPx, -BorderPx - PaddingPx, -BorderPx - PaddingPx);
    if (sunken)
        content.translate(1, 1);
    if (!picture_.isNull()) {
        const QSize size = picture_.deviceIndependentSize().toSize().boundedTo(content.size());
        QRect place(QPoint(0, 0), size);
        if (text().isEmpty()) {
            place.moveCenter(content.center());
        } else {
            place.moveLeft(content.left());
            place.moveTop(content.top() + (content.height() - size.height()) / 2);
            content.setLeft(place.right() + PaddingPx);
        }
        painter.drawPixmap(place, picture_);
    }
    if (!text().isEmpty()) {
        int flags = Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
        flags |= captionAlign_ == AlignLeft ? Qt::AlignLeft
            : captionAlign_ == AlignRight   ? Qt::AlignRight
                                            : Qt::AlignHCenter;
        painter.setPen(isEnabled() ? palette().color(QPalette::ButtonText)
                                   : palette().color(QPalette::Disabled, QPalette::ButtonText));
        painter.setFont(font());
        painter.drawText(content, flags, text());
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = face.adjusted(BorderPx + 1, BorderPx + 1, -BorderPx - 1, -BorderPx - 1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

}  // namespace granary
