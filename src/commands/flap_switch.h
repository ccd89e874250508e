#pragma once
// The two small windows of a gate picked on the mimic: frmFlapSwitch drives
// the gate open or closed for a chosen number of steps, frmGateAuto edits the
// gate's automatic opening by the switch-on rules. A step is GateStep100ms x
// 100 ms, the scale of the gate operation windows (gate_op_windows.h): the
// spinner, the label, the drive command and the window's wait all use it.
// The widgets (flap_switch_ui.h) only show this and forward their events.
//
// Each window belongs to the gate it was opened for, as the gate operation
// windows do: picking another element while it is open does not move its
// commands to that element.
#include "util/vb_color.h"

#include <QString>
#include <QtGlobal>

namespace granary {

struct EquipRecord;
struct EquipStateRecord;
struct PlantContext;

namespace FlapSwitchColors {
inline constexpr qint32 Running = VbRgb(120, 255, 0);
inline constexpr qint32 Idle = VbRgb(208, 208, 208);
}  // namespace FlapSwitchColors

struct FlapSwitchView
{
    QString Caption;
    QString OpenCaption;  // cmdOpenT
    QString CloseCaption;  // cmdCloseT
    QString TimeOpen = QStringLiteral("0 c");  // lblTimeOpen
    int SpinnerMax = 0;
    int SpinnerValue = 0;
    bool SpinnerEnabled = true;
    bool OpenEnabled = true;
    bool CloseEnabled = true;
    qint32 OpenColor = FlapSwitchColors::Idle;
    qint32 CloseColor = FlapSwitchColors::Idle;
};

class FlapSwitchLogic
{
public:
    static constexpr int TimerGateIntervalMs = 500;

    FlapSwitchLogic(PlantContext& plant, int index);

    int Index() const { return index_; }
    void Load();
    // The spinner's new value; it never rests on its maximum.
    void UpDnGate_Change(int value);
    void cmdOpenT_Click();
    void cmdCloseT_Click();
    void TimerGate_Timer();
    // Closing ends the wait, not a drive already sent.
    void Unload();

    const FlapSwitchView& View() const { return view_; }
    bool TimerEnabled() const { return timerEnabled_; }
    double OpenRemainingMs() const { return openRemaining_; }
    double CloseRemainingMs() const { return closeRemaining_; }
    // The 100-ms units of the last command.
    int CommandUnits() const { return commandUnits_; }

private:
    bool Valid() const;
    int Step() const;
    void Drive(bool open);
    void EndWait(qint32& buttonColor);

    PlantContext& plant_;
    int index_;
    FlapSwitchView view_;
    bool timerEnabled_ = false;
    float openRemaining_ = 0;
    float closeRemaining_ = 0;
    int commandUnits_ = 0;
};

struct GateAutoView
{
    bool chkLogicOn = false;  // automatic opening switched off
    bool chkFact = false;  // an automatic opening took place
    int UpDown1 = 0;
    QString txtTon = QStringLiteral("0,5");
};

// frmGateAuto. Every change is stored in the plan file when the window loses
// the focus or is closed.
class GateAutoLogic
{
public:
    static constexpr int StepsMin = 1;
    static constexpr int StepsMax = 9999;

    GateAutoLogic(PlantContext& plant, int index);

    int Index() const { return index_; }
    void Load();
    void UpDown1_Change(int value);
    void chkLogicOn_Click(bool ticked);
    // Deactivation and unload both store the record.
    void Save();

    const GateAutoView& View() const { return view_; }

private:
    bool Valid() const;

    PlantContext& plant_;
    int index_;
    GateAutoView view_;
    bool loading_ = false;
};

}  // namespace granary
