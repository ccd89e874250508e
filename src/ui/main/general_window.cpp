#include "ui/main/general_window.h"

#include "util/program_end.h"

#include <QCloseEvent>

namespace granary {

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
}

void frmGeneral1::ShowStation(const QString& caption)
{
    setWindowTitle(caption);
    canvas_->FitToElements();
}

void frmGeneral1::closeEvent(QCloseEvent* event)
{
    event->accept();
    programEnd_.End(0);
}

}  // namespace granary
