#pragma once
// The command buttons of the main window's status area: the manual bell and
// the bell reset, the archive button, and the box "СТАРАЯ ЛИНИЯ РАБОТАЕТ";
// the failure line (a click acknowledges it), the bell indicator and the
// route sequencer's step texts follow the plant from here.
namespace granary {

class StatusArea;
class Station;
class frmGeneral1;

void ConnectStatusCommands(StatusArea& area, frmGeneral1& window, Station& station);

}  // namespace granary
