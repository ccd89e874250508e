#pragma once
// The poll part of every main tick: the periodic status broadcast, the
// receive watchdog of the controller link and, in work mode, one pass of the
// eight-step poll cycle over the node lists of the project.
#include <QtGlobal>

namespace granary {

struct PlantContext;

// Where each poll step stands in its list.
struct PollCursorRecord
{
    qint16 AnalogCursor = 0;  // step 1
    qint16 CounterCursor = 0;  // step 2
    qint16 PulseCursor = 0;  // step 3
    qint16 ScalesCursor = 0;  // step 4
    qint16 StrokeCursor = 0;  // step 5
    qint16 Scales1Cursor = 0;  // step 6
    qint16 ExtCursor = 0;  // step 7
    qint16 NodeCursor = 0;  // step 0
    qint16 GroupPasses = 0;  // completed group passes of step 0 in group mode
    // Steps 4 to 7 act on every second call only.
    qint16 ScalesDivider = 0;
    qint16 Scales1Divider = 0;
    qint16 ExtDivider = 0;
    qint16 StrokeDivider = 0;
    bool StrokePassActive = false;  // step 5 is walking its list
};

class PollCycle
{
public:
    // Silence after which the network labels turn red, ms.
    static constexpr qint16 RxWatchdogLimitMs = 7500;
    static constexpr qint16 StatusPeriodMs = 5000;
    static constexpr qint16 QueryPeriodMs = 2900;

    // The poll part of one main tick of `intervalMs`.
    void Timer1Exec(PlantContext& plant, int intervalMs);

    // The steps; a result above 0 asks to be called again next tick.
    qint16 PollStepControllers(PlantContext& plant);  // step 0
    qint16 PollStepCmd4(PlantContext& plant);  // step 1: analog channels
    qint16 PollStepCmd5(PlantContext& plant);  // step 2: counters
    qint16 PollStepCmd7(PlantContext& plant);  // step 3: pulse inputs
    qint16 PollStepCmd37(PlantContext& plant);  // step 4: weighing channels
    qint16 PollStepCmd34(PlantContext& plant);  // step 5: barcode readers
    qint16 PollStepCmd38(PlantContext& plant);  // step 6: second weighing channels
    qint16 PollStepCmd37Ext(PlantContext& plant);  // step 7: extended controllers

    qint16 PollStep = 0;
    qint16 StatusAccumMs = 0;
    qint16 QueryAccumMs = 0;
    PollCursorRecord PollCursors;

private:
    qint16 RunStep(PlantContext& plant, int step);
};

// Status request to the group of four node addresses from `first`.
void SendGroupPoll(PlantContext& plant, int first);

}  // namespace granary
