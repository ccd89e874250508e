#pragma once
// zizazoz_e.ini, the station options file in the DATA folder under the
// program folder: the hardware mimic panel, scales base, logs, the extended
// poll list and debug switches.
namespace granary {

class Station;

// Needs MnemoControllerCount from control.ini. Empties LogOut.txt in the
// program folder when the output log is switched on.
void ReadControlMIni(Station& station);
void ReadDebugSettings(Station& station);

}  // namespace granary
