#include "ui/main/general_window.h"

#include "mimic/display_record.h"
#include "util/program_end.h"
#include "util/twips.h"
#include "util/vb_color.h"

#include <QCloseEvent>
#include <QPainter>

namespace granary {

namespace {

// The display records change with every scan; the boxes follow at this pace.
constexpr int RepaintIntervalMs = 500;
constexpr int Margin = 20;  // pixels right and below the last element

QPointF TwipsPoint(const QPointF& twips)
{
    return QPointF(twips.x() / TwipsPerPixel, twips.y() / TwipsPerPixel);
}

}  // namespace

MimicCanvas::MimicCanvas(const MimicElements& elements, QWidget* parent)
    : QWidget(parent)
    , elements_(elements)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(236, 233, 216));
    setPalette(p);
}

QString MimicCanvas::BoxText(int index, const MimicElements& elements)
{
    const MimicElementRecord* e = elements.Element(index);
    if (!e)
        return {};
    if (!e->Caption.trimmed().isEmpty())
        return e->Caption.trimmed();
    if (!e->ToolTip.trimmed().isEmpty())
        return e->ToolTip.trimmed();
    return MimicElementKindName(e->Kind);
}

void MimicCanvas::FitToElements()
{
    QRect bounds(0, 0, 1, 1);
    for (const MimicElementRecord& e : elements_.Elements) {
        if (e.Exists() && e.Visible)
            bounds = bounds.united(e.Pixels());
    }
    for (const MimicLineSegment& s : elements_.Segments) {
        bounds = bounds.united(QRectF(TwipsPoint(s.From), TwipsPoint(s.To)).normalized().toAlignedRect());
    }
    resize(bounds.right() + Margin, bounds.bottom() + Margin);
}

void MimicCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (const MimicLineSegment& s : elements_.Segments) {
        painter.setPen(QPen(ToQColor(s.Color), 2));
        painter.drawLine(TwipsPoint(s.From), TwipsPoint(s.To));
    }
    QFont small = font();
    small.setPointSize(7);
    painter.setFont(small);
    for (size_t i = 1; i < elements_.Elements.size(); ++i) {
        const MimicElementRecord& e = elements_.Elements[i];
        if (!e.Exists() || !e.Visible)
            continue;
        QRect box = e.Pixels();
        if (box.width() < 4 || box.height() < 4)
            box.setSize(box.size().expandedTo(QSize(24, 16)));
        painter.setPen(Qt::black);
        painter.setBrush(e.BackColor >= 0 ? ToQColor(e.BackColor) : QColor(200, 200, 200));
        painter.drawRect(box);
        painter.drawText(
            box.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap, BoxText(static_cast<int>(i), elements_));
    }
}

frmGeneral1::frmGeneral1(const MimicElements& elements, ProgramEnd& programEnd, QWidget* parent)
    : QMainWindow(parent)
    , programEnd_(programEnd)
    , scroll_(new QScrollArea(this))
    , canvas_(new MimicCanvas(elements))
{
    scroll_->setWidget(canvas_);
    scroll_->setWidgetResizable(false);
    setCentralWidget(scroll_);
    resize(1024, 768);
    repaint_.setInterval(RepaintIntervalMs);
    connect(&repaint_, &QTimer::timeout, canvas_, [this] { canvas_->update(); });
}

void frmGeneral1::ShowStation(const QString& caption)
{
    setWindowTitle(caption);
    canvas_->FitToElements();
    repaint_.start();
}

void frmGeneral1::closeEvent(QCloseEvent* event)
{
    event->accept();
    programEnd_.End(0);
}

}  // namespace granary
