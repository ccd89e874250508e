/*
 * Converts equipment records and the plan header between their structs and fixed-size packed
 * bytes. Each layout is written once as a field list, a template that takes either archive: with
 * PackArchive it writes the members, with UnpackArchive it fills them, so the two directions
 * cannot drift apart. The two kinds of record share one size, PlanRecordSize, but treat short
 * input differently: an equipment record is refused, while a header is filled up with zeros.
 */
#include "model/equip_record.h"

#include "util/packed.h"

#include <algorithm>

namespace granary {

namespace {

// The field lists below are the packed layouts: members in record order, each
// with its packed width; the offsets are those the headers give.

template <class Archive, class Addr> void ByteAddrFields(Archive& a, Addr& b)
{
    // Four single bytes, in this order; the equipment layout embeds the group for BellOut.
    a.U8(b.Flags);
    a.U8(b.Controller);
    a.U8(b.Card);
    a.U8(b.Channel);
}

// The order and widths here are the format itself: swapping two lines or changing a width moves
// the fields behind them and makes stored records unreadable. The position follows from adding up
// widths: 32 + 16 + 4 + 4 + 2 + 2 + 2 = 62 bytes precede Reserved62.
template <class Archive, class Equip> void EquipFields(Archive& a, Equip& e)
{
    a.Text(e.Name, 32);
    a.Text(e.TechNum, 16);
    a.I32(e.PosTop);
    a.I32(e.PosLeft);
    a.I16(e.PicWidth);
    a.I16(e.PicHeight);
    a.I16(e.PicParam);
    a.Bytes(e.Reserved62);
    a.I16(e.InUse);
    a.I16(e.AutoMode);
    a.U8(e.PointRole);
    a.U8(e.ZOrder);
    a.Bytes(e.Reserved70);
    a.Text(e.PictureFile, 64);
    a.Words(e.Lines);
    a.Bytes(e.Reserved162);
    a.Words(e.AuxParams);
    a.I16(e.Param324);
    a.I16(e.Param326);
    a.I16(e.Param328);
    a.I16(e.Param330);
    a.Words(e.NextLinks);
    a.Words(e.GroupLinks);
    a.I16(e.SystemNum);
    a.Words(e.PrevLinks);
    a.I16(e.Flags);
    a.I16(e.Mode);
    a.I32(e.ChanMask);
    for (auto& c : e.Chan)
        ChanFields(a, c);
    a.Words(e.SeqLinks);
    a.Bytes(e.Reserved468);
    a.U8(e.TerminalKind);
    a.Bytes(e.Reserved472);
    a.U8(e.Reverse);
    a.U8(e.Deblock);
    a.U8(e.BellNum);
    a.U8(e.NoSwitchOff);
    a.U8(e.MillElement);
    a.U8(e.Subnet);
    a.U8(e.PictureType);
    a.U8(e.DataSource);
    a.I16(e.Param600);
    a.I16(e.Param602);
    a.I16(e.LinkedEquip);
    a.I16(e.PosCode);
    a.I16(e.TimeParam);
    a.I32(e.RepairMark);
    a.I16(e.LeadRouteNum);
    a.I16(e.GateSystem);
    a.I16(e.StopDelay);
    a.I16(e.StartDelay);
    a.U8(e.LocalControl);
    a.U8(e.SubKind);
    a.I16(e.CropIdx);
    ByteAddrFields(a, e.BellOut);
    a.U8(e.Reserved514);
    a.U8(e.RegulAuto);
    a.U8(e.TubeGateFlag);
    a.U8(e.TrolleyCtrl);
    a.U8(e.PosInputCode);
    a.U8(e.AnalogFormat);
    a.I16(e.SiloCorr);
    a.F32(e.Scale);
    a.I16(e.TopSilageSel);
    a.I16(e.ScaleParam);
    a.Bytes(e.Reserved530);
    a.Words(e.AspLinks);
    a.I16(e.SaveTopSilage);
    a.I16(e.SavedBinBlock);
    a.Bytes(e.Reserved560);
    a.Words(e.CropLinks);
    a.Text(e.CaptionFont, 24);
    a.U8(e.CaptionBold);
    a.U8(e.CaptionFontSize);
    a.I32(e.CaptionColor);
    a.Bytes(e.Reserved602);
}

// The 52 header bytes only; the kept tail follows them in the record.
template <class Archive, class Header> void PlanHeaderFields(Archive& a, Header& h)
{
    // The fields up to CropControl take 2 + 2 + 4 + 4 + 4 = 16 bytes, which is where Reserved16
    // begins.
    a.I16(h.PlanPresent);
    a.I16(h.PlanValue2);
    a.Text(h.PlanTag, 4);
    a.I32(h.LineCount);
    a.I32(h.CropControl);
    a.Bytes(h.Reserved16);
    a.Bytes(h.Reserved32);
    a.I32(h.CapacityCode);
    a.Bytes(h.Reserved40);
}

}  // namespace

// Gives a text of `width` NUL characters, which is not an empty string: its length is the full
// field width. Copies share one buffer until one of them is modified.
QString ZeroText(int width)
{
    // Shared copies of the widths the records use: a table of 1024 fresh slots
    // then costs no allocation per text.
    static const QString w4(4, QChar(0));
    static const QString w8(8, QChar(0));
    static const QString w16(16, QChar(0));
    static const QString w24(24, QChar(0));
    static const QString w32(32, QChar(0));
    static const QString w64(64, QChar(0));
    switch (width) {
    case 4:
        return w4;
    case 8:
        return w8;
    case 16:
        return w16;
    case 24:
        return w24;
    case 32:
        return w32;
    case 64:
        return w64;
    default:
        // A width outside the list allocates a new text on each call, and a negative one is
        // treated as 0.
        return QString(qMax(width, 0), QChar(0));
    }
}

QByteArray PackEquipRecord(const EquipRecord& e)
{
    QByteArray out;
    out.reserve(PlanRecordSize);
    PackArchive a(out);
    EquipFields(a, e);
    // Catches a field list whose widths no longer add up to the record size; Q_ASSERT is active
    // only in builds with assertions enabled.
    Q_ASSERT(out.size() == PlanRecordSize);
    return out;
}

std::optional<EquipRecord> UnpackEquipRecord(QByteArrayView bytes)
{
    // Must come before first(), which requires that many bytes to be present. Bytes beyond one
    // record are ignored.
    if (bytes.size() < PlanRecordSize)
        return std::nullopt;
    UnpackArchive a(bytes.first(PlanRecordSize));
    EquipRecord e;
    EquipFields(a, e);
    Q_ASSERT(a.Ok() && a.Pos() == PlanRecordSize);
    return e;
}

QByteArray PackPlanHeader(const PlanHeaderRecord& h)
{
    QByteArray out;
    out.reserve(PlanRecordSize);
    PackArchive a(out);
    PlanHeaderFields(a, h);
    // Checked before the tail is added, so that a wrong header width cannot be hidden by a tail of
    // matching error.
    Q_ASSERT(out.size() == PlanHeaderUsedSize);
    a.Bytes(h.UnusedTail);
    Q_ASSERT(out.size() == PlanRecordSize);
    return out;
}

PlanHeaderRecord UnpackPlanHeader(QByteArrayView bytes)
{
    // A file shorter than the header reads as zeros past its end, text included.
    QByteArray record(PlanRecordSize, '\0');
    // Limits the copy to one record when more bytes are passed. With only 8 bytes, PlanPresent,
    // PlanValue2 and PlanTag come from the input, and LineCount and what follows read as 0.
    const qsizetype have = qMin<qsizetype>(bytes.size(), PlanRecordSize);
    if (have > 0)
        std::copy_n(bytes.data(), have, record.data());

    UnpackArchive a(record);
    PlanHeaderRecord h;
    PlanHeaderFields(a, h);
    // The tail is kept in the record so that packing the header again writes the same bytes back;
    // it has to be read after the header fields, as it was written.
    a.Bytes(h.UnusedTail);
    return h;
}

}  // namespace granary
