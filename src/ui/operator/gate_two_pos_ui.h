#pragma once
// The two-position valve panel on screen (client area 4380 x 5820 twips, tool
// window): the valve picture, the left and right arrow buttons beside "Стоп",
// and "Ремонт", "История" and "Свойства" under them. No menu, button or
// command of the station opens it, by design: the panel only changes its
// pictures and sends nothing.
#include "commands/gate_two_pos.h"

#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <array>

namespace granary {

class lvButtons_H;

class frmGate2Pos : public QWidget
{
    Q_OBJECT
public:
    explicit frmGate2Pos(QString programFolder, QWidget* owner = nullptr);

    Gate2PosLogic& Logic() { return logic_; }
    QLabel* Picture1() const { return Picture1_; }
    lvButtons_H* lvButtons_Left() const { return left_; }
    lvButtons_H* lvButtons_Right() const { return right_; }
    lvButtons_H* lvButtons_Stop() const { return stop_; }
    lvButtons_H* lvButtons_Repeir() const { return repair_; }
    lvButtons_H* lvButtons_H4() const { return history_; }
    lvButtons_H* lvButtons_H5() const { return properties_; }

private:
    template <typename Event> void Run(Event event);
    void Refresh();

    QString programFolder_;
    Gate2PosLogic logic_;
    QLabel* Picture1_;
    lvButtons_H* left_;
    lvButtons_H* right_;
    lvButtons_H* stop_;
    lvButtons_H* repair_;
    lvButtons_H* history_;
    lvButtons_H* properties_;
    // The arrows' pictures: entry 0 plain, entry 1 lit.
    std::array<QPixmap, 2> ImageLeft_;
    std::array<QPixmap, 2> ImageRight_;
    QString shownPicture_;
};

}  // namespace granary
