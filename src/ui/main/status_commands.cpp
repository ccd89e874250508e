#include "ui/main/status_commands.h"

#include "controls/window_helpers.h"

#include "alarms/alarm_bells.h"
#include "commands/command_buttons.h"
#include "model/link_indicators.h"
#include "model/main_window_display.h"
#include "plant/plant_context.h"
#include "routes/sequencing/bell_buttons.h"
#include "startup/station.h"
#include "ui/main/general_window.h"
#include "ui/main/mimic_picking.h"
#include "ui/main/route_toolbar_ui.h"
#include "ui/main/status_area.h"
#include "ui/operator/viewer_windows_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

namespace granary {

namespace {

// The failure line and the bell indicator follow the plant: each is painted
// when its state changes, by whatever changed it (a route's start bell, a
// refused command, the scan), and not otherwise.
void FollowPlant(StatusArea& area, PlantContext& plant)
{
    StatusArea* a = &area;
    MainWindowDisplay& display = plant.mainWindow;
    AlarmBells& bells = plant.bellSignals;
    display.OnFailureLineChange
        = [a, &display] { a->ShowFailureLine(display.FailureCaption, display.FailureLineVisible); };
    bells.OnIndicatorChange = [a, &bells] { a->ShowBellIndicator(bells.IndicatorRed); };
    display.OnBarcodeMsgChange = [a, &display] { a->ShowBarcodeMsg(display.BarcodeMsg, display.BarcodeMsgVisible); };
    display.OnCollectionChange = [a, &display] { a->txtCollection()->setText(display.txtCollection); };
    // The link labels are set by every received frame and by the main
    // cycle's watchdog; a look four times a second shows them without a
    // repaint per frame.
    auto* links = new QTimer(a);
    links->setInterval(250);
    LinkIndicators& indicators = plant.linkIndicators;
    QObject::connect(links, &QTimer::timeout, a, [a, &indicators] { a->ShowLinkIndicators(indicators); });
    links->start();
    a->ShowLinkIndicators(indicators);
    if (!display.FailureCaption.isEmpty())
        display.OnFailureLineChange();
    bells.OnIndicatorChange();
    QObject::connect(a, &QObject::destroyed, [&display, &bells] {
        display.OnFailureLineChange = nullptr;
        display.OnBarcodeMsgChange = nullptr;
        display.OnCollectionChange = nullptr;
        bells.OnIndicatorChange = nullptr;
    });
}

// Hands every mouse press on its widget to `action` with the button (as the
// picks number them) and the pointer's place on the screen.
class PressFilter : public QObject
{
public:
    PressFilter(std::function<void(int button, QPoint globalPos)> action, QObject* parent)
        : QObject(parent)
        , action_(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            action_(ButtonOf(mouse->button()), mouse->globalPosition().toPoint());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int, QPoint)> action_;
};

}  // namespace

void ConnectStatusLabels(StatusArea& area, MimicPicking& picking, std::function<bool()> intakeLinkConnected)
{
    MimicPicking* p = &picking;
    StatusArea* a = &area;
    // A left click on the failure line acknowledges the failure.
    OnLeftClick(area.labFailureMsg(), [p] { p->labFailureMsg_Click(); });
    // A click on the scale label sets up the site server link again while it is down.
    OnLeftClick(area.labScal(), [p, connected = std::move(intakeLinkConnected)] {
        p->labScal_Click(connected && connected());
    });
    OnLeftClick(area.lblNet(), [p] { p->lblNet_Click(); });
    // A click on the repair shape: the purge time or the repair lists, as the
    // picks decide for the project.
    OnLeftClick(area.shaReg(), [p] { p->shaReg_Click(); });
    // The sensor switch tells from the start whether the sensor checks run.
    p->ShowSensorSwitch();
    area.ShowSensorSwitch(p->state.labSensBackColor, p->state.labSensToolTip);
    OnLeftClick(area.labSens(), [p, a] {
        p->labSens_Click();
        a->ShowSensorSwitch(p->state.labSensBackColor, p->state.labSensToolTip);
    });
    area.labSens()->installEventFilter(
        new PressFilter([p](int button, QPoint globalPos) { p->labSens_MouseDown(button, globalPos); }, area.labSens()));
}

void ConnectStatusCommands(StatusArea& area, frmGeneral1& window, Station& station)
{
    PlantContext& plant = station.runtime.engine.Context();
    StatusArea* a = &area;
    FollowPlant(area, plant);
    // The sequencer's step texts stand in the right-edge boxes.
    if (RouteToolbarUi* bar = window.RouteToolbar1())
        bar->ShowStepTextsIn(area.Text7(), area.Text8());
    if (MimicPicking* picking = window.Picking()) {
        SiteTcpClient& client = station.links.SiteClient;
        picking->hooks.reconnectIntakeServer = [&client] { client.TCP_Connect(); };
        ConnectStatusLabels(area, *picking, [&client] { return client.sckTCP.IsConnected(); });
    }
    QObject::connect(area.comStartBell(), &QPushButton::clicked, a, [&plant] { comStartBell_Click(plant); });
    QObject::connect(area.comStopBell(), &QPushButton::clicked, a, [&plant] { comStopBell_Click(plant); });
    QObject::connect(area.chkOldLine(), &QCheckBox::clicked, a,
        [a, &plant] { chkOldLine_Click(plant, a->chkOldLine()->isChecked()); });
    // A left press with Shift opens the route archive, with Ctrl the sensor
    // archive; the click itself always opens the history of all equipment.
    frmGeneral1* w = &window;
    QObject::connect(area.cmdArch(), &QPushButton::pressed, a, [w] {
        if (QApplication::mouseButtons() & Qt::LeftButton)
            w->Viewers()->cmdArch_MouseDown(QApplication::keyboardModifiers());
    });
    QObject::connect(area.cmdArch(), &QPushButton::clicked, a, [w] { w->Viewers()->ShowStatusHistory(false); });
}

}  // namespace granary
