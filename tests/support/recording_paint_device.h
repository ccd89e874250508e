#pragma once
// What a widget paints, in the order it paints it: each outline or fill with
// its pen and brush, each run of text with the box it takes, each picture.
// Pixel checks tell what is on top only where shapes overlap by chance; the
// record tells the order and the places whatever the fonts.
#include <QColor>
#include <QRectF>
#include <QString>
#include <vector>

class QWidget;

namespace granary::test {

struct PaintedItem
{
    enum Kind { Shape, Text, Picture };
    Kind kind = Shape;
    QColor pen;  // invalid when no pen
    qreal penWidth = 0;
    QColor brush;  // invalid when no brush
    QRectF bounds;  // in the widget's pixels
    QString text;  // Text only
};

// Renders `widget` (without its children) and returns what it drew.
std::vector<PaintedItem> RecordPainting(QWidget& widget);

// The texts painted, in order.
std::vector<PaintedItem> PaintedTexts(const std::vector<PaintedItem>& items);

}  // namespace granary::test
