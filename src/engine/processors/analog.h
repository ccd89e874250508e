#pragma once
// Analog value channels (element mode 9, label labAnalog): the raw code of
// the channel's input, averaged over a ring of the last codes without the
// highest and the lowest, converted by the two calibration points, scaled,
// rounded and shown with its unit; coloured by the pre-alarm and alarm
// thresholds; sampled for the trend archive and the process-data database;
// reported to the remote command client. In demonstration the processor
// first imitates the raw code.
#include "commands/analog_calibration.h"  // the calibration marks

#include <QtGlobal>

namespace granary {

struct PlantContext;

// Averaging counts the ring holds.
inline constexpr int AnalogRingMin = 3;
inline constexpr int AnalogRingMax = 20;

// One scan of an analog channel.
void ProcessAnalogChannel(PlantContext& plant, int index);
// The weigher display of a channel whose Flags are exactly 4: the weight of
// weigher Chan(0).Controller (1..5) in tonnes.
void ShowWeigherValue(PlantContext& plant, int index);
// The channel's value to the remote command client, under the address
// RouterCommand.xml gives its name.
void SendAnalogToRemote(PlantContext& plant, int index, float value);

}  // namespace granary
