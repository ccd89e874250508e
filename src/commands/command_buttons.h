#pragma once
// The command buttons of the main window that act on the plant: the
// sensor-read button, "--", the old-line box, the counter reset of a control
// frame, the command button of a pulse, regulator or inverter frame, and the
// switch-on and switch-off buttons of a control-button element.
#include <QString>
#include <QtGlobal>

namespace granary {

struct PlantContext;

// "Прочитать датчики": [1, 7, 0, 4, 13, 0, 0]. The frame declares seven data
// bytes and carries two; the controllers answer it as it is.
void cmdReadSens_Click(PlantContext& plant);
// "--": the tripper position and unloading point checks are off for the rest
// of the run.
void cmdMin_Click(PlantContext& plant);
// "СТАРАЯ ЛИНИЯ РАБОТАЕТ".
void chkOldLine_Click(PlantContext& plant, bool checked);

// Counter reset of control element `index`: the linked counter text field
// takes the device's current value as its base. The text field reset (its
// caption shows "0" and its tool tip the reset time), or 0 when nothing was
// reset (no counter field linked, or a device or value number outside the
// Modbus ASCII table, which is logged). The field's plan record keeps the
// reset time, so the tool tip shows it again after a restart.
int cmdControl_Click(PlantContext& plant, int index);
// "Сброшено  " and the time of the reset, the counter field's tool tip.
QString CounterResetToolTip(const PlantContext& plant);

// What the pulse frame's controls hold when its button is pressed, and what
// the command changes of them.
struct PulsePanel
{
    int Spinner = 0;  // UpDownPer
    QString TxtPer;  // the value typed
    QString TxtFreq;  // the value last given
    int FlapButton = 0;  // mouse button of the last press (1 left)
    bool TxtPerWhite = false;  // set: txtPer's background turns white
    bool TxtFreqGreen = false;  // set: txtFreq's background turns light green
};
// The frame's button: a regulator setpoint (kinds 42, 43), an inverter
// command (41) or a pulse command (others). A pulse count that does not fit
// its 16-bit field (spinner above 54) is refused with the input check message.
void cmdOnPulse_Click(PlantContext& plant, int index, PulsePanel& panel);

// The control-button element's list on or off, when one of its devices is
// not already in that state; true when the run was requested.
bool comOn_Click(PlantContext& plant, int index);
bool comOff_Click(PlantContext& plant, int index);

}  // namespace granary
