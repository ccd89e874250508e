#pragma once
// One slot of the equipment table and the plan header, in memory and in the
// packed form of the plan file <ProjectBase>.pln11 (fixed records of 636 bytes,
// record 1 the header, record i + 1 slot i).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <optional>

namespace granary {

inline constexpr int PlanRecordSize = 636;  // every record of the plan file
inline constexpr int PlanHeaderUsedSize = 52;  // bytes of record 1 the header occupies
inline constexpr int PlanHeaderTailSize = PlanRecordSize - PlanHeaderUsedSize;

// One channel address of an element (8 bytes packed).
struct ChanRecord
{
    // 0x4000 normal state is 1, 0x2000 switch the element off on an alarm of this
    // channel, 0x1000 ring the bell, 0x800 show a message; tripper-car rows use
    // 0x1 (row used) and 0x2 (phase).
    qint16 Flags = 0;
    qint16 Controller = 0;  // 1..31; weigher or device number for weighing and Modbus elements
    qint16 Card = 0;  // Modbus elements: register
    qint16 Channel = 0;  // Modbus elements: bit or mask
    friend bool operator==(const ChanRecord&, const ChanRecord&) = default;
};

// The packed layout of a channel address (8 bytes), for the field lists of
// every record that holds one (util/packed.h archives).
template <class Archive, class Chan> void ChanFields(Archive& a, Chan& c)
{
    a.I16(c.Flags);
    a.I16(c.Controller);
    a.I16(c.Card);
    a.I16(c.Channel);
}

// One output address in bytes (4 bytes packed).
struct ByteAddrRecord
{
    quint8 Flags = 0;  // 0x80 output enabled, 0x20 a second flag the bells test
    quint8 Controller = 0;
    quint8 Card = 0;
    quint8 Channel = 0;
    friend bool operator==(const ByteAddrRecord&, const ByteAddrRecord&) = default;
};

// Fixed-length texts hold exactly their character count once read from the plan;
// a fresh record holds NUL characters there, as a slot that was never written
// packs to zero bytes (the reference copies tell an emptied slot by that NUL).
QString ZeroText(int width);

// One equipment item or mimic element. Members, order and widths are those of
// the packed record; the comment gives each member's offset in it. Per-kind
// meanings are completed where each kind is handled. Reserved stretches are
// members of their own so that rewriting a slot keeps their bytes.
struct EquipRecord
{
    QString Name = ZeroText(32);  // 0: shown on the mimic, in messages, logs, XML
    QString TechNum = ZeroText(16);  // 32: technological number, caption or unit
    qint32 PosTop = 0;  // 48
    qint32 PosLeft = 0;  // 52
    qint16 PicWidth = 0;  // 56
    qint16 PicHeight = 0;  // 58
    qint16 PicParam = 0;  // 60: fans: horizontal offset of the text box
    std::array<quint8, 2> Reserved62 {};
    qint16 InUse = 0;  // 64: 0 = empty slot
    qint16 AutoMode = 0;  // 66: Boolean, True = -1
    quint8 PointRole = 0;  // 68: route point role, 1 start, 2 end
    quint8 ZOrder = 0;  // 69: 0 front, 1 back
    std::array<quint8, 4> Reserved70 {};
    QString PictureFile = ZeroText(64);  // 74: picture file, calibration message or command template
    std::array<qint16, 12> Lines {};  // 138: attached mimic lines, 0 = none
    std::array<quint8, 24> Reserved162 {};
    std::array<qint16, 12> AuxParams {};  // 186; a humidifier keeps its permitted modes here, entry 0 its configured mode
    qint16 Param324 = 0;  // 210
    qint16 Param326 = 0;  // 212
    qint16 Param328 = 0;  // 214
    qint16 Param330 = 0;  // 216
    std::array<qint16, 24> NextLinks {};  // 218: equipment this element feeds
    std::array<qint16, 24> GroupLinks {};  // 266: switched together with this element
    qint16 SystemNum = 0;  // 314
    std::array<qint16, 12> PrevLinks {};  // 316
    qint16 Flags = 0;  // 340
    qint16 Mode = 0;  // 342: mimic element family
    qint32 ChanMask = 0;  // 344: configured channels (3, 7, 31, 255)
    std::array<ChanRecord, 12> Chan {};  // 348
    std::array<qint16, 12> SeqLinks {};  // 444: next machine to start or stop in a route
    std::array<quint8, 3> Reserved468 {};
    quint8 TerminalKind = 0;  // 471: terminal kind: 0 bunker, 1 truck, 2 railway, 3 water, 4 outside terminal/store/plant
    std::array<quint8, 4> Reserved472 {};
    quint8 Reverse = 0;  // 476
    quint8 Deblock = 0;  // 477
    quint8 BellNum = 0;  // 478
    quint8 NoSwitchOff = 0;  // 479
    quint8 MillElement = 0;  // 480
    quint8 Subnet = 0;  // 481
    quint8 PictureType = 0;  // 482: equipment kind, see equip_kinds.h
    quint8 DataSource = 0;  // 483
    qint16 Param600 = 0;  // 484
    qint16 Param602 = 0;  // 486
    qint16 LinkedEquip = 0;  // 488
    qint16 PosCode = 0;  // 490
    qint16 TimeParam = 0;  // 492: seconds, or ms for analog measuring periods
    qint32 RepairMark = 0;  // 494: negative = saved in repair
    qint16 LeadRouteNum = 0;  // 498
    qint16 GateSystem = 0;  // 500
    qint16 StopDelay = 0;  // 502: seconds
    qint16 StartDelay = 0;  // 504: seconds
    quint8 LocalControl = 0;  // 506
    quint8 SubKind = 0;  // 507
    qint16 CropIdx = 0;  // 508
    ByteAddrRecord BellOut {};  // 510
    quint8 Reserved514 = 0;
    quint8 RegulAuto = 0;  // 515
    quint8 TubeGateFlag = 0;  // 516
    quint8 TrolleyCtrl = 0;  // 517
    quint8 PosInputCode = 0;  // 518
    quint8 AnalogFormat = 0;  // 519: decimal places shown
    qint16 SiloCorr = 0;  // 520
    float Scale = 0.0f;  // 522
    qint16 TopSilageSel = 0;  // 526: silo selection: remembered top silo, -1 = none
    qint16 ScaleParam = 0;  // 528
    std::array<quint8, 2> Reserved530 {};
    std::array<qint16, 12> AspLinks {};  // 532: fans and filters serving the element
    qint16 SaveTopSilage = 0;  // 556: silo selection: the top silo is remembered across restarts
    qint16 SavedBinBlock = 0;  // 558: silo selection: block of the remembered top silo, -1 = none
    std::array<quint8, 4> Reserved560 {};
    std::array<qint16, 4> CropLinks {};  // 564
    QString CaptionFont = ZeroText(24);  // 572
    quint8 CaptionBold = 0;  // 596
    quint8 CaptionFontSize = 0;  // 597: 0 = default
    qint32 CaptionColor = 0;  // 598: VB colour 0x00BBGGRR
    std::array<quint8, 34> Reserved602 {};
    friend bool operator==(const EquipRecord&, const EquipRecord&) = default;
};

// Record 1 of the plan file. Only the first 52 bytes are the header; the rest
// of the record is kept as read so that a rewrite of record 1 leaves it alone.
struct PlanHeaderRecord
{
    qint16 PlanPresent = 0;  // 0: the plan holds no equipment
    qint16 PlanValue2 = 0;
    QString PlanTag = ZeroText(4);
    qint32 LineCount = 0;  // mimic lines; the load clamps it to 256..512
    qint32 CropControl = 0;  // 1 = crop control on
    std::array<quint8, 16> Reserved16 {};
    std::array<quint8, 4> Reserved32 {};
    qint32 CapacityCode = 0;  // 511, 767 or 1023
    std::array<quint8, 12> Reserved40 {};
    std::array<quint8, PlanHeaderTailSize> UnusedTail {};
    friend bool operator==(const PlanHeaderRecord&, const PlanHeaderRecord&) = default;
};

// Exactly PlanRecordSize bytes.
QByteArray PackEquipRecord(const EquipRecord& record);
// nullopt when fewer than PlanRecordSize bytes are given; extra bytes are ignored.
std::optional<EquipRecord> UnpackEquipRecord(QByteArrayView bytes);

// The whole record 1: the 52 header bytes followed by the kept tail.
QByteArray PackPlanHeader(const PlanHeaderRecord& header);
// Reads the 52 header bytes and, when the record is complete, its tail. A
// shorter record reads as zeros where it ends, as an empty plan file does.
PlanHeaderRecord UnpackPlanHeader(QByteArrayView bytes);

}  // namespace granary
