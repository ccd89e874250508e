/*
 * Stacks two arrow buttons that step a bounded value. A click goes through Step to SetValue, which
 * clamps the value and emits Change if it moved; UpClick or DownClick follows, even when the value
 * is already at its limit.
 */
#include "controls/up_down.h"

#include <QVBoxLayout>
#include <algorithm>

namespace granary {

UpDown::UpDown(QWidget* parent)
    : QWidget(parent)
    , up_(new QToolButton(this))
    , down_(new QToolButton(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QToolButton* b : { up_, down_ }) {
        b->setArrowType(b == up_ ? Qt::UpArrow : Qt::DownArrow);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        b->setMinimumSize(12, 8);
        column->addWidget(b);
        connect(b, &QToolButton::pressed, this, &UpDown::MouseDown);
    }
    up_->setObjectName(QStringLiteral("up"));
    down_->setObjectName(QStringLiteral("down"));
    connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void UpDown::SetValueQuietly(int value)
{
    // std::clamp needs an upper bound not below the lower one, so a range of 5 to 2 collapses to
    // 5.
    value_ = std::clamp(value, min_, std::max(min_, max_));
}

void UpDown::SetValue(int value)
{
    const int old = value_;
    SetValueQuietly(value);
    if (value_ != old)
        Q_EMIT Change();
}

void UpDown::SetRange(int min, int max)
{
    min_ = min;
    max_ = max;
    // A value outside the new range is pulled in without Change.
    SetValueQuietly(value_);
}

void UpDown::Step(int sign)
{
    SetValue(value_ + sign * increment_);
    if (sign > 0)
        Q_EMIT UpClick();
    else
        Q_EMIT DownClick();
}

}  // namespace granary
