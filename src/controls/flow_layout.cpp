/*
 * Measures and places items in wrapping rows with one routine, Arrange. heightForWidth and
 * sizeHint run it without moving anything, and setGeometry runs it again to place the items, so
 * the height promised and the height used come from the same arithmetic. The layout owns its
 * items: takeAt hands one to the caller and the destructor deletes the rest. Adding or taking an
 * item, or changing the row limit, calls invalidate so that cached sizes are asked for anew.
 */
#include "controls/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace granary {

namespace {

// Wide enough for any row: the width of a layout that is not short of room.
constexpr int Unbounded = 1 << 20;

// The height `item` takes at `width`. A widget with a height for its width is
// asked itself: a widget's item asks its layout, which a tool bar keeps for
// Qt's own placing and which knows nothing of the bar's rows.
int ItemHeight(QLayoutItem* item, int width)
{
    if (QWidget* w = item->widget(); w && w->hasHeightForWidth()) {
        const int h = w->heightForWidth(width);
        // A negative answer means there is no height for this width, so the next source is tried,
        // down to the plain size hint.
        if (h >= 0)
            return std::max(h, w->minimumHeight());
    }
    if (item->hasHeightForWidth()) {
        const int h = item->heightForWidth(width);
        if (h >= 0)
            return h;
    }
    return item->sizeHint().height();
}

}  // namespace

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , horizontalSpacing_(horizontalSpacing)
    , verticalSpacing_(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::SetMaxItemsPerRow(int count)
{
    // A negative count becomes 0, which means no limit.
    maxPerRow_ = std::max(count, 0);
    invalidate();
}

void FlowLayout::AddLayout(QLayout* layout)
{
    // Makes this layout the parent of the nested one; addItem alone would only list it.
    addChildLayout(layout);
    addItem(layout);
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
    invalidate();
}

int FlowLayout::count() const
{
    return int(items_.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // Qt walks a layout until it gets a null item, so an index past the end must give null.
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return Arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::sizeHint() const
{
    int right = 0;
    const int height = Arrange(QRect(0, 0, Unbounded, 0), false, &right);
    const QMargins m = contentsMargins();
    // `right` is measured from the edge of the rectangle and already holds the left margin, so
    // only the right one is added.
    return right > 0 ? QSize(right + m.right(), height) : QSize(0, 0);
}

QSize FlowLayout::minimumSize() const
{
    QSize size(0, 0);
    for (QLayoutItem* item : items_) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    // With nothing to show, not even the margins are claimed.
    if (size.isEmpty())
        return QSize(0, 0);
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

int FlowLayout::Arrange(const QRect& rect, bool apply, int* usedRight) const
{
    const QMargins m = contentsMargins();
    const int left = rect.x() + m.left();
    const int width = std::max(rect.width() - m.left() - m.right(), 0);
    int x = left;
    int y = rect.y() + m.top();
    int rowHeight = 0;
    int inRow = 0;
    int right = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        // The hint is cut to the row but never below the item's minimum. With a hint of 120 and a
        // minimum of 80, a row of 100 gives 100 and a row of 60 gives 80, past the edge.
        const int itemWidth = std::max(std::min(item->sizeHint().width(), width), item->minimumSize().width());
        const bool full = maxPerRow_ > 0 && inRow >= maxPerRow_;
        // The first item of a row never wraps; otherwise an item too wide for any row would leave
        // an empty row above it.
        if (inRow > 0 && (full || x + itemWidth > left + width)) {
            x = left;
            y += rowHeight + verticalSpacing_;
            rowHeight = 0;
            inRow = 0;
        }
        const int itemHeight = ItemHeight(item, itemWidth);
        if (apply)
            item->setGeometry(QRect(x, y, itemWidth, itemHeight));
        // Taken before the spacing is added, so no gap trails the longest row.
        right = std::max(right, x + itemWidth - rect.x());
        x += itemWidth + horizontalSpacing_;
        rowHeight = std::max(rowHeight, itemHeight);
        ++inRow;
    }
    if (usedRight)
        *usedRight = right;
    if (right == 0)
        return 0;  // nothing shown: no room taken
    return y + rowHeight + m.bottom() - rect.y();
}

}  // namespace granary
