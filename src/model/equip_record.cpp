#include "model/equip_record.h"

#include "util/packed.h"

#include <algorithm>

namespace granary {

namespace {

void PutChan(PackedWriter& w, const ChanRecord& c)
{
    w.I16(c.Flags);
    w.I16(c.Controller);
    w.I16(c.Card);
    w.I16(c.Channel);
}

ChanRecord GetChan(PackedReader& r)
{
    ChanRecord c;
    c.Flags = r.I16();
    c.Controller = r.I16();
    c.Card = r.I16();
    c.Channel = r.I16();
    return c;
}

}  // namespace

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
        return QString(qMax(width, 0), QChar(0));
    }
}

QByteArray PackEquipRecord(const EquipRecord& e)
{
    QByteArray out;
    out.reserve(PlanRecordSize);
    PackedWriter w(out);
    w.Text(e.Name, 32);
    w.Text(e.TechNum, 16);
    w.I32(e.PosTop);
    w.I32(e.PosLeft);
    w.I16(e.PicWidth);
    w.I16(e.PicHeight);
    w.I16(e.PicParam);
    PutBytes(w, e.Reserved62);
    w.I16(e.InUse);
    w.I16(e.AutoMode);
    w.U8(e.PointRole);
    w.U8(e.ZOrder);
    PutBytes(w, e.Reserved70);
    w.Text(e.PictureFile, 64);
    PutWords(w, e.Lines);
    PutBytes(w, e.Reserved162);
    PutWords(w, e.AuxParams);
    w.I16(e.Param324);
    w.I16(e.Param326);
    w.I16(e.Param328);
    w.I16(e.Param330);
    PutWords(w, e.NextLinks);
    PutWords(w, e.GroupLinks);
    w.I16(e.SystemNum);
    PutWords(w, e.PrevLinks);
    w.I16(e.Flags);
    w.I16(e.Mode);
    w.I32(e.ChanMask);
    for (const ChanRecord& c : e.Chan)
        PutChan(w, c);
    PutWords(w, e.SeqLinks);
    PutBytes(w, e.Reserved468);
    w.U8(e.TerminalKind);
    PutBytes(w, e.Reserved472);
    w.U8(e.Reverse);
    w.U8(e.Deblock);
    w.U8(e.BellNum);
    w.U8(e.NoSwitchOff);
    w.U8(e.MillElement);
    w.U8(e.Subnet);
    w.U8(e.PictureType);
    w.U8(e.DataSource);
    w.I16(e.Param600);
    w.I16(e.Param602);
    w.I16(e.LinkedEquip);
    w.I16(e.PosCode);
    w.I16(e.TimeParam);
    w.I32(e.RepairMark);
    w.I16(e.LeadRouteNum);
    w.I16(e.GateSystem);
    w.I16(e.StopDelay);
    w.I16(e.StartDelay);
    w.U8(e.LocalControl);
    w.U8(e.SubKind);
    w.I16(e.CropIdx);
    w.U8(e.BellOut.Flags);
    w.U8(e.BellOut.Controller);
    w.U8(e.BellOut.Card);
    w.U8(e.BellOut.Channel);
    w.U8(e.Reserved514);
    w.U8(e.RegulAuto);
    w.U8(e.TubeGateFlag);
    w.U8(e.TrolleyCtrl);
    w.U8(e.PosInputCode);
    w.U8(e.AnalogFormat);
    w.I16(e.SiloCorr);
    w.F32(e.Scale);
    w.I16(e.TopSilageSel);
    w.I16(e.ScaleParam);
    PutBytes(w, e.Reserved530);
    PutWords(w, e.AspLinks);
    PutBytes(w, e.Reserved556);
    PutWords(w, e.CropLinks);
    w.Text(e.CaptionFont, 24);
    w.U8(e.CaptionBold);
    w.U8(e.CaptionFontSize);
    w.I32(e.CaptionColor);
    PutBytes(w, e.Reserved602);
    Q_ASSERT(out.size() == PlanRecordSize);
    return out;
}

std::optional<EquipRecord> UnpackEquipRecord(QByteArrayView bytes)
{
    if (bytes.size() < PlanRecordSize)
        return std::nullopt;
    PackedReader r(bytes.data(), PlanRecordSize);
    EquipRecord e;
    e.Name = r.Text(32);
    e.TechNum = r.Text(16);
    e.PosTop = r.I32();
    e.PosLeft = r.I32();
    e.PicWidth = r.I16();
    e.PicHeight = r.I16();
    e.PicParam = r.I16();
    GetBytes(r, e.Reserved62);
    e.InUse = r.I16();
    e.AutoMode = r.I16();
    e.PointRole = r.U8();
    e.ZOrder = r.U8();
    GetBytes(r, e.Reserved70);
    e.PictureFile = r.Text(64);
    GetWords(r, e.Lines);
    GetBytes(r, e.Reserved162);
    GetWords(r, e.AuxParams);
    e.Param324 = r.I16();
    e.Param326 = r.I16();
    e.Param328 = r.I16();
    e.Param330 = r.I16();
    GetWords(r, e.NextLinks);
    GetWords(r, e.GroupLinks);
    e.SystemNum = r.I16();
    GetWords(r, e.PrevLinks);
    e.Flags = r.I16();
    e.Mode = r.I16();
    e.ChanMask = r.I32();
    for (ChanRecord& c : e.Chan)
        c = GetChan(r);
    GetWords(r, e.SeqLinks);
    GetBytes(r, e.Reserved468);
    e.TerminalKind = r.U8();
    GetBytes(r, e.Reserved472);
    e.Reverse = r.U8();
    e.Deblock = r.U8();
    e.BellNum = r.U8();
    e.NoSwitchOff = r.U8();
    e.MillElement = r.U8();
    e.Subnet = r.U8();
    e.PictureType = r.U8();
    e.DataSource = r.U8();
    e.Param600 = r.I16();
    e.Param602 = r.I16();
    e.LinkedEquip = r.I16();
    e.PosCode = r.I16();
    e.TimeParam = r.I16();
    e.RepairMark = r.I32();
    e.LeadRouteNum = r.I16();
    e.GateSystem = r.I16();
    e.StopDelay = r.I16();
    e.StartDelay = r.I16();
    e.LocalControl = r.U8();
    e.SubKind = r.U8();
    e.CropIdx = r.I16();
    e.BellOut.Flags = r.U8();
    e.BellOut.Controller = r.U8();
    e.BellOut.Card = r.U8();
    e.BellOut.Channel = r.U8();
    e.Reserved514 = r.U8();
    e.RegulAuto = r.U8();
    e.TubeGateFlag = r.U8();
    e.TrolleyCtrl = r.U8();
    e.PosInputCode = r.U8();
    e.AnalogFormat = r.U8();
    e.SiloCorr = r.I16();
    e.Scale = r.F32();
    e.TopSilageSel = r.I16();
    e.ScaleParam = r.I16();
    GetBytes(r, e.Reserved530);
    GetWords(r, e.AspLinks);
    GetBytes(r, e.Reserved556);
    GetWords(r, e.CropLinks);
    e.CaptionFont = r.Text(24);
    e.CaptionBold = r.U8();
    e.CaptionFontSize = r.U8();
    e.CaptionColor = r.I32();
    GetBytes(r, e.Reserved602);
    Q_ASSERT(r.Ok() && r.Pos() == PlanRecordSize);
    return e;
}

QByteArray PackPlanHeader(const PlanHeaderRecord& h)
{
    QByteArray out;
    out.reserve(PlanRecordSize);
    PackedWriter w(out);
    w.I16(h.PlanPresent);
    w.I16(h.PlanValue2);
    w.Text(h.PlanTag, 4);
    w.I32(h.LineCount);
    w.I32(h.CropControl);
    PutBytes(w, h.Reserved16);
    PutBytes(w, h.Reserved32);
    w.I32(h.CapacityCode);
    PutBytes(w, h.Reserved40);
    Q_ASSERT(out.size() == PlanHeaderUsedSize);
    PutBytes(w, h.UnusedTail);
    Q_ASSERT(out.size() == PlanRecordSize);
    return out;
}

PlanHeaderRecord UnpackPlanHeader(QByteArrayView bytes)
{
    // A file shorter than the header reads as zeros past its end, text included.
    QByteArray record(PlanRecordSize, '\0');
    const qsizetype have = qMin<qsizetype>(bytes.size(), PlanRecordSize);
    if (have > 0)
        std::copy_n(bytes.data(), have, record.data());

    PackedReader r(record);
    PlanHeaderRecord h;
    h.PlanPresent = r.I16();
    h.PlanValue2 = r.I16();
    h.PlanTag = r.Text(4);
    h.LineCount = r.I32();
    h.CropControl = r.I32();
    GetBytes(r, h.Reserved16);
    GetBytes(r, h.Reserved32);
    h.CapacityCode = r.I32();
    GetBytes(r, h.Reserved40);
    GetBytes(r, h.UnusedTail);
    return h;
}

}  // namespace granary
