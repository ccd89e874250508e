#pragma once
// Controls of the main window that the start-up sets, kept as data: the
// window paints them.
#include "sites/site_startup.h"

#include <QString>

namespace granary {

struct MainWindowControls
{
    // Sensor label: red with "ДАТЧИКИ ОТКЛЮЧЕНЫ" while the sensor checks are
    // off. -1 = the label's own colour.
    qint32 labSensBackColor = -1;
    QString labSensToolTip;
    // Shift registration button: green once an operator is registered.
    qint32 cmdRegistrBackColor = -1;
    // " пуск/останов в реальном масшт " (real-time starts and stops) is checked.
    bool mnuDebugTime1Checked = false;
    FilterMenus filterMenus;
};

}  // namespace granary
