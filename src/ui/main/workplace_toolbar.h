#pragma once
// The workplace toolbar Toolbar2 of the main window: one workplace per route
// (at most 24), each with a start button that holds the route for the route
// toolbar (and composes and prepares a route of a single variant at once)
// and an immediate-stop button that asks for the stop in the confirmation
// window. The buttons come from the toolbar file the start-up read
// (Tables::Toolbars). WorkplaceToolbar is the click logic, which a test
// drives without the widget; Toolbar2 is the widget.
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <QtGlobal>
#include <functional>
#include <vector>

namespace granary {

class MimicPicking;
struct PlantContext;

// Button `index` of the toolbar: 3n - 2 start, 3n - 1 stop, 3n separator of workplace n.
inline constexpr int Toolbar2Buttons = 71;
inline constexpr int StopPicture = 25;
inline int WorkplaceOf(int index) { return index / 3 + 1; }
inline int WorkplaceRole(int index) { return index % 3; }  // 1 start, 2 stop, 0 separator

// Windows of other Parts the clicks open or close; empty ones do nothing.
struct WorkplaceHooks
{
    // frmStartStop, not modal, for `routeCommand` (n + 2: immediate stop of route n).
    std::function<void(qint16 routeCommand, qint16 workplace)> showStartStop;
    // Closes frmStartStop as route n's selection ends, unless it asks for
    // the immediate stop of another route: that question answers for its own.
    std::function<void(int routeNumber)> unloadStartStop;
    std::function<void()> unloadRouteEmergency;
};

class WorkplaceToolbar
{
public:
    WorkplaceToolbar(PlantContext& plant, MimicPicking& picking);

    // A click on button `index` (1..71) that left the button at `value` (1
    // pressed, 0 raised); `value` is put back where the click is refused.
    void Toolbar2_ButtonClick(int index, qint16& value);

    // Workplace whose button was clicked last, and the command the
    // confirmation window is asked for.
    qint16 Toolbar2RouteNum = 0;
    qint16 RouteCommand = 0;
    WorkplaceHooks hooks;

private:
    void CancelSelection(int n);
    void ComposeSingleVariant(int n, qint16 value);

    PlantContext& plant_;
    MimicPicking& picking_;
};

class Toolbar2 : public QWidget
{
    Q_OBJECT
public:
    Toolbar2(PlantContext& plant, MimicPicking& picking, QWidget* parent = nullptr);

    // Shows and labels the buttons of the workplaces LoadToolbar set up:
    // at most NumButtonInLine workplaces a row and the first two such rows
    // shown. Where the width is short the workplaces wrap into further rows,
    // so the bar's height follows its width; none is hidden for want of room.
    void LoadButtons();
    // Button `index` (1..71), nullptr outside.
    QToolButton* Button(int index) const;
    // The start button of workplace n let go as the operator lets it go,
    // while it holds the route toolbar's route n; otherwise nothing.
    void LetGo(int n);
    WorkplaceToolbar& Logic() { return logic_; }
    // The picture a button shows: the workplace number (1..24), the stop
    // picture (25) or the alternative set (26..49).
    static QIcon Picture(int picture);

Q_SIGNALS:
    // After every click, so the route toolbar can follow the selection.
    void Clicked(int index);

private:
    void Click(int index);

    PlantContext& plant_;
    WorkplaceToolbar logic_;
    std::vector<QToolButton*> buttons_;  // element 0 unused
};

// Centres `form` at the fractions `fx`, `fy` of its screen, unless it is
// minimized or maximized.
void PlaceFormOnScreen(QWidget& form, double fx, double fy);

}  // namespace granary
