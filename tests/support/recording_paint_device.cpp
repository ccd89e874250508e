/*
 * Paints a widget onto a device that keeps no pixels and turns each path, polygon, picture and
 * text run into a PaintedItem. RecordPainting() makes a device of the widget's size and lets the
 * widget render into it. The engine remembers the pen, brush and transform from the state updates
 * and applies them to the draw calls that follow, so the list keeps painting order. Lines,
 * rectangles and ellipses have no override of their own: the defaults of QPaintEngine pass them on
 * as paths or polygons.
 */
#include "support/recording_paint_device.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextItem>
#include <QWidget>

namespace granary::test {
namespace {

class RecordingEngine : public QPaintEngine
{
public:
    // Claiming every feature keeps QPainter from emulating what it would take to be missing, so
    // the calls arrive much as the widget made them.
    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override
    {
        // An update speaks only for the parts flagged dirty; the others keep their last value.
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyPen)
            pen_ = state.pen();
        if (dirty & DirtyBrush)
            brush_ = state.brush();
        if (dirty & DirtyTransform)
            transform_ = state.transform();
    }

    // The path is mapped before its box is taken, which under a rotation gives a tighter box than
    // mapping the box would.
    void drawPath(const QPainterPath& path) override { AddShape(transform_.map(path).boundingRect()); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        AddShape(transform_.map(QPolygonF(QList<QPointF>(points, points + count))).boundingRect());
    }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override
    {
        PaintedItem item;
        item.kind = PaintedItem::Picture;
        // The target rectangle is kept, but neither the pixmap nor its source part.
        item.bounds = transform_.mapRect(r);
        items.push_back(item);
    }
    void drawTextItem(const QPointF& p, const QTextItem& ti) override
    {
        PaintedItem item;
        item.kind = PaintedItem::Text;
        item.pen = pen_.color();
        item.penWidth = pen_.widthF();
        item.text = ti.text();
        // The point given is on the baseline, so the box starts one ascent above it: y 50 with
        // ascent 12 and descent 3 gives a box from 38 to 53.
        item.bounds = transform_.mapRect(QRectF(p.x(), p.y() - ti.ascent(), ti.width(), ti.ascent() + ti.descent()));
        items.push_back(item);
    }

    std::vector<PaintedItem> items;

private:
    // Expects bounds already mapped. They are those of the bare geometry; the pen's width is not
    // added. With no pen or no brush, the item's colour stays invalid.
    void AddShape(const QRectF& bounds)
    {
        PaintedItem item;
        item.kind = PaintedItem::Shape;
        if (pen_.style() != Qt::NoPen) {
            item.pen = pen_.color();
            item.penWidth = pen_.widthF();
        }
        if (brush_.style() != Qt::NoBrush)
            item.brush = brush_.color();
        item.bounds = bounds;
        items.push_back(item);
    }

    QPen pen_;
    QBrush brush_;
    QTransform transform_;
};

class RecordingDevice : public QPaintDevice
{
public:
    explicit RecordingDevice(QSize size)
        : size_(size)
    {
    }
    ~RecordingDevice() override = default;
    QPaintEngine* paintEngine() const override { return &engine; }
    // Mutable because paintEngine() is const but has to hand out an engine that can be changed.
    mutable RecordingEngine engine;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            // At 96 dots an inch of 25.4 mm, pixels * 25.4 / 96 in whole numbers. Multiplying
            // first keeps the precision: 100 pixels give 25400 / 960 = 26 mm.
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    QSize size_;
};

}  // namespace

std::vector<PaintedItem> RecordPainting(QWidget& widget)
{
    RecordingDevice device(widget.size());
    widget.render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    // The device goes at the end of this function, so its list is moved out, not copied.
    return std::move(device.engine.items);
}

std::vector<PaintedItem> PaintedTexts(const std::vector<PaintedItem>& items)
{
    std::vector<PaintedItem> texts;
    for (const PaintedItem& item : items)
        if (item.kind == PaintedItem::Text)
            texts.push_back(item);
    return texts;
}

}  // namespace granary::test
