/*
 * Decodes controller answers into the shared tables of AnswerTargets. RxStatusFrame and
 * RxBlockFrame each wrap the frame in a FrameView, switch on its command and store values by node,
 * channel or equipment number. Each recognised answer is checked for length and index range before
 * anything is stored, so an answer that fails these checks leaves the tables as they were. Trolley
 * and cooler answers go through helpers of their own, and counter and pulse records through
 * StoreRecord.
 */
#include "link/status_answers.h"

#include "link/controller_frame.h"
#include "model/equip_kinds.h"
#include "model/silo_view.h"

namespace granary {

namespace {

// Highest equipment index a trolley or cooler answer may name.
constexpr int MaxAnswerEquip = 511;
// Caps the number of copied trolley words, however many bytes the answer carries.
constexpr int TrolleyValues = 20;

// Nodes count from 1 while the image tables count from 0, hence the n - 1 at every store that
// follows this check.
bool NodeIndexed(int n)
{
    return n >= 1 && n <= ImageControllers;
}

// Stores one (node, card, channel) record in the first record that holds it
// or is free; a full table drops it.
template <typename Record, typename Write>
void StoreRecord(std::array<Record, StatusRecordCount>& table, quint8 node, quint8 card, quint8 channel, Write write)
{
    // Node 0 marks a free record, so a real node must never be 0; the range check in RxBlockFrame
    // ensures that. The search stops at the first free record, so the table must fill from the
    // front without gaps, or a key could be stored twice.
    for (Record& r : table) {
        if (r.Node == 0 || (r.Node == node && r.Card == card && r.Channel == channel)) {
            r.Node = node;
            r.Card = card;
            r.Channel = channel;
            write(r);
            return;
        }
    }
}

// The answer carries the trolley number in d(5), the equipment index from d(6) and the values from
// d(8). With N = 18 the loop copies d(8) to d(18) into words 0 to 10.
void RxTrolleyState(const FrameView& f, AnswerTargets& t)
{
    const int n = f.N();
    // The fixed fields run to d(18); the copied bytes to d(n).
    if (!f.Has(18) || !f.Has(n))
        return;
    const int e = f.I16(6);
    // The index is used in both equip and equipState, so it must fit both sizes.
    if (e < 1 || e > MaxAnswerEquip || e >= static_cast<int>(t.equip.size())
        || e >= static_cast<int>(t.equipState.size()))
        return;
    // A silo served by a tripper trolley; the trolley byte of the record is its
    // number at the controller.
    const EquipRecord& rec = t.equip[static_cast<std::size_t>(e)];
    if (rec.PictureType != PictureKind::Silo || rec.TrolleyCtrl != f.d(5))
        return;
    // The trolley values live in the run state's word table, with its flag
    // raised when one of them changes (the tripper window clears it).
    EquipStateRecord& st = t.equipState[static_cast<std::size_t>(e)];
    auto& data = SiloState(st).TrolleyWords();
    for (int h = 0; h <= n - 8 && h < TrolleyValues; ++h) {
        if ((data[static_cast<std::size_t>(h)] & 0xFF) != f.d(8 + h))
            SiloState(st).TrolleyChanged() = -1;
        data[static_cast<std::size_t>(h)] = f.d(8 + h);
    }
    // Words 8 and 9 hold 16-bit values taken from d(15) and d(17). This must follow the byte loop,
    // which for longer answers writes single bytes into the same two words.
    for (auto [index, at] : { std::pair { 8, 15 }, std::pair { 9, 17 } }) {
        const qint16 v = f.I16(at);
        if (data[static_cast<std::size_t>(index)] != v)
            SiloState(st).TrolleyChanged() = -1;
        data[static_cast<std::size_t>(index)] = v;
    }
}

void RxCoolerMode(const FrameView& f, AnswerTargets& t)
{
    // The three data bytes are the mode in d(5) and the 16-bit equipment index in d(6) and d(7).
    if (f.N() != 3 || !f.Has(7))
        return;
    const int e = f.I16(6);
    if (e < 1 || e > MaxAnswerEquip || e >= static_cast<int>(t.equipState.size()))
        return;
    // The cooler regulator's mode goes to the run state's real value.
    const quint8 mode = f.d(5);
    CoolerState(t.equipState[static_cast<std::size_t>(e)]).RegulatorMode() = mode;
    // Any non-zero mode shows the caption for manual, and zero the one for automatic.
    t.indicators.mnuCoolerRegCaption = mode != 0 ? QStringLiteral("РУЧНОЙ") : QStringLiteral("АВТОМАТ");
}

}  // namespace

void RxStatusFrame(const QByteArray& frame, AnswerTargets& t)
{
    const FrameView f(frame);
    if (!f.Has(4))
        return;
    Images& im = t.images;
    const int n = f.Node();
    const int N = f.N();
    switch (f.Cmd()) {
    case IoCommand::InputStatus:
        if (!NodeIndexed(n) || !f.Has(12))
            return;
        for (int i = 0; i < 8; ++i)
            im.InputWords.Set(f.d(5 + i), n - 1, i);
        return;
    case IoCommand::ReadFloatBlock:
        // The last of the 16 floats ends at d(68). They fill a 4 by 4 block row by row: j = 6
        // lands in row 1, column 2.
        if (!NodeIndexed(n) || N > 64 || !f.Has(5 + 4 * 15 + 3))
            return;
        for (int j = 0; j < 16; ++j)
            im.ScaleData.Set(QVariant(f.F32(5 + 4 * j)), n - 1, j / 4, j % 4);
        return;
    case IoCommand::ReadBarcode:
        if (!NodeIndexed(n) || (N != 12 && N != 13) || !f.Has(4 + N))
            return;
        for (int i = 0; i < N; ++i)
            im.PlatformCode.Set(f.d(5 + i), n - 1, i);
        // Raised only after the whole code is in place.
        im.PlatformBusy[static_cast<std::size_t>(n - 1)] = true;
        return;
    case IoCommand::ReadLongs:
        if (!NodeIndexed(n) || N > 24 || !f.Has(5 + 4 * 5 + 3))
            return;
        for (int j = 0; j < 6; ++j)
            im.AnalogLongs.Set(f.I32(5 + 4 * j), n - 1, 0, j);
        return;
    case IoCommand::ReadFloats:
    case IoCommand::ReadLongChannels:
        if (!NodeIndexed(n) || N > 30 || !f.Has(5 + 5 * 5 + 4))
            return;
        // Each record is five bytes, a channel and a 4-byte value: for k = 2 the channel is d(15)
        // and the value starts at d(16). A channel outside 1 to 31 skips only its own record.
        // Channels 1 to 4 share their ScaleData cells with the first column written by
        // ReadFloatBlock.
        for (int k = 0; k < 6; ++k) {
            const int c = f.d(5 + 5 * k);
            if (c < 1 || c > 31)
                continue;
            const QVariant value
                = f.Cmd() == IoCommand::ReadFloats ? QVariant(f.F32(6 + 5 * k)) : QVariant(f.I32(6 + 5 * k));
            im.ScaleData.Set(value, n - 1, c - 1, 0);
        }
        return;
    case IoCommand::SensorState:
        if (N != 5 || !f.Has(9))
            return;
        t.sensorDialog.SensorStatFlags = f.d(5);
        t.sensorDialog.SensorStatPeriod = f.I32(6);
        // Set last, once the flags and the period are both stored.
        t.sensorDialog.SensorStatReady = true;
        return;
    case IoCommand::TrolleyState:
        RxTrolleyState(f, t);
        return;
    case IoCommand::CoolerMode:
        RxCoolerMode(f, t);
        return;
    default:
        return;
    }
}

void RxBlockFrame(const QByteArray& frame, AnswerTargets& t)
{
    const FrameView f(frame);
    if (!f.Has(4))
        return;
    Images& im = t.images;
    const int n = f.Node();
    const int N = f.N();
    const int cmd = f.Cmd();
    // PollAll is exempt because it takes the node from the position in the data, not from the
    // header.
    if (cmd != NetCommand::PollAll && (n < 1 || n > 31))
        return;
    switch (cmd) {
    case NetCommand::PollNode:
        if (!f.Has(12))
            return;
        for (int k = 0; k < 8; ++k)
            im.InputWords.Set(f.d(5 + k), n - 1, k);
        return;
    case NetCommand::PollGroup4:
        if (!f.Has(68))
            return;
        // Four blocks of 16 bytes for nodes n .. n + 3; nodes past the table are skipped.
        for (int b = 0; b < 4; ++b) {
            // Only the first 8 bytes of each 16-byte block are stored. For n = 10 the block b = 2
            // starts at d(37) and belongs to node 12.
            for (int k = 0; k < 8; ++k)
                im.InputWords.Set(f.d(5 + 16 * b + k), n - 1 + b, k);
        }
        return;
    case NetCommand::ReadWords: {
        if (!f.Has(22))
            return;
        // The table position comes from the two index bytes in the data, not from the answering
        // node.
        const int c = f.d(5);
        const int m = f.d(6);
        if (c < 1 || c > 64 || m < 1 || m > 64)
            return;
        for (int k = 0; k < 8; ++k)
            im.AnalogInputs.Set(f.I16(7 + 2 * k), c - 1, m - 1, k);
        return;
    }
    case NetCommand::ReadCounters:
        // The data must be a whole number of 5-byte records and agree with the frame's real
        // extent; N = 10 needs Upper() to be 14.
        if (N == 0 || N % 5 != 0 || f.Upper() != N + 4)
            return;
        for (int r = 0; r < N / 5; ++r) {
            const quint8 addr = f.d(5 + 5 * r);
            const qint32 value = f.I32(6 + 5 * r);
            // The address byte holds the card in its high half and the channel in its low half, so
            // 0x23 is card 2, channel 3.
            StoreRecord(im.ScaleStatus, static_cast<quint8>(n), addr >> 4, addr & 0x0F, [value](ScaleStatusRecord& s) {
                s.Zero = 0;
                s.Value = value;
            });
        }
        return;
    case NetCommand::ReadPulses:
        if (N == 0 || N % 4 != 0 || f.Upper() != N + 4)
            return;
        // Records are four bytes here: the address, the value and two bytes that are not read.
        for (int r = 0; r < N / 4; ++r) {
            const quint8 addr = f.d(5 + 4 * r);
            const quint8 value = f.d(6 + 4 * r);
            StoreRecord(im.BlockStatus2, static_cast<quint8>(n), addr >> 4, addr & 0x0F, [value](BlockStatusRecord& s) {
                s.Value = value;
                s.Zero = {};
            });
        }
        return;
    case NetCommand::PollAll:
        if (!f.Has(252))
            return;
        // Row k belongs to node k + 1: for k = 2 the bytes d(21) to d(28) fill node 3.
        for (int k = 0; k < 30; ++k) {
            for (int i = 0; i < 8; ++i)
                im.InputWords.Set(f.d(5 + 8 * k + i), k, i);
        }
        return;
    default:
        return;
    }
}

}  // namespace granary
