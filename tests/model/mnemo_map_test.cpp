// The hardware mimic panel's lamp map.
#include "model/mnemo_map.h"
#include "support/temp_station.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

TEST(MnemoMap, RecordPerSlotAndLampPerFourBytes)
{
    test::TempStation dir;
    QByteArray mne(3 * MnemoRecordSize, '\0');
    const char lamp5OfSlot1[] = { 1, 4, 2, 3 };
    mne.replace(MnemoRecordSize + 20, 4, lamp5OfSlot1, 4);
    mne.append("\1\2", 2);  // a record cut short stays empty
    ASSERT_TRUE(dir.WriteBytes(QStringLiteral("elev.mne"), mne));
    std::vector<MnemoLampRecord> map;
    LoadMnemoMap(dir.FilePath(QStringLiteral("elev")), 511, map);
    ASSERT_EQ(map.size(), 512u);
    EXPECT_EQ(map[1].Lamp[5], (ByteAddrRecord { 1, 4, 2, 3 }));
    EXPECT_EQ(map[1].Lamp[4], ByteAddrRecord {});
    EXPECT_EQ(map[3].Lamp[0], ByteAddrRecord {});

    std::vector<MnemoLampRecord> none(2);
    none[0].Lamp[0].Controller = 9;  // left over from an earlier plan
    LoadMnemoMap(dir.FilePath(QStringLiteral("other")), 767, none);
    EXPECT_EQ(none.size(), 768u);
    EXPECT_EQ(none[0].Lamp[0], ByteAddrRecord {});
}

}  // namespace
}  // namespace granary
