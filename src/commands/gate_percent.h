#pragma once
// The percent gate window (frmGatePersent): moves a gate on a Modbus TCP
// controller to a position given in percent of its travel, and animates the
// travel one percent per tick. The controller's register takes the target
// position as travel time from the closed end, in ms.
//
// The window needs the gate in the table of percent gates, which whoever
// opens it fills; a gate that is not there is refused with a message instead
// of commanding some other gate's register.
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace granary {

struct PlantContext;

struct PercentGateRecord
{
    qint16 Equip = 0;  // equipment index of the gate
    qint32 FullTime = 0;  // full travel time, ms
    qint32 Register = 0;  // holding register of the target position, counted from 1
};

// Shown when the window is opened for a gate that is not in the table.
inline constexpr const char* PercentGateMissingText = "ЗАДВИЖКА НЕ ОПИСАНА В ТАБЛИЦЕ ПРОЦЕНТНЫХ ЗАДВИЖЕК!";

struct GatePercentView
{
    int Slider = 0;  // Slider1, 0..100
    bool LabelVisible = false;  // LabelPersent
    QString Label = QStringLiteral("0");
    int Progress = 0;  // ProgressBar1, 0..100
    bool OpenEnabled = true;  // OpenPersent
    bool CloseEnabled = true;  // ClosePersent
};

class GatePercentLogic
{
public:
    GatePercentLogic(PlantContext& plant, const std::vector<PercentGateRecord>& gates, int index);

    int Index() const { return index_; }
    // The entry of the gate, if the table has one.
    std::optional<size_t> FindPercentGate() const;

    // Load: asks the controller for the position and sets the tick to one
    // percent of the travel. False, after the message, for a gate that is not
    // in the table; the window then stays closed.
    bool Load();
    void Paint();
    void Slider1_Scroll(int value);
    void OpenPersent_Click();
    void ClosePersent_Click();
    void CloseGate_Click();
    void TimerOpenGate_Timer();
    // The window may close only while the gate does not move.
    bool QueryUnload();
    // Shows a position read back from the gate, as its travel time in ms.
    void UpdateLoad(qint32 travelMs);

    const GatePercentView& View() const { return view_; }
    bool TimerEnabled() const { return timerEnabled_; }
    int TimerInterval() const { return timerInterval_; }
    qint16 TargetPercent() const { return targetPercent_; }
    qint16 CurrentPercent() const { return currentPercent_; }
    qint32 ShownPercent() const { return shownPercent_; }

    // Requests of the Modbus TCP master for controller `controller` (1-based):
    // write one holding register (function 6), read two from `reg` (function 3).
    // Nothing for controller 0, a controller that is not on Modbus TCP, or a
    // register or value outside 16 bits.
    void SendTimeModBusTCP(int controller, qint32 reg, qint32 value);
    void ReadModBusTCP(int controller, qint32 reg, qint32 unused);

private:
    int Controller() const;
    qint32 Register() const;
    qint32 TimeFromPercent() const;
    qint16 PercentFromTime(qint32 travelMs) const;
    void StartTimer();
    void ShowLabel();

    PlantContext& plant_;
    const std::vector<PercentGateRecord>& gates_;
    int index_;
    std::optional<size_t> entry_;
    GatePercentView view_;
    bool timerEnabled_ = false;
    int timerInterval_ = 0;
    qint16 targetPercent_ = 0;
    qint16 currentPercent_ = 0;
    qint32 shownPercent_ = 0;
};

}  // namespace granary
