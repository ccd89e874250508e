/*
 * Shows a two-position valve panel with a picture of the valve, two arrow buttons, a stop button
 * and three more below. Clicks on the arrows, stop and repair go through Run to the logic, and
 * Refresh then redraws the panel from the logic's view. The valve picture is read from the program
 * folder, while the arrow pictures are painted once in memory and kept for the window's lifetime.
 */
#include "ui/operator/gate_two_pos_ui.h"

#include "controls/lv_buttons.h"
#include "util/atomic_file.h"
#include "util/twips.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPolygon>

namespace granary {

namespace {

QRect Twips(int left, int top, int width, int height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

// An arrow picture pointing left or right, dark (plain) or green (lit).
QPixmap Arrow(bool pointsRight, bool lit)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(lit ? QColor(0, 200, 0) : QColor(64, 64, 64));
    painter.setPen(Qt::NoPen);
    // Both arrows lie on the 32 x 32 picture and mirror each other, x becoming 32 - x: the right
    // arrow's tip at (30, 16) is the left one's at (2, 16), and its tail at x = 4 is at x = 28.
    QPolygon shape;
    if (pointsRight)
        shape << QPoint(4, 10) << QPoint(18, 10) << QPoint(18, 3) << QPoint(30, 16) << QPoint(18, 29) << QPoint(18, 22)
              << QPoint(4, 22);
    else
        shape << QPoint(28, 10) << QPoint(14, 10) << QPoint(14, 3) << QPoint(2, 16) << QPoint(14, 29) << QPoint(14, 22)
              << QPoint(28, 22);
    painter.drawPolygon(shape);
    return pixmap;
}

}  // namespace

frmGate2Pos::frmGate2Pos(QString programFolder, QWidget* owner)
    : QWidget(owner, Qt::Tool)
    , programFolder_(std::move(programFolder))
    , Picture1_(new QLabel(this))
    , left_(new lvButtons_H(this))
    , right_(new lvButtons_H(this))
    , stop_(new lvButtons_H(this))
    , repair_(new lvButtons_H(this))
    , history_(new lvButtons_H(this))
    , properties_(new lvButtons_H(this))
    , ImageLeft_ { Arrow(false, false), Arrow(false, true) }
    , ImageRight_ { Arrow(true, false), Arrow(true, true) }
{
    setFixedSize(TwipsToPixels(4380), TwipsToPixels(5820));
    Picture1_->setGeometry(Twips(120, 120, 4140, 2760));
    Picture1_->setAlignment(Qt::AlignCenter);
    // Scaling stretches the picture to the whole box whatever its own size, so its proportions are
    // not kept.
    Picture1_->setScaledContents(true);
    // The row fills the width evenly: 120 + 1215 = 1335, a gap of 105, 1440 + 1500 = 2940, again
    // 105, and 3045 + 1215 = 4260, which leaves 120 of the 4380.
    left_->setGeometry(Twips(120, 3000, 1215, 735));
    stop_->setGeometry(Twips(1440, 3000, 1500, 735));
    right_->setGeometry(Twips(3045, 3000, 1215, 735));
    repair_->setGeometry(Twips(1080, 3900, 2220, 495));
    history_->setGeometry(Twips(1080, 4500, 2220, 495));
    properties_->setGeometry(Twips(1080, 5100, 2220, 495));
    stop_->SetCaption(QStringLiteral("Стоп"));
    repair_->SetCaption(QStringLiteral("Ремонт"));
    history_->SetCaption(QStringLiteral("История"));
    properties_->SetCaption(QStringLiteral("Свойства"));

    connect(left_, &lvButtons_H::Click, this, [this] { Run([this] { logic_.lvButtons_Left_Click(); }); });
    connect(right_, &lvButtons_H::Click, this, [this] { Run([this] { logic_.lvButtons_Right_Click(); }); });
    connect(stop_, &lvButtons_H::Click, this, [this] { Run([this] { logic_.lvButtons_Stop_Click(); }); });
    connect(repair_, &lvButtons_H::Click, this, [this] { Run([this] { logic_.lvButtons_Repeir_Click(); }); });
    // Sets the first picture, colours and arrows, which would otherwise stay unset until a click.
    Refresh();
}

template <typename Event> void frmGate2Pos::Run(Event event)
{
    event();
    Refresh();
}

void frmGate2Pos::Refresh()
{
    const Gate2PosView& view = logic_.View();
    // Refresh runs after every handled click, so the file is read only when the picture's name
    // changes.
    if (view.ValvePicture != shownPicture_) {
        // The name is noted before loading, so a picture that fails to load is not tried again
        // until the view names another one.
        shownPicture_ = view.ValvePicture;
        // A missing picture leaves the box empty.
        QFile source(Gate2PosPicturePath(programFolder_, shownPicture_));
        QImage picture;
        // No format is named, so Qt recognises it from the file's content.
        if (OpenPlainFile(source))
            picture.load(&source, nullptr);
        Picture1_->setPixmap(QPixmap::fromImage(picture));
    }
    stop_->SetBackColor(view.StopColor);
    repair_->SetBackColor(view.RepairColor);
    // The view's value is used directly as an index into two entries, so it must be 0 (plain) or 1
    // (lit).
    left_->SetPicture(ImageLeft_[static_cast<size_t>(view.LeftImage)]);
    right_->SetPicture(ImageRight_[static_cast<size_t>(view.RightImage)]);
}

}  // namespace granary
