/*
 * Sizes and places one content widget inside a tool bar. The size answers are the content's own
 * plus the margins from Frame(), and PlaceContent takes the same margins off the bar's rectangle,
 * so the height answered for a width fits what the content then gets.
 */
#include "controls/wrapping_tool_bar.h"

#include "controls/flow_layout.h"

#include <QStyle>
#include <QStyleOptionToolBar>
#include <algorithm>

namespace granary {

WrappingToolBar::WrappingToolBar(const QString& title, QWidget* parent)
    : QToolBar(title, parent)
{
    setMovable(false);
    setFloatable(false);
    // A horizontal QToolBar is fixed to one row's height; this one grows
    // with its rows.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* content = new QWidget(this);
    new FlowLayout(content);
    SetContent(content);
}

void WrappingToolBar::SetContent(QWidget* content)
{
    // Without this check, passing the current content again would delete it and then use the
    // dangling pointer.
    if (content == content_)
        return;
    delete content_;
    content_ = content;
    if (!content_)
        return;
    content_->setParent(this);
    // setParent hides a widget, so without this call the new content would stay invisible in a bar
    // already shown.
    content_->show();
    PlaceContent();
    updateGeometry();
}

FlowLayout* WrappingToolBar::Flow() const
{
    return content_ ? dynamic_cast<FlowLayout*>(content_->layout()) : nullptr;
}

QMargins WrappingToolBar::Frame() const
{
    // The margins Qt's own bar leaves around its controls.
    QStyleOptionToolBar option;
    option.initFrom(this);
    option.state |= QStyle::State_Horizontal;
    const int m = style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, &option, this)
        + style()->pixelMetric(QStyle::PM_ToolBarItemMargin, &option, this);
    return QMargins(m, m, m, m);
}

QSize WrappingToolBar::sizeHint() const
{
    const QMargins f = Frame();
    // A plain widget without a layout hints -1 by -1; raising that to zero keeps it from eating
    // into the margins.
    const QSize inner = content_ ? content_->sizeHint().expandedTo(QSize(0, 0)) : QSize(0, 0);
    return inner + QSize(f.left() + f.right(), f.top() + f.bottom());
}

QSize WrappingToolBar::minimumSizeHint() const
{
    const QMargins f = Frame();
    const QSize inner = content_ ? content_->minimumSizeHint().expandedTo(QSize(0, 0)) : QSize(0, 0);
    return inner + QSize(f.left() + f.right(), f.top() + f.bottom());
}

int WrappingToolBar::heightForWidth(int width) const
{
    const QMargins f = Frame();
    // With margins of 3, a width of 200 leaves 194 for the content; rows 50 high at 194 make the
    // bar 56 high.
    const int inner = width - f.left() - f.right();
    int height = 0;
    if (content_)
        height = content_->hasHeightForWidth() ? content_->heightForWidth(inner) : content_->sizeHint().height();
    return std::max(height, 0) + f.top() + f.bottom();
}

void WrappingToolBar::resizeEvent(QResizeEvent* event)
{
    QToolBar::resizeEvent(event);
    PlaceContent();
}

void WrappingToolBar::PlaceContent()
{
    if (content_)
        content_->setGeometry(rect().marginsRemoved(Frame()));
}

}  // namespace granary
