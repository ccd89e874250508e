#pragma once
// The command buttons of the main window's status area: the manual bell and
// the bell reset, the archive button, the box "СТАРАЯ ЛИНИЯ РАБОТАЕТ" and the
// status labels; the failure line, the bell indicator and the
// route sequencer's step texts follow the plant from here.
#include <functional>

namespace granary {

class MimicPicking;
class StatusArea;
class Station;
class frmGeneral1;

// The status labels answer the operator through the picks: the failure line,
// the scale link (`intakeLinkConnected` says whether the site server link is
// up), the network label, the repair shape and the sensor switch, which shows
// from now on whether the sensor checks run.
void ConnectStatusLabels(StatusArea& area, MimicPicking& picking, std::function<bool()> intakeLinkConnected);
void ConnectStatusCommands(StatusArea& area, frmGeneral1& window, Station& station);

}  // namespace granary
