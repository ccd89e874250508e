/*
 * Checks the packed form of the two 636-byte plan records, the equipment record and the plan
 * header, from several sides. Random bytes go through unpack and pack and must come out unchanged,
 * values set by hand must land at fixed offsets, and records filled with distinct values must come
 * back equal. The offsets are needed beside the round trips, because pack and unpack could agree
 * on a wrong layout and still undo each other. Short input is treated in two ways: an equipment
 * record is refused, while a header takes the missing bytes as zero.
 */
#include "model/equip_record.h"

#include "distinct_values.h"

#include "util/packed.h"
#include "util/text_trim.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <random>

namespace granary {
namespace {

// The sequence of mt19937 is fixed by the C++ standard, so a seed gives the same bytes on every
// platform and a failure can be repeated. Each byte is the low eight bits of one draw.
QByteArray RandomBytes(int size, unsigned seed)
{
    std::mt19937 gen(seed);
    QByteArray bytes(size, '\0');
    for (char& b : bytes)
        b = static_cast<char>(gen() & 0xFF);
    return bytes;
}

// One byte is read unsigned, two or four bytes signed: 131 in one byte stays 131, and -1 in two
// bytes comes back as -1. Expected values must follow this. Any width other than 1 or 2 reads four
// bytes, and the offset is not checked against the size.
qint64 ReadLe(const QByteArray& bytes, int offset, int width)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + offset;
    switch (width) {
    case 1:
        return p[0];
    case 2:
        return qFromLittleEndian<qint16>(p);
    default:
        return qFromLittleEndian<qint32>(p);
    }
}

TEST(EquipRecord, EveryByteOfAFullRecordSurvivesUnpackAndPack)
{
    // Texts included: every cp1251 byte maps to a character and back, and the
    // reserved stretches are kept as read.
    for (unsigned seed : { 1u, 2u, 3u }) {
        const QByteArray bytes = RandomBytes(PlanRecordSize, seed);
        const std::optional<EquipRecord> record = UnpackEquipRecord(bytes);
        // The record is dereferenced next, so a refused one has to end the test here.
        ASSERT_TRUE(record);
        EXPECT_EQ(PackEquipRecord(*record), bytes) << "seed " << seed;
    }
}

TEST(EquipRecord, MembersSitAtTheirOffsets)
{
    EquipRecord e;
    e.PosTop = 100001;
    e.PosLeft = -200002;
    e.PicWidth = 301;
    e.PicHeight = 302;
    e.PicParam = 303;
    e.InUse = 1;
    e.AutoMode = -1;
    e.PointRole = 2;
    e.ZOrder = 1;
    // Setting the first and last element of an array pins both its start and its step: Lines(0) at
    // 138 and Lines(11) at 138 + 11 * 2 = 160. Number blocks such as 401 to 412 also show which
    // array a misplaced value came from.
    e.Lines[0] = 401;
    e.Lines[11] = 412;
    e.AuxParams[0] = 501;
    e.AuxParams[2] = 503;
    e.Param324 = 601;
    e.Param326 = 602;
    e.Param328 = 603;
    e.Param330 = 604;
    e.NextLinks[0] = 701;
    e.NextLinks[23] = 724;
    e.GroupLinks[0] = 801;
    e.GroupLinks[23] = 824;
    e.SystemNum = 901;
    e.PrevLinks[0] = 1001;
    e.PrevLinks[11] = 1012;
    e.Flags = 0x1080;
    e.Mode = 12;
    e.ChanMask = 255;
    // Each of the four parts takes two bytes here, so Chan(11) starts at 348 + 11 * 8 = 436.
    // BellOut packs the same four parts into one byte each.
    e.Chan[0] = { 0x4000, 3, 4, 5 };
    e.Chan[11] = { 0x2000, 31, 8, 32 };
    e.SeqLinks[0] = 1101;
    e.SeqLinks[11] = 1112;
    e.TerminalKind = 3;
    e.Reverse = 1;
    e.Deblock = 2;
    e.BellNum = 3;
    e.NoSwitchOff = 4;
    e.MillElement = 5;
    e.Subnet = 6;
    e.PictureType = 131;
    e.DataSource = 3;
    e.Param600 = 1201;
    e.Param602 = 1202;
    e.LinkedEquip = 1203;
    e.PosCode = 1204;
    e.TimeParam = 1205;
    // One above the smallest signed 32-bit value, so the sign and the full width both matter.
    e.RepairMark = -2147483647;
    e.LeadRouteNum = 24;
    e.GateSystem = 1301;
    e.StopDelay = 1302;
    e.StartDelay = 3;
    e.LocalControl = 7;
    e.SubKind = 8;
    e.CropIdx = 1401;
    e.BellOut = { 0x80, 9, 10, 11 };
    e.RegulAuto = 12;
    e.TubeGateFlag = 13;
    e.TrolleyCtrl = 14;
    e.PosInputCode = 15;
    e.AnalogFormat = 16;
    e.SiloCorr = 1501;
    // The table compares Scale by its raw bits: 1.5 is 1.1 in binary, so the biased exponent is
    // 127 and the top fraction bit is set, which gives 0x3FC00000.
    e.Scale = 1.5f;
    e.TopSilageSel = 1601;
    e.ScaleParam = 1602;
    e.AspLinks[0] = 1701;
    e.AspLinks[11] = 1712;
    e.SaveTopSilage = -1;
    e.SavedBinBlock = 1702;
    e.CropLinks[0] = 1801;
    e.CropLinks[3] = 1804;
    e.CaptionBold = 1;
    e.CaptionFontSize = 14;
    e.CaptionColor = 0x00FF8040;

    const QByteArray bytes = PackEquipRecord(e);
    // ReadLe works on the raw pointer, so the size must hold before any offset is read.
    ASSERT_EQ(bytes.size(), 636);

    struct Field
    {
        const char* name;
        int offset;
        int width;
        qint64 value;
    };
    const Field fields[] = {
        { "PosTop", 48, 4, 100001 },
        { "PosLeft", 52, 4, -200002 },
        { "PicWidth", 56, 2, 301 },
        { "PicHeight", 58, 2, 302 },
        { "PicParam", 60, 2, 303 },
        { "InUse", 64, 2, 1 },
        { "AutoMode", 66, 2, -1 },
        { "PointRole", 68, 1, 2 },
        { "ZOrder", 69, 1, 1 },
        { "Lines(0)", 138, 2, 401 },
        { "Lines(11)", 160, 2, 412 },
        { "AuxParams(0)", 186, 2, 501 },
        { "AuxParams(2)", 190, 2, 503 },
        { "Param324", 210, 2, 601 },
        { "Param326", 212, 2, 602 },
        { "Param328", 214, 2, 603 },
        { "Param330", 216, 2, 604 },
        { "NextLinks(0)", 218, 2, 701 },
        { "NextLinks(23)", 264, 2, 724 },
        { "GroupLinks(0)", 266, 2, 801 },
        { "GroupLinks(23)", 312, 2, 824 },
        { "SystemNum", 314, 2, 901 },
        { "PrevLinks(0)", 316, 2, 1001 },
        { "PrevLinks(11)", 338, 2, 1012 },
        { "Flags", 340, 2, 0x1080 },
        { "Mode", 342, 2, 12 },
        { "ChanMask", 344, 4, 255 },
        { "Chan(0).Flags", 348, 2, 0x4000 },
        { "Chan(0).Controller", 350, 2, 3 },
        { "Chan(0).Card", 352, 2, 4 },
        { "Chan(0).Channel", 354, 2, 5 },
        { "Chan(11).Flags", 436, 2, 0x2000 },
        { "Chan(11).Controller", 438, 2, 31 },
        { "Chan(11).Card", 440, 2, 8 },
        { "Chan(11).Channel", 442, 2, 32 },
        { "SeqLinks(0)", 444, 2, 1101 },
        { "SeqLinks(11)", 466, 2, 1112 },
        { "TerminalKind", 471, 1, 3 },
        { "Reverse", 476, 1, 1 },
        { "Deblock", 477, 1, 2 },
        { "BellNum", 478, 1, 3 },
        { "NoSwitchOff", 479, 1, 4 },
        { "MillElement", 480, 1, 5 },
        { "Subnet", 481, 1, 6 },
        { "PictureType", 482, 1, 131 },
        { "DataSource", 483, 1, 3 },
        { "Param600", 484, 2, 1201 },
        { "Param602", 486, 2, 1202 },
        { "LinkedEquip", 488, 2, 1203 },
        { "PosCode", 490, 2, 1204 },
        { "TimeParam", 492, 2, 1205 },
        { "RepairMark", 494, 4, -2147483647 },
        { "LeadRouteNum", 498, 2, 24 },
        { "GateSystem", 500, 2, 1301 },
        { "StopDelay", 502, 2, 1302 },
        { "StartDelay", 504, 2, 3 },
        { "LocalControl", 506, 1, 7 },
        { "SubKind", 507, 1, 8 },
        { "CropIdx", 508, 2, 1401 },
        { "BellOut.Flags", 510, 1, 0x80 },
        { "BellOut.Controller", 511, 1, 9 },
        { "BellOut.Card", 512, 1, 10 },
        { "BellOut.Channel", 513, 1, 11 },
        { "RegulAuto", 515, 1, 12 },
        { "TubeGateFlag", 516, 1, 13 },
        { "TrolleyCtrl", 517, 1, 14 },
        { "PosInputCode", 518, 1, 15 },
        { "AnalogFormat", 519, 1, 16 },
        { "SiloCorr", 520, 2, 1501 },
        { "Scale", 522, 4, 0x3FC00000 },
        { "TopSilageSel", 526, 2, 1601 },
        { "ScaleParam", 528, 2, 1602 },
        { "AspLinks(0)", 532, 2, 1701 },
        { "AspLinks(11)", 554, 2, 1712 },
        { "SaveTopSilage", 556, 2, -1 },
        { "SavedBinBlock", 558, 2, 1702 },
        { "CropLinks(0)", 564, 2, 1801 },
        { "CropLinks(3)", 570, 2, 1804 },
        { "CaptionBold", 596, 1, 1 },
        { "CaptionFontSize", 597, 1, 14 },
        { "CaptionColor", 598, 4, 0x00FF8040 },
    };
    // EXPECT lets the loop go on after a mismatch, so one run names every misplaced member of the
    // table.
    for (const Field& f : fields)
        EXPECT_EQ(ReadLe(bytes, f.offset, f.width), f.value) << f.name << " at " << f.offset;

    const std::optional<EquipRecord> back = UnpackEquipRecord(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(PackEquipRecord(*back), bytes);
}

TEST(EquipRecord, TextsAreBlankPaddedCp1251AndCutAtTheirWidth)
{
    EquipRecord e;
    e.Name = QStringLiteral("Нория 1");
    e.TechNum = QStringLiteral("НОРИЯ-1 ГЛАВНАЯ ЛЕВАЯ");  // 21 characters into 16
    e.PictureFile = QStringLiteral("nor1.bmp");
    e.CaptionFont = QStringLiteral("Arial");
    const QByteArray bytes = PackEquipRecord(e);

    // Each character takes one byte: 7 for the name and 25 blanks make up the width of 32.
    EXPECT_EQ(bytes.mid(0, 32), QByteArray("\xCD\xEE\xF0\xE8\xFF 1") + QByteArray(25, ' '));
    // The sixteenth character is the blank after the second word, so the last byte here is text
    // and not padding.
    EXPECT_EQ(bytes.mid(32, 16), QByteArray("\xCD\xCE\xD0\xC8\xDF-1 \xC3\xCB\xC0\xC2\xCD\xC0\xDF "));
    EXPECT_EQ(bytes.mid(74, 64), QByteArray("nor1.bmp") + QByteArray(56, ' '));
    EXPECT_EQ(bytes.mid(572, 24), QByteArray("Arial") + QByteArray(19, ' '));

    // Read back with the blanks, which the users trim.
    const std::optional<EquipRecord> back = UnpackEquipRecord(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Name, QStringLiteral("Нория 1") + QString(25, QLatin1Char(' ')));
    EXPECT_EQ(Trim(back->Name), QStringLiteral("Нория 1"));
    EXPECT_EQ(back->TechNum, QStringLiteral("НОРИЯ-1 ГЛАВНАЯ "));
}

TEST(EquipRecord, AnEmptySlotIsAllZeroBytesAndAShortRecordIsRefused)
{
    // Texts that were never set pack as zero bytes, not as the blanks that fill up a set one.
    EXPECT_EQ(PackEquipRecord(EquipRecord {}), QByteArray(636, '\0'));
    // One missing byte is enough for a refusal, and the caller gets an empty optional instead of a
    // partly filled record.
    EXPECT_FALSE(UnpackEquipRecord(QByteArray(635, '\x11')));
    EXPECT_FALSE(UnpackEquipRecord(QByteArray()));
}

TEST(PlanHeader, UsesFiftyTwoBytesAndKeepsTheRestOfRecordOne)
{
    PlanHeaderRecord h;
    h.PlanPresent = 1;
    h.PlanValue2 = -7;
    h.PlanTag = QStringLiteral("ПЛ");
    h.LineCount = 300;
    h.CropControl = 1;
    h.CapacityCode = 1023;
    const QByteArray bytes = PackPlanHeader(h);
    ASSERT_EQ(bytes.size(), 636);
    EXPECT_EQ(ReadLe(bytes, 0, 2), 1);
    EXPECT_EQ(ReadLe(bytes, 2, 2), -7);
    // The tag is four bytes wide, so two letters are followed by two blanks.
    EXPECT_EQ(bytes.mid(4, 4), QByteArray("\xCF\xCB  "));
    EXPECT_EQ(ReadLe(bytes, 8, 4), 300);
    EXPECT_EQ(ReadLe(bytes, 12, 4), 1);
    EXPECT_EQ(ReadLe(bytes, 36, 4), 1023);
    EXPECT_EQ(bytes.mid(PlanHeaderUsedSize), QByteArray(636 - 52, '\0'));

    // Reserved bytes and the unused tail of the record come back as they were.
    const QByteArray record = RandomBytes(PlanRecordSize, 7);
    // Starting from bytes checks the reserved stretches without naming them: whatever the header
    // failed to hold would change the result.
    EXPECT_EQ(PackPlanHeader(UnpackPlanHeader(record)), record);
}

TEST(PlanHeader, AShortFileReadsAsZerosPastItsEnd)
{
    QByteArray partial(10, '\0');
    partial[0] = 1;  // PlanPresent
    // 0x2C is 44 and the 0x01 after it counts 256, together 300. The two missing high bytes read
    // as zero, so the number still comes out whole.
    partial[8] = 0x2C;  // LineCount 300, cut after its first two bytes
    partial[9] = 0x01;
    const PlanHeaderRecord h = UnpackPlanHeader(partial);
    EXPECT_EQ(h.PlanPresent, 1);
    EXPECT_EQ(h.LineCount, 300);
    // CapacityCode starts at byte 36, past the ten bytes given.
    EXPECT_EQ(h.CapacityCode, 0);

    const PlanHeaderRecord empty = UnpackPlanHeader(QByteArray());
    EXPECT_EQ(empty.PlanPresent, 0);
    EXPECT_EQ(PackPlanHeader(empty), QByteArray(636, '\0'));
}

TEST(EquipRecord, EveryMemberComesBackFromItsPackedForm)
{
    EquipRecord e;
    // Full-width texts: a shorter one comes back blank padded.
    e.Name = QStringLiteral("Нория 1 главная, левая ветвь №12");
    e.TechNum = QStringLiteral("НОР-1/Л ветвь 12");
    e.PictureFile = QStringLiteral("pictures/нория_главная_левая_ветвь_12_с_кожухом_и_натяжкой_0.bmp");
    e.CaptionFont = QStringLiteral("Times New Roman Cyr Bold");
    // Each of these characters takes one cp1251 byte, so size() equals the packed width. A literal
    // of the wrong length stops here instead of showing up later as a puzzling mismatch.
    ASSERT_EQ(e.Name.size(), 32);
    ASSERT_EQ(e.TechNum.size(), 16);
    ASSERT_EQ(e.PictureFile.size(), 64);
    ASSERT_EQ(e.CaptionFont.size(), 24);
    // DistinctValues has no Fill for texts, so those are set by hand above. A member added to the
    // record belongs in the call below too: left out, it keeps its default, and its loss in
    // packing could go unnoticed here. A member of a new type also needs its own Fill.
    DistinctValues d;
    d(e.PosTop, e.PosLeft, e.PicWidth, e.PicHeight, e.PicParam, e.Reserved62, e.InUse, e.AutoMode, e.PointRole,
        e.ZOrder, e.Reserved70, e.Lines, e.Reserved162, e.AuxParams, e.Param324, e.Param326, e.Param328, e.Param330,
        e.NextLinks, e.GroupLinks, e.SystemNum, e.PrevLinks, e.Flags, e.Mode, e.ChanMask, e.Chan, e.SeqLinks,
        e.Reserved468, e.TerminalKind, e.Reserved472, e.Reverse, e.Deblock, e.BellNum, e.NoSwitchOff, e.MillElement,
        e.Subnet, e.PictureType, e.DataSource, e.Param600, e.Param602, e.LinkedEquip, e.PosCode, e.TimeParam,
        e.RepairMark, e.LeadRouteNum, e.GateSystem, e.StopDelay, e.StartDelay, e.LocalControl, e.SubKind, e.CropIdx,
        e.BellOut, e.Reserved514, e.RegulAuto, e.TubeGateFlag, e.TrolleyCtrl, e.PosInputCode, e.AnalogFormat,
        e.SiloCorr, e.Scale, e.TopSilageSel, e.ScaleParam, e.Reserved530, e.AspLinks, e.SaveTopSilage, e.SavedBinBlock, e.Reserved560, e.CropLinks,
        e.CaptionBold, e.CaptionFontSize, e.CaptionColor, e.Reserved602);

    const QByteArray bytes = PackEquipRecord(e);
    ASSERT_EQ(bytes.size(), PlanRecordSize);
    const std::optional<EquipRecord> back = UnpackEquipRecord(bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == e);
    // These single checks do not lean on the record's own operator==, and a failure names the
    // member.
    EXPECT_EQ(back->Name, e.Name);
    EXPECT_EQ(back->CaptionFont, e.CaptionFont);
    EXPECT_EQ(back->Scale, e.Scale);
    EXPECT_EQ(back->Chan, e.Chan);
    EXPECT_EQ(back->BellOut, e.BellOut);
    EXPECT_EQ(back->Reserved602, e.Reserved602);
}

TEST(PlanHeader, EveryMemberComesBackFromItsPackedForm)
{
    PlanHeaderRecord h;
    // Four characters fill the tag, so it returns without added blanks.
    h.PlanTag = QStringLiteral("ПЛ-1");
    DistinctValues d;
    // The stretch past the 52 used bytes is filled as well, so the header must carry the whole
    // record and not just its used part.
    d(h.PlanPresent, h.PlanValue2, h.LineCount, h.CropControl, h.Reserved16, h.Reserved32, h.CapacityCode,
        h.Reserved40, h.UnusedTail);
    const PlanHeaderRecord back = UnpackPlanHeader(PackPlanHeader(h));
    EXPECT_TRUE(back == h);
    EXPECT_EQ(back.PlanTag, h.PlanTag);
    EXPECT_EQ(back.CapacityCode, h.CapacityCode);
    EXPECT_EQ(back.UnusedTail, h.UnusedTail);
}

}  // namespace
}  // namespace granary
