#include "status_area_wiring.h"

#include "alarms/alarm_bells.h"
#include "startup/station.h"
#include "ui/main/general_window.h"
#include "ui/main/status_area.h"
#include "ui/main/status_commands.h"
#include "ui/operator/passw_window.h"
#include "util/twips.h"

#include <QPointer>
#include <QScreen>

namespace granary {

void InstallStatusArea(QWidget& mainWindow, Station& station, std::function<QString(const QString&)> findUserPassword)
{
    auto* area = new StatusArea(&mainWindow);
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
    const QSize screen = mainWindow.screen() ? mainWindow.screen()->size() : mainWindow.size();
    config.ScreenTwips = QSize(PixelsToTwips(screen.width()), PixelsToTwips(screen.height()));
    config.MainWindowHeightTwips = PixelsToTwips(mainWindow.height());
    area->ArrangeStatusControls(config);
    area->SetRegistrColor(station.runtime.mainControls.cmdRegistrBackColor);
    area->show();
    area->raise();

    if (auto* general = qobject_cast<frmGeneral1*>(&mainWindow))
        ConnectStatusCommands(*area, *general, station);
    QObject::connect(area, &StatusArea::cmbCodeBell_Click, area, [&station](int zone) {
        SendBellCode(station.runtime.engine.Context(), zone);
    });
    auto window = std::make_shared<QPointer<frmPassw>>();
    QObject::connect(area, &StatusArea::cmdRegistr_Click, area, [area, &station, findUserPassword, window] {
        // One registration window at a time.
        if (!*window) {
            *window = new frmPassw(station, findUserPassword, area->window());
            QObject::connect(*window, &frmPassw::ShiftChanged, area,
                [area, &station] { area->SetRegistrColor(station.runtime.mainControls.cmdRegistrBackColor); });
        }
        (*window)->show();
        (*window)->raise();
    });
}

}  // namespace granary
