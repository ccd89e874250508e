#pragma once
// Puts the status area on the main window, laid out for the station, and
// connects its shift button and bell-zone list.
#include <QString>
#include <functional>

class QWidget;

namespace granary {

class Station;

// findUserPassword: the operator password list's lookup (entry of the typed
// password, or "").
void InstallStatusArea(QWidget& mainWindow, Station& station, std::function<QString(const QString&)> findUserPassword);

}  // namespace granary
