#pragma once
// cScrollBars: the window's own horizontal and vertical scroll bars with the
// properties and events of a scroll-bar control. Bar 0 is the horizontal bar,
// bar 1 the vertical bar. The bars are Qt scroll bars the window lays out at
// its right and bottom edges; `Max` is the value of the last position (the
// range minus the page), as the window scroll functions keep it.
#include <QObject>
#include <QScrollBar>
#include <array>
#include <functional>

class QWheelEvent;

namespace granary {

class cScrollBars : public QObject
{
    Q_OBJECT
public:
    enum Orientation { HorizontalOnly = 0, VerticalOnly = 1, Both = 2 };
    enum ScrollCode {
        LineUp = 0,
        LineDown = 1,
        PageUp = 2,
        PageDown = 3,
        ThumbPosition = 4,
        ThumbTrack = 5,
        Top = 6,
        Bottom = 7,
        EndScroll = 8,
    };

    explicit cScrollBars(QObject* parent = nullptr);

    // Makes the two bars children of `window` (its client area); the window
    // places them. Bars made for an earlier window are dropped.
    void Create(QWidget* window);

    QScrollBar* Bar(int bar) const;

    bool Visible(int bar) const;
    void SetVisible(int bar, bool visible);
    int GetOrientation() const { return orientation_; }
    void SetOrientation(int orientation);
    // The flat look of the old bars. Qt draws every bar by its style, so flat
    // bars are never available and only the regular style (0) is taken.
    int Style() const { return style_; }
    void SetStyle(int style)
    {
        if (style != 0 && !CanBeFlat())
            return;
        style_ = style;
    }
    bool CanBeFlat() const { return false; }
    int SmallChange(int bar) const;
    void SetSmallChange(int bar, int smallChange);
    bool Enabled(int bar) const;
    void SetEnabled(int bar, bool enabled);
    int Min(int bar) const;
    void SetMin(int bar, int min);
    int Max(int bar) const;
    void SetMax(int bar, int max);
    int Value(int bar) const;
    void SetValue(int bar, int value);
    int LargeChange(int bar) const;
    void SetLargeChange(int bar, int largeChange);

    // What the operator's scrolling does to a bar: a line, page, end or thumb
    // step; `track` is the thumb position of ThumbTrack.
    void ScrollAction(int bar, int code, int track = 0);
    // One wheel turn of `delta` (120 per notch, positive away from the
    // operator) over the window: the vertical bar moves by the lines per notch.
    // True when the bar was moved.
    bool Wheel(int delta);
    // A mouse button pressed on a bar: 1 left, 2 right.
    void ButtonOnBar(int bar, int button);

    // Lines per wheel notch, as the system gives them (3 when below 1).
    int WheelLines() const { return wheelLines_; }
    void SetWheelLines(int lines) { wheelLines_ = lines < 1 ? 3 : lines; }

    // MouseWheel(bar, amount): the handler may change the amount it is given.
    std::function<void(int& bar, int& amount)> MouseWheel;

Q_SIGNALS:
    void ScrollClick(int bar, int button);
    void Scroll(int bar);
    void Change(int bar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RaiseChangeIfMoved(int bar, bool scrolling);
    void ShowBars();

    std::array<QScrollBar*, 2> bars_ {};
    std::array<int, 2> smallChange_ { 1, 1 };
    std::array<bool, 2> visible_ {};
    std::array<bool, 2> enabled_ {};
    std::array<int, 2> lastValue_ {};
    int orientation_ = Both;
    int style_ = 0;
    int wheelLines_ = 3;
    QWidget* window_ = nullptr;
};

}  // namespace granary
