// Sensor kinds taken from the project's sensor file at start-up.
#include "interlocks/sensor_files.h"
#include "model/sensor_table.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(SensorFiles, RecordOfEquipmentAndSlot)
{
    test::TempStation dir;
    // Items 0..3: the sensor of item 3, slot 5 is record 42.
    QByteArray sen(4 * 12 * SensorFileRecordSize, '\0');
    sen[41 * SensorFileRecordSize] = char(7);
    sen[12 * SensorFileRecordSize] = char(2);  // item 1, slot 0
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("elev.sen"), sen.left(sen.size() - 10)));  // last record cut
    SensorTable sensors;
    LoadSensorTables(dir.FilePath(QStringLiteral("elev")), 5, sensors);
    ASSERT_EQ(sensors.Rows(), 6);
    EXPECT_EQ(sensors.At(3, 5)->Kind, 7);
    EXPECT_EQ(sensors.At(1, 0)->Kind, 2);
    EXPECT_EQ(sensors.At(3, 4)->Kind, 0);
    EXPECT_EQ(sensors.At(5, 11)->Kind, 0);  // beyond the file

    // The newer layout is not taken over: every slot stays empty.
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("elev.sen_new"), QByteArray(282, '\1')));
    SensorTable blank;
    LoadSensorTables(dir.FilePath(QStringLiteral("elev")), 5, blank);
    EXPECT_EQ(blank.At(3, 5)->Kind, 0);
}

}  // namespace
}  // namespace granary
