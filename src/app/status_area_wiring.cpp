/*
 * Builds the status area of the main window and connects its controls to the station. Settings are
 * copied into a StatusAreaConfig, the area is laid out from it, and only then are the route labels
 * placed, because they take their position from the finished layout. A frmGeneral1 gets all the
 * connections; another widget gets only the area with its bell, editor and registration controls.
 * The handlers keep references to the station, so it must outlive the area.
 */
#include "status_area_wiring.h"

#include "alarms/alarm_bells.h"
#include "startup/station.h"
#include "ui/main/general_window.h"
#include "ui/main/mimic_picking.h"
#include "ui/main/operator_dialogs.h"
#include "ui/main/route_spinners.h"
#include "ui/main/route_status_labels.h"
#include "ui/main/start_devices_window.h"
#include "ui/main/status_area.h"
#include "ui/main/status_commands.h"
#include "ui/main/workplace_toolbar.h"
#include "ui/operator/equip_search_ui.h"
#include "ui/operator/passw_window.h"
#include "ui/operator/variant_editor_ui.h"
#include "util/twips.h"

#include <QPointer>
#include <QScreen>

namespace granary {

// The callback is copied into the registration click handler and handed to each new frmPassw, so
// whatever it captures must live as long as the area does.
void InstallStatusArea(QWidget& mainWindow, Station& station, std::function<QString(const QString&)> findUserPassword)
{
    StatusAreaConfig config;
    const Settings& s = station.settings;
    config.ProjectName = s.ProjectName;
    config.WorkMode = s.WorkMode;
    config.BellPresent = s.BellPresent;
    config.BellZoneListOn = s.BellCodeSelect;
    config.RouteEditButtonOn = s.RouteEditEnabled;
    config.OpcEnabled = station.tables.Controllers.OPC_Enable;
    config.ControllerCount = s.ControllerCount;
    config.ControllerList = s.ControllerList;
    config.TcpHostName = s.TcpHostName;
    // The main window lays the area out over its visible mimic.
    StatusArea* area = nullptr;
    // A frmGeneral1 creates and arranges the area itself. For another widget that is done here,
    // and both twips sizes must be in the config before ArrangeStatusControls is called.
    if (auto* general = qobject_cast<frmGeneral1*>(&mainWindow)) {
        area = general->AddStatusArea(config);
    } else {
        area = new StatusArea(&mainWindow);
        // A widget without a screen falls back to its own size.
        const QSize screen = mainWindow.screen() ? mainWindow.screen()->size() : mainWindow.size();
        config.ScreenTwips = QSize(PixelsToTwips(screen.width()), PixelsToTwips(screen.height()));
        config.MainWindowHeightTwips = PixelsToTwips(mainWindow.height());
        area->ArrangeStatusControls(config);
        area->show();
        // A child added to a window already on display stays hidden until shown; raising it puts
        // it above its siblings.
        area->raise();
    }
    // Sets the first colour only; later changes arrive through ShiftChanged below.
    area->SetRegistrColor(station.runtime.mainControls.cmdRegistrBackColor);

    if (auto* general = qobject_cast<frmGeneral1*>(&mainWindow))
        ConnectStatusCommands(*area, *general, station);
    // With the area as context object, the connection ends when the area is destroyed.
    QObject::connect(area, &StatusArea::cmbCodeBell_Click, area, [&station](int zone) {
        SendBellCode(station.runtime.engine.Context(), zone);
    });
    // The variant spinner of the route being composed sits in fraVar; the
    // route-editor button opens the variant editor, one window at a time.
    if (auto* general = qobject_cast<frmGeneral1*>(&mainWindow)) {
        if (general->Spinners())
            general->Spinners()->AttachVariantFrame(*area->fraVar());
        // The route status row follows the layout of the area.
        auto* labels = new RouteStatusLabels(
            station.runtime.engine.Context(), *general->Picking(), *area, *general->picClient(), area);
        // Reads the rectangle of lblNetStatus, so the area must have been arranged before this.
        labels->ArrangeRouteStatusLabels(StatusArea::TwipsRect(area->lblNetStatus()));
        // The milling-batch button stands above the row.
        if (auto* devices = general->findChild<StartDevicesWindow*>())
            devices->Place();
    }
    PlaceFormOnScreen(mainWindow, 0.4, 0.4);
    // The QPointer turns null when the closed editor deletes itself, and the next click then makes
    // a new one. It is shared because the click handler and the search callbacks must all see the
    // same current editor.
    auto editor = std::make_shared<QPointer<frmEditRoute>>();
    auto* general = qobject_cast<frmGeneral1*>(&mainWindow);
    QObject::connect(area->cmdEdit(), &QPushButton::clicked, area, [area, &station, editor, general] {
        if (!*editor) {
            *editor = new frmEditRoute(station.runtime.engine.Context(), area->window());
            (*editor)->setAttribute(Qt::WA_DeleteOnClose);
            // "ПОИСК МЕХАНИЗМА" opens the main window's equipment search.
            // The search window, once active, closes the editor.
            if (general && general->Dialogs())
                (*editor)->showSearch = [general, editor] {
                    // ShowSearch may give no window, and then there is nothing to hook up. The
                    // callback is set again on each opening of the search from the editor.
                    if (SearchEquipNew* search = general->Dialogs()->ShowSearch())
                        search->CloseRouteEditor = [editor] {
                            // The search can outlast the editor, so the pointer is tested when the
                            // callback runs.
                            if (*editor)
                                (*editor)->close();
                        };
                };
        }
        (*editor)->show();
        (*editor)->raise();
    });
    // Guarded and shared like the editor's pointer: a registration window that still exists is
    // shown again with its state, and a new one is made only after it was deleted.
    auto window = std::make_shared<QPointer<frmPassw>>();
    QObject::connect(area, &StatusArea::cmdRegistr_Click, area, [area, &station, findUserPassword, window] {
        // One registration window at a time.
        if (!*window) {
            *window = new frmPassw(station, findUserPassword, area->window());
            // Connected only when a window is created, so repeated clicks do not stack up
            // handlers. The colour is read from the station when the signal arrives, not when the
            // window opens.
            QObject::connect(*window, &frmPassw::ShiftChanged, area,
                [area, &station] { area->SetRegistrColor(station.runtime.mainControls.cmdRegistrBackColor); });
        }
        (*window)->show();
        (*window)->raise();
    });
}

}  // namespace granary
