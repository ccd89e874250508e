// Link-state and sensor pictures: level picture 1 while the device answers or
// the sensors are in norm, 0 after 7000 ms of silence or while a sensor of
// slots 0..7 trips.
#include "engine/processors/status_pictures.h"

#include "interlocks/sensor_reactions.h"
#include "mimic/element_display.h"
#include "position_plant.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace granary::test {
namespace {

constexpr int L = 7;

class LinkIndicator : public ::testing::Test, public PositionPlant
{
protected:
    LinkIndicator()
    {
        cycle.CycleTimeMs = 100;
        AddItem(L, 1, 12).Chan[0].Controller = 9;
    }
    EquipStateRecord& St() { return tables.EquipState[L]; }
    void Answer() { ++fieldBus.BusReplyCount[8]; }
    // Scans until the shown picture differs from `from`; the scans it took.
    int ScansUntilChange(int from, int limit = 500)
    {
        for (int scan = 1; scan <= limit; ++scan) {
            ShowLinkStateIndicator(ctx, L);
            if (St().ShownState != from)
                return scan;
        }
        return 0;
    }
};

TEST_F(LinkIndicator, SilentPictureAfter7000MsAnsweredPictureAtOnce)
{
    Answer();
    ShowLinkStateIndicator(ctx, L);
    EXPECT_EQ(St().ShownState, 1);
    // 71 scans of 100 ms are the first above 7000 ms.
    EXPECT_EQ(ScansUntilChange(1), 71);
    EXPECT_EQ(St().ShownState, 0);
    EXPECT_EQ(St().Countdown, 0);
    // A device answering once a second keeps its picture.
    Answer();
    ShowLinkStateIndicator(ctx, L);
    for (int k = 0; k < 50; ++k) {
        if (k % 10 == 0)
            Answer();
        ShowLinkStateIndicator(ctx, L);
        ASSERT_EQ(St().ShownState, 1) << "scan " << k;
    }
    // Silence while the silent picture shows adds up without a redraw; it
    // stops at the countdown's ceiling.
    St().ShownState = 0;
    St().Countdown = 2147483600;
    ShowLinkStateIndicator(ctx, L);
    EXPECT_EQ(St().ShownState, 0);
    EXPECT_EQ(St().Countdown, 2147483647);
}

TEST_F(LinkIndicator, AddressOutsideTheDevicesChangesNothing)
{
    for (qint16 address : { 0, -3, 53 }) {
        tables.Equip[L].Chan[0].Controller = address;
        Answer();
        ShowLinkStateIndicator(ctx, L);
        EXPECT_EQ(St().ShownState, 0);
        EXPECT_EQ(St().Countdown, 0);
    }
}

TEST_F(LinkIndicator, LevelPictureComesFromTheElementsFolder)
{
    QTemporaryDir bmp;
    ASSERT_TRUE(QDir(bmp.path()).mkpath(QStringLiteral("сеть")));
    QFile picture(bmp.path() + QStringLiteral("/сеть/уровень1.bmp"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.close();
    settings.BmpPath = bmp.path() + QLatin1Char('/');
    tables.Equip[L].PictureFile = QStringLiteral("\\сеть\\связь.bmp").leftJustified(64);
    Answer();
    ShowLinkStateIndicator(ctx, L);
    EXPECT_EQ(mimic.Element(L)->Picture, picture.fileName());
}

class SensorPicture : public ::testing::Test, public PositionPlant
{
protected:
    SensorPicture() { AddItem(L, 1, 29); }
    // A binary sensor in `slot` on input (1, 1, slot + 1), tripping at 0.
    void AddSensor(int slot)
    {
        SensorRecord* s = tables.Sensors.At(L, slot);
        s->Kind = 1;
        s->Addr[0] = { 0, 1, 1, static_cast<qint16>(slot + 1) };
        images.InputBits.Set(1, 0, 0, slot);
    }
    EquipStateRecord& St() { return tables.EquipState[L]; }
};

TEST_F(SensorPicture, OnlySlotsUpToSevenCount)
{
    controllers.MaxNumChannInSlot = 16;
    AddSensor(3);
    AddSensor(9);
    ShowSensorElementState(ctx, L);
    EXPECT_EQ(St().ShownState, 1);

    images.InputBits.Set(0, 0, 0, 9);  // slot 9 trips: still in norm
    ShowSensorElementState(ctx, L);
    EXPECT_EQ(St().ShownState, 1);

    images.InputBits.Set(0, 0, 0, 3);  // slot 3 trips
    ShowSensorElementState(ctx, L);
    EXPECT_EQ(St().ShownState, 0);
    EXPECT_EQ(St().Sensors.TripMarks[3], 1);
    EXPECT_EQ(St().Sensors.TripMarks[0], 0);

    images.InputBits.Set(1, 0, 0, 3);
    ShowSensorElementState(ctx, L);
    EXPECT_EQ(St().ShownState, 1);
    EXPECT_EQ(St().Sensors.TripMarks[3], 0);
}

}  // namespace
}  // namespace granary::test
