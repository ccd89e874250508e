#pragma once
// The up-down spin control of the old windows: two arrow buttons over a
// whole-number value with a range and a step. A click moves the value within
// the range and reports Change (only when the value moved) and then UpClick
// or DownClick (always); a press reports MouseDown first.
#include <QToolButton>
#include <QWidget>

namespace granary {

class UpDown : public QWidget
{
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);

    int Value() const { return value_; }
    // Sets the value (kept within the range) and reports Change when it moved.
    void SetValue(int value);
    // The same without reporting, for a window that shows a value it was given.
    void SetValueQuietly(int value);
    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetRange(int min, int max);
    void SetIncrement(int increment) { increment_ = increment; }

    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

Q_SIGNALS:
    void Change();
    void UpClick();
    void DownClick();
    void MouseDown();

private:
    void Step(int sign);

    QToolButton* up_;
    QToolButton* down_;
    int value_ = 0;
    int min_ = 0;
    int max_ = 10;
    int increment_ = 1;
};

}  // namespace granary
