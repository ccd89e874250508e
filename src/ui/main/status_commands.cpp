#include "ui/main/status_commands.h"

#include "controls/window_helpers.h"

#include "alarms/alarm_bells.h"
#include "commands/command_buttons.h"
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
#include <QPushButton>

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

}  // namespace

void ConnectStatusCommands(StatusArea& area, frmGeneral1& window, Station& station)
{
    PlantContext& plant = station.runtime.engine.Context();
    StatusArea* a = &area;
    FollowPlant(area, plant);
    // The sequencer's step texts stand in the right-edge boxes.
    if (RouteToolbarUi* bar = window.RouteToolbar1())
        bar->ShowStepTextsIn(area.Text7(), area.Text8());
    // A left click on the failure line acknowledges the failure.
    if (MimicPicking* picking = window.Picking()) {
        OnLeftClick(area.labFailureMsg(), [picking] { picking->labFailureMsg_Click(); });
        // A click on the scale label sets up the site server link again while it is down.
        SiteTcpClient& client = station.links.SiteClient;
        picking->hooks.reconnectIntakeServer = [&client] { client.TCP_Connect(); };
        OnLeftClick(area.labScal(), [picking, &client] { picking->labScal_Click(client.sckTCP.IsConnected()); });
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
