#include "ui/main/status_commands.h"

#include "alarms/alarm_bells.h"
#include "commands/command_buttons.h"
#include "plant/plant_context.h"
#include "routes/sequencing/bell_buttons.h"
#include "startup/station.h"
#include "ui/main/general_window.h"
#include "ui/main/status_area.h"
#include "ui/operator/viewer_windows_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

namespace granary {

namespace {

// The bell indicator shows red while a bell sounds.
void ShowBellIndicator(StatusArea& area, const AlarmBells& bells)
{
    area.Shape1()->setStyleSheet(bells.IndicatorRed ? QStringLiteral("background-color: #ff0000;") : QString());
}

}  // namespace

void ConnectStatusCommands(StatusArea& area, frmGeneral1& window, Station& station)
{
    PlantContext& plant = station.runtime.engine.Context();
    StatusArea* a = &area;
    QObject::connect(area.comStartBell(), &QPushButton::clicked, a, [a, &plant] {
        comStartBell_Click(plant);
        ShowBellIndicator(*a, plant.bellSignals);
    });
    QObject::connect(area.comStopBell(), &QPushButton::clicked, a, [a, &plant] {
        comStopBell_Click(plant);
        ShowBellIndicator(*a, plant.bellSignals);
    });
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
