#pragma once
// The mimic of the main window: one widget that paints every element and
// connecting line from the element records the plan load made and the
// display records the scan writes. It repaints only the areas of elements
// whose records changed, when the display tells it that something changed.
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace granary {

struct MimicDisplay;
struct MimicElementRecord;
struct MimicElements;
struct ElementDisplayRecord;

// What the panel of a process device shows, as the device keeps it:
// positions in twips, colours 0x00BBGGRR.
struct DevicePanelPaint
{
    QRect Frame;  // on the mimic
    QString Caption;
    qint32 FrameBackColor = 0;
    struct Label
    {
        QRect Twips;  // inside the frame
        QString Caption;
        qint32 BackColor = 0;
    };
    std::vector<Label> Labels;
};

class MimicCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit MimicCanvas(const MimicElements& elements, QWidget* parent = nullptr);
    ~MimicCanvas() override;

    // Paints from `display` from now on and follows its changes.
    void AttachDisplay(MimicDisplay& display);
    // Grows the canvas to hold every element and line (pixels).
    void FitToElements();
    // The text a box without a picture shows: its caption, else its tool
    // tip, else the name of its control.
    static QString BoxText(int index, const MimicElements& elements);

    // The topmost visible element at `pixel`, 0 for none.
    int ElementAt(QPoint pixel) const;
    // The area element `index` paints (pixels), its repair frame included.
    QRect ElementArea(int index) const;
    // Paints the part `clip` of the mimic (what paintEvent does).
    void Paint(QPainter& painter, const QRect& clip);
    // Areas asked to be repainted since the canvas was made (tests).
    const std::vector<QRect>& RepaintRequests() const { return requests_; }
    // Paint events the canvas has had (tests, benchmarks).
    int PaintCount() const { return paints_; }
    // Takes the display's changes now (the canvas does it itself right
    // after they arrive).
    void Flush();

    // The panel a process device element shows; none keeps the plain box.
    std::function<std::optional<DevicePanelPaint>(int index)> devicePanel;
    // The panel of element `index` changed.
    void RepaintElement(int index);
    // The main window's background picture, drawn unscaled from the top
    // left corner under the lines and elements; a null image removes it.
    void SetBackgroundPicture(const QImage& picture);
    const QImage& BackgroundPicture() const { return backgroundPicture_; }

Q_SIGNALS:
    // A mouse button went down on element `index` (1..EquipCount) at `pos`
    // (pixels of the canvas).
    void elementPressed(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Painted;
    // What was painted for a line segment, its line and segment number the
    // key: recolouring a line also moves its segments to the end of the
    // drawing order, so a place in the list names another segment later.
    struct PaintedSegment
    {
        qint32 color = 0;
        size_t order = 0;  // place in the drawing order
        QRect area;
    };
    const ElementDisplayRecord* Display(int index) const;
    void PaintElement(QPainter& painter, int index, const MimicElementRecord& e, const ElementDisplayRecord* d);
    void PaintLines(QPainter& painter, const QRect& clip);
    void PaintMarks(QPainter& painter, const QRect& clip);
    QPixmap Picture(const MimicElementRecord& e, const ElementDisplayRecord* d, QSize size);
    void Snapshot();
    void RequestUpdate(const QRect& area);

    const MimicElements& elements_;
    MimicDisplay* display_ = nullptr;
    std::vector<Painted> painted_;
    std::map<std::pair<int, int>, PaintedSegment> paintedSegments_;
    std::vector<QRect> paintedMarks_;
    QHash<QString, QPixmap> pictures_;
    std::vector<QRect> requests_;
    bool flushPending_ = false;
    int paints_ = 0;
    QImage backgroundPicture_;
};

}  // namespace granary
