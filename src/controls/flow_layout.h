#pragma once
// FlowLayout: places its items left to right in rows and starts a further row
// where the next item would pass the right edge (or a row holds its most
// items), so nothing is hidden however narrow the widget: the height follows
// the width. An item wider than a whole row gets the row's width; when it has
// a height for its width (a wrapping bar inside a wrapping panel), it grows
// as tall as that width needs. Items keep their own heights, aligned at the
// top of their row. A hidden widget takes no place, unless its size policy
// retains its size when hidden.
#include <QLayout>
#include <QList>

namespace granary {

class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 1, int verticalSpacing = 1);
    ~FlowLayout() override;

    // At most `count` items in a row; 0 for no limit but the width.
    void SetMaxItemsPerRow(int count);
    int MaxItemsPerRow() const { return maxPerRow_; }

    // A layout of its own as one item: controls that wrap together.
    void AddLayout(QLayout* layout);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // The width of the longest row when the width is not short.
    QSize sizeHint() const override;
    // The widest item and the tallest: one item a row.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in `rect` (placing them when `apply`); returns the
    // height used, margins included, and the right edge of the longest row.
    int Arrange(const QRect& rect, bool apply, int* usedRight = nullptr) const;

    QList<QLayoutItem*> items_;
    int horizontalSpacing_;
    int verticalSpacing_;
    int maxPerRow_ = 0;
};

}  // namespace granary
