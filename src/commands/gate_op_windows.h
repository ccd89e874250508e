#pragma once
// What the gate operation windows do: move one gate by time (timed opening,
// timed closing, full closing, stop), count the command down, follow the two
// limit switches and keep the estimate of how far the gate is open in its run
// state (Value, in 100 ms of travel; DValue holds the limit state code + 1 a
// window showed last). The widgets (gate_op_windows_ui.h) only show this and
// forward their clicks and timer ticks; a test drives it without them.
//
// A window belongs to the gate it was opened for: the operator may pick other
// elements on the mimic while it is open, and its clicks, stops and estimate
// still go to that gate.
#include "util/vb_color.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace granary {

struct EquipRecord;
struct EquipStateRecord;
struct PlantContext;

// The three windows of one design, one per transport of the plant's gates;
// the controllers.ini setting ProtocolGate chooses which one the station uses.
enum class GateOpKind {
    Belm,  // frmGateOpBelm, ProtocolGate 0: the controllers' own gate commands
    Opc,  // frmGateOpOPC, ProtocolGate 6: as Belm, plus marker writes for marker gates
    ModbusTcp,  // frmGateOp, ProtocolGate 4: the time written into the gate's registers
};

// The window of a ProtocolGate value; none for other values.
std::optional<GateOpKind> GateOpKindFor(int protocolGate);

// ",hi,lo": the two bytes of a 16-bit value as the Modbus TCP request texts
// carry them; "" for a value outside 0..65535.
QString getStr(qint32 value);

// Modbus TCP write of one register (function 6, unit 1): controller number c
// (1-based), its slot k and channel n name the register (the slot's Base +
// n - 1). Queued only for a Modbus TCP controller and a value of 0..65535.
void SendTimeModBusTCP(PlantContext& plant, int controller, int slot, int channel, qint32 value);

// Colours of the windows (VB colours).
namespace GateOpColors {
inline constexpr qint32 Running = VbRgb(120, 255, 0);  // light green: the command runs
inline constexpr qint32 Ended = VbRgb(208, 208, 208);  // light grey
inline constexpr qint32 Closed = VbRgb(128, 128, 128);
inline constexpr qint32 Open = VbRgb(0, 255, 0);
inline constexpr qint32 PartlyOpen = VbRgb(0, 128, 255);  // blue
inline constexpr qint32 Fault = VbRgb(255, 0, 0);
}  // namespace GateOpColors

// What the window shows; the widget copies it after every event.
struct GateOpView
{
    QString Caption;
    QString Status;  // lblStatus
    qint32 StatusColor = -1;  // -1: not coloured yet
    QString TimeOpen = QStringLiteral("0 с");  // lblTimeOpen; the design text has a Cyrillic с
    int SpinnerMax = 0;
    int SpinnerValue = 0;
    bool SpinnerEnabled = true;
    bool OpenEnabled = true;  // cmdOpenT
    bool CloseEnabled = true;  // cmdCloseT
    qint32 OpenColor;  // cmdOpenT back colour
    qint32 CloseColor;  // cmdCloseT back colour
    GateOpView();
};

class GateOpWindowLogic
{
public:
    static constexpr int TimerGateIntervalMs = 500;
    static constexpr int CoilChangeoverMs = 500;  // pause after the opposite coil was switched off
    static constexpr int StopRunOnMs = 1500;  // a stop lets the window finish its accounting after this
    static constexpr qint16 MaxOpenTime = 30000;  // 3000 s of travel, in 100 ms

    // The window of `kind` for gate `index`.
    GateOpWindowLogic(PlantContext& plant, GateOpKind kind, int index);

    GateOpKind Kind() const { return kind_; }
    int Index() const { return index_; }

    // The window's events.
    void Load();
    // Closing the window: the countdown stops with its timer, and a coil the
    // coil sequence switched on is switched off.
    void Unload();
    void SpinnerChanged(int value);
    void cmdOpenT_Click();
    void cmdCloseT_Click();
    void cmdStop_Click();
    void cmdClose_Click();
    void TimerGate_Timer();
    void TimerGateHL_Timer();

    const GateOpView& View() const { return view_; }
    bool Loaded() const { return loaded_; }

    // Timers as the widget should run them. CoilTimerStarts counts the times
    // the coil timer was (re)started, so the widget restarts its own.
    bool GateTimerEnabled() const { return gateTimerEnabled_; }
    bool CoilTimerEnabled() const { return coilTimerEnabled_; }
    int CoilTimerInterval() const { return coilTimerInterval_; }
    quint32 CoilTimerStarts() const { return coilTimerStarts_; }

    // Window variables: milliseconds left of the running opening or closing,
    // the running timed command in 100 ms steps, the coil sequence step.
    qint32 OpenCountdown() const { return openCountdown_; }
    qint32 CloseCountdown() const { return closeCountdown_; }
    qint32 CommandSteps() const { return commandSteps_; }
    qint16 CoilStep() const { return coilStep_; }

    // Length of one spinner step in 100 ms (at least 1) and the most steps
    // one timed command may take on this gate's transport.
    int StepTime() const;
    int MaxCommandSteps() const;

private:
    EquipRecord* Gate();
    EquipStateRecord* State();
    int ShowGateLimitState();
    void TimedClick(bool opening);
    void SendTimedCommand(bool opening, int steps);
    void SendMarkerWrites(bool opening, qint32 countdown);
    void BookStop();
    void EndOpening();
    void EndClosing();
    void SetSpinnerValue(int value);
    void SetStatusTime(const QString& text);
    bool UsesCoilSequence() const;
    void GateByCoils(bool opening, qint32 countdown);
    void Coil(int row, quint8 command);
    void StartCoilTimer(int intervalMs);
    void StopCoilTimer();

    PlantContext& plant_;
    GateOpKind kind_;
    int index_;
    GateOpView view_;
    bool loaded_ = false;
    bool gateTimerEnabled_ = false;
    bool coilTimerEnabled_ = false;
    int coilTimerInterval_ = 0;
    quint32 coilTimerStarts_ = 0;

    // 32-bit: a timed command of a gate whose travel exceeds 32 s still counts right.
    qint32 openCountdown_ = 0;
    qint32 closeCountdown_ = 0;
    qint32 commandSteps_ = 0;
    // Length in ms the running timed command was given; the spinner may have
    // been reset by a reload since.
    qint32 commandLengthMs_ = 0;
    // The running command was stopped: commandSteps_ holds what it ran.
    bool stopped_ = false;
    double shownSeconds_ = 0;
    qint16 coilStep_ = 0;
};

}  // namespace granary
