/*
 * Interprets controller answers and writes them into the station's tables, network indicators and
 * dialog states. A FrameView gives indexed access to the frame, and the handlers test the length
 * before reading, leaving their targets untouched when a frame is too short. Status frames pass
 * through RxGroupFrame and then RxGroupLevels, which reads the node states stored by the first.
 * Sensor and regulator answers are matched against the node recorded in the dialog state, so an
 * answer from another node changes nothing. RxFilterFrame needs no pending request: it files
 * channel and inverter values by controller number.
 */
#include "link/network_answers.h"

#include "link/controller_frame.h"
#include "util/vb.h"

namespace granary {

namespace {

// A node stays in the caption for three missed status answers and drops out at the fourth.
constexpr int MissesShown = 4;

qint16 CountMiss(qint16 misses)
{
    return static_cast<qint16>(qMin<int>(misses + 1, MissCountCap));
}

void ShowTimeBox(TextBoxState& box, qint32 value)
{
    box.Text = QString::number(value);
    box.Enabled = true;
    box.BackColor = VbWhite;
}

// The regulator dialog shows a single as the station prints numbers: seven
// significant digits, decimal comma.
QString SingleText(float value)
{
    // Rounding to seven digits first removes the noise of widening a float: 0.1f is 0.10000000149
    // as a double and becomes 0.1 again here.
    return FormatNumber(QString::number(static_cast<double>(value), 'g', 7).toDouble());
}

}  // namespace

void RxGroupFrame(const QByteArray& frame, AnswerTargets& t)
{
    const FrameView f(frame);
    if (!f.Has(36) || f.Cmd() != 0)
        return;
    NetworkStatus& net = t.network;
    for (int i = 0; i < NetworkNodes; ++i)
        net.NodeStatus[static_cast<std::size_t>(i)] = f.d(5 + i);
    // RxGroupLevels paints the group label green while this is 128.
    net.NetSummary = 128;
    QString caption = QStringLiteral("Гр ");
    const int count = qBound(0, int(t.controllerCount), NetworkNodes);
    for (int k = 0; k < count; ++k) {
        qint16& misses = net.CaptionMisses[static_cast<std::size_t>(k)];
        if (net.NodeStatus[static_cast<std::size_t>(k)] == NodeAnswers) {
            misses = 0;
        } else {
            misses = CountMiss(misses);
            if (misses >= MissesShown)
                continue;
        }
        caption += QString::number(k + 1) + QLatin1Char(' ');
    }
    t.indicators.lblNetStatusCaption = caption;
}

void RxGroupLevels(const QByteArray& frame, AnswerTargets& t)
{
    const FrameView f(frame);
    if (!f.Has(4) || f.Cmd() != 0)
        return;
    NetworkStatus& net = t.network;
    NetLabelState& group = t.indicators.labNetStat[0];
    group.BackColor = VbGreen;
    group.Caption = QStringLiteral("Гр");
    group.Visible = true;
    for (int k = 1; k <= static_cast<int>(t.controllerList.size()); ++k) {
        const int e = t.controllerList[static_cast<std::size_t>(k - 1)];
        // An entry below 1 ends the list, while one above NetworkNodes is passed over and the next
        // is still handled.
        if (e < 1)
            break;
        if (e > NetworkNodes)
            continue;
        // Misses are indexed by controller number e, labels by list position k. The count is
        // separate from CaptionMisses, because both functions run on the same status frame and a
        // shared one would rise twice.
        qint16& misses = net.ColourMisses[static_cast<std::size_t>(e - 1)];
        NetLabelState& label = t.indicators.labNetStat[static_cast<std::size_t>(k)];
        if (net.NodeStatus[static_cast<std::size_t>(e - 1)] == NodeAnswers) {
            misses = 0;
            label.BackColor = VbGreen;
        } else {
            misses = CountMiss(misses);
            label.BackColor = misses > 3 ? VbRed : VbGreen;
        }
    }
    group.BackColor = net.NetSummary == 128 ? VbGreen : VbRed;
}

void RxSensorAck(const QByteArray& frame, AnswerTargets& t)
{
    const FrameView f(frame);
    if (!f.Has(6) || f.Node() == 0 || f.Cmd() != SensorCommand::CheckSensor)
        return;
    SensorDialogExchange& dlg = t.sensorDialog;
    // Only the answer to the check the dialog sent, from the controller it asked.
    if (dlg.PendingRequest != SensorRequest::Check || dlg.PendingNode != f.Node())
        return;
    const bool ok = f.d(5) == 'O' && f.d(6) == 'K';
    // An incomplete OK leaves the request pending, so a full answer can still complete it.
    if (ok && !f.Has(16))
        return;
    dlg.PendingRequest = SensorRequest::None;
    if (!ok) {
        dlg.SensorCheckFailed = true;
        return;
    }
    const qint32 chatter = f.I32(9);
    const qint32 noOperation = f.I32(13);
    if (noOperation != dlg.SensorEditNoOp || chatter != dlg.SensorEditChatter) {
        if (SensorRecord* s = t.sensors.At(dlg.SensorEditEquip, dlg.SensorEditSlot)) {
            s->NoOperationTime = noOperation;
            s->ChatterTime = chatter;
            SaveEquipSensors(t.sensors, dlg.SensorEditEquip);
        }
    }
    ShowTimeBox(dlg.txtChatter, chatter);
    ShowTimeBox(dlg.txtNooperation, noOperation);
    dlg.SensorCheckFailed = false;
}

void RxSensorWriteAck(const QByteArray& frame, AnswerTargets& t)
{
    const FrameView f(frame);
    if (!f.Has(6) || f.N() <= 1)
        return;
    // The data repeats the type and command being acknowledged, here 2 and 8, so acknowledgements
    // of other commands stop here.
    if (f.d(5) != quint8(FrameType::Sensor) || f.d(6) != SensorCommand::WriteSensorRecord)
        return;
    SensorDialogExchange& dlg = t.sensorDialog;
    const int n = f.Node();
    if (dlg.PendingRequest != SensorRequest::Write || dlg.PendingNode != n)
        return;
    // Cleared before the rest, so a repeated acknowledgement does not save or commit again.
    dlg.PendingRequest = SensorRequest::None;
    if (SensorRecord* s = t.sensors.At(dlg.SensorEditEquip, dlg.SensorEditSlot)) {
        s->NoOperationTime = dlg.SensorEditNoOp;
        s->ChatterTime = dlg.SensorEditChatter;
        SaveEquipSensors(t.sensors, dlg.SensorEditEquip);
    }
    // The operator may have picked another element meanwhile; the boxes are then left alone.
    if (t.curEquipIndex == dlg.SensorEditEquip) {
        for (TextBoxState* box : { &dlg.txtChatter, &dlg.txtNooperation }) {
            box->Enabled = true;
            box->BackColor = VbWhite;
        }
        dlg.SensorEditReload = true;
    }
    // Makes the written record permanent in the controller.
    if (t.sendFrame) {
        // No check bytes here: the link's sender appends them. For node 5 the bytes are 05 01 00
        // 02 25 00 in hex, the last being one zero data byte.
        const char commit[] = { static_cast<char>(n), 1, 0, static_cast<char>(FrameType::Sensor),
            static_cast<char>(SensorCommand::CommitSensorRecord), 0 };
        t.sendFrame(QByteArrayView(commit, sizeof commit));
    }
}

void RxFilterFrame(const QByteArray& frame, AnswerTargets& t)
{
    const FrameView f(frame);
    if (!f.Has(4))
        return;
    const int n = f.Node();
    const int N = f.N();
    // Node numbers start at 1 and the image indexes at 0, so node 0 would index -1.
    if (n < 1 || n > ImageControllers)
        return;
    Images& im = t.images;
    switch (f.Cmd()) {
    case ExtCommand::ReadChannelStates:
        // 32 pairs from d(5); the first byte of each pair holds channels 1..8 of a card.
        if (N <= 61 || !f.Has(5 + 2 * 31))
            return;
        for (int c = 0; c < 32; ++c) {
            const quint8 states = f.d(5 + 2 * c);
            // The masked bit itself is handed on, so k = 3 gives 8 rather than 1.
            for (int k = 0; k < 8; ++k)
                im.OutputImage.Set(static_cast<quint8>(states & (1U << k)), n - 1, c, k);
        }
        return;
    case ExtCommand::ReadCardWords: {
        // Byte 21 is the card number counted from 1; 0 would make m negative.
        if (N < 18 || !f.Has(22) || f.d(21) == 0)
            return;
        const int m = f.d(21) - 1;
        const bool invalid = f.d(22) != 0;
        // A non-zero byte 22 replaces the eight readings with -777, so old values do not stay in
        // the image.
        for (int k = 0; k < 8; ++k)
            im.AnalogInputs.Set(invalid ? qint16(-777) : f.I16(5 + 2 * k), n - 1, m, k);
        return;
    }
    case ExtCommand::ReadValues16:
        if (N < 32 || !f.Has(36))
            return;
        for (int g = 0; g < 16; ++g)
            im.InverterValues.Set(static_cast<float>(f.U16(5 + 2 * g)), 0, n - 1, g);
        return;
    case ExtCommand::InverterStateShort:
    case ExtCommand::InverterState: {
        // Records are five bytes, and the last one must be complete. With N = 10 they start at
        // bytes 5 and 10, and byte 9 + 5 * 1 = 14 must exist; N = 11 begins a third and needs byte
        // 19.
        if (N < 1 || !f.Has(9 + 5 * ((N - 1) / 5)))
            return;
        const bool swapped = t.site.SwapsInverterStateValues();
        for (int r = 0; 5 * r <= N - 1; ++r) {
            const int item = f.d(5 + 5 * r) & 0x7F;
            if (item > 16)
                continue;
            const float first = f.U16(6 + 5 * r);
            const float second = static_cast<float>(f.U16(8 + 5 * r)) / 10.0f;
            im.InverterValues.Set(swapped ? second : first, 1, n - 1, item);
            im.InverterValues.Set(swapped ? first : second, 0, n - 1, item);
        }
        return;
    }
    default:
        return;
    }
}

void RxParamFrame(const QByteArray& frame, AnswerTargets& t)
{
    const FrameView f(frame);
    if (!f.Has(4) || f.Node() == 0)
        return;
    const int N = f.N();
    PidDialogExchange& pid = t.pidDialog;
    // The sequence byte alone would take another regulator's answer that
    // happens to carry the same number.
    if (f.Node() != pid.PidController)
        return;
    switch (f.Cmd()) {
    case RegulatorCommand::RegSetupRead:
        if (N > 0 && f.Has(5) && f.d(5) == 9) {
            pid.TimerReqEnabled = true;
            if (pid.OnAnswer)
                pid.OnAnswer();
        }
        return;
    case RegulatorCommand::RegReadParam: {
        if (N <= 4 || !f.Has(6) || f.d(6) != pid.PidReadRegulator)
            return;
        // The value's format follows the parameter the dialog asked for; no byte of the answer is
        // consulted for it.
        const int p = pid.PidReadParam;
        QString text;
        // From byte 10 the value is two bytes, a four-byte float or a single byte. A float needs N
        // of at least 9, since 5 + 9 - 1 = 13 is its last byte. Other parameter numbers return,
        // which keeps p - 1 within 0..10 for the store below.
        switch (p) {
        case 1:
        case 4:
        case 5:
        case 6:
        case 10:
            if (N < 7 || !f.Has(11))
                return;
            text = QString::number(f.U16(10));
            break;
        case 2:
        case 3:
        case 8:
            if (N < 9 || !f.Has(13))
                return;
            text = SingleText(f.F32(10));
            break;
        case 7:
        case 9:
        case 11:
            if (!f.Has(10))
                return;
            text = QString::number(f.d(10));
            break;
        default:
            return;
        }
        pid.txtParam[static_cast<std::size_t>(p - 1)] = text;
        if (pid.OnAnswer)
            pid.OnAnswer();
        return;
    }
    default:
        return;
    }
}

}  // namespace granary
