#pragma once
// The route toolbar Toolbar1 of the main window as Qt tool buttons; it also
// writes the sequencer's countdown and action texts into the status area's
// boxes (the route status labels "M<n>" are the status area's row too).
// It paints from plant.routeCycle.Window and the route labels, which the
// sequencer changes on every tick, and hands each click to RouteToolbar. It
// opens the route windows: frmStartStop, frmSend (rebuild, and the join
// question route building raises), frmRouteProperty and frmRouteEmergency;
// and it carries out the route label menus.
#include "controls/wrapping_tool_bar.h"
#include "ui/main/route_toolbar_buttons.h"
#include "ui/operator/route_property_ui.h"
#include "ui/operator/send_question_ui.h"
#include "ui/operator/start_stop_ui.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <map>
#include <vector>

class QLabel;
class QToolButton;

namespace granary {

class ElementMenus;
class MimicPicking;
struct PlantContext;

// The buttons wrap into further rows where the window is narrow: none is ever
// hidden for want of room.
class RouteToolbarUi : public WrappingToolBar
{
    Q_OBJECT
public:
    RouteToolbarUi(PlantContext& plant, MimicPicking& picking, ElementMenus* menus, QWidget* owner);
    ~RouteToolbarUi() override;

    RouteToolbar& Toolbar1() { return toolbar_; }
    QToolButton* Button(const QString& key) const;
    // The step texts of the sequencer (the countdown and the current action)
    // go to these boxes of the status area, beside the route buttons rather
    // than among them: their changing width moves no button.
    void ShowStepTextsIn(QLineEdit* text7, QLineEdit* text8);
    QLineEdit* Text7() const { return text7_; }
    QLineEdit* Text8() const { return text8_; }

    frmStartStop* StartStopWindow() const { return startStop_; }
    frmSend* SendWindow() const { return send_; }
    frmRouteProperty* RoutePropertyWindow() const { return routeProperty_; }
    frmRouteEmergency* RouteEmergencyWindow() const { return routeEmergency_; }

    // Paints the buttons and labels from the model; the refresh timer calls it.
    void Refresh();

    // The workplace toolbar's stop button: frmStartStop for `routeCommand`
    // (n + 2, the immediate stop of route n), asked from `workplace`.
    void ShowStartStopFor(qint16 routeCommand, qint16 workplace);
    void CloseStartStop();
    // Closes frmStartStop as route n's selection ends, unless it asks for the
    // immediate stop of another route.
    void CloseStartStopFor(int n);
    // A resize of the main window closes the route windows.
    void CloseRouteWindows();
    // The keyboard's route check: the fault list shows the two points and the
    // routes that join them ("нет" for none).
    void ShowRouteCheck(const QStringList& names, const QStringList& routes);
    // frmSend in `mode`; mode 7 confirms the end of a move on `moveEquip`.
    // The truck intake asks it through its window hook.
    void ShowSendFor(qint16 mode, int moveEquip = 0);

private:
    void Click(const QString& key, bool checked);
    void ShowStartStop();
    void ShowSend();
    void ShowRouteProperty();
    void ShowRouteEmergency();
    void UnloadRouteEmergency();
    void AttachRouteMenus(ElementMenus* menus);
    // The route on the toolbar composed over another route's machines, its
    // join question not yet answered.
    bool JoinUnansweredOnToolbar() const;

    PlantContext& plant_;
    MimicPicking& picking_;
    RouteToolbar toolbar_;
    std::map<QString, QToolButton*> buttons_;
    // The window the route windows open over.
    QPointer<QWidget> owner_;
    QPointer<QLineEdit> text7_;
    QPointer<QLineEdit> text8_;
    QTimer refresh_;
    QPointer<frmStartStop> startStop_;
    QPointer<frmSend> send_;
    QPointer<frmRouteProperty> routeProperty_;
    QPointer<frmRouteEmergency> routeEmergency_;
};

}  // namespace granary
