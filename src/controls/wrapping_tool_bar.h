#pragma once
// WrappingToolBar: a tool bar whose controls stay in sight at any width. Its
// controls lie in one content widget that fills the bar and lays them out in
// rows (a FlowLayout); the bar is as tall as those rows at its width. Qt's own
// bar layout holds no control, so its extension button "»", which hides what
// does not fit, never comes up. The bar belongs in a layout that asks heights
// for widths (FlowLayout), not in a main window's tool bar area.
#include <QToolBar>

namespace granary {

class FlowLayout;

class WrappingToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit WrappingToolBar(const QString& title, QWidget* parent = nullptr);

    // The widget the controls go in; the bar owns it. By default a plain
    // widget with a FlowLayout; SetContent puts a widget of its own in its
    // place (a widget whose layout wraps its controls).
    QWidget* Content() const { return content_; }
    void SetContent(QWidget* content);
    // The content's flow layout; nullptr when the content lays out otherwise.
    FlowLayout* Flow() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QMargins Frame() const;
    void PlaceContent();

    QWidget* content_ = nullptr;
};

}  // namespace granary
