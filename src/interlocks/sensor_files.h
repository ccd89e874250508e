#pragma once
// The project's sensor files: <ProjectBase>.sen (132-byte records) and
// <ProjectBase>.sti (16-byte timing records), record e x 12 + s + 1 for the
// sensor in slot s of equipment item e.
#include <QString>

namespace granary {

class SensorTable;

inline constexpr int SensorFileRecordSize = 132;

// Sizes the table for items 0 .. equipCount and takes the sensor kinds from
// the sensor file. Without a sensor file, or with a newer-format file
// (".sen_new") in the folder, every slot stays empty; records past the end of
// a short file are empty too.
void LoadSensorTables(const QString& projectBase, int equipCount, SensorTable& sensors);

}  // namespace granary
