/*
 * Runs the request cycle the process devices share. SendRequest watches the link and opens a pass,
 * then each RequestLoop call sends at most one frame through ProcessRequests until the records run
 * out. ProcessAnswer finds the record by its packet number and gives the data to ApplyAnswer;
 * FinishRequest resets a record after success or failure. BuildRequest and ApplyAnswer carry the
 * part that differs between devices. The records sit in requests_, with a spare one kept at the
 * end.
 */
#include "devices/device_requests.h"

#include "alarms/alarm_bells.h"
#include "alarms/daily_log.h"
#include "alarms/failure_messages.h"
#include "devices/device_commands.h"
#include "devices/device_frames.h"
#include "devices/start_devices.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/form_helpers.h"
#include "util/long_timer.h"
#include "util/vb_color.h"

namespace granary {

namespace {

constexpr qint32 AlarmBellMs = 15000;

}  // namespace

qint32 NextPacketNumber(qint32& counter)
{
    // Runs from 1 to 65535 and then back to 1. Zero is left out because a record with PacketNo 0
    // has no frame under way.
    counter = (counter + 1) & 0xFFFF;
    if (counter == 0)
        counter = 1;
    return counter;
}

quint8 NextCommandNumber(quint8& number)
{
    // Numbers run from 1 to 250: 249 gives 250, and 250 gives 1.
    if (number == 0 || number >= 250)
        number = 1;
    else
        ++number;
    return number;
}

RequestCycleDevice::RequestCycleDevice(frmStartDevices& host, PlantContext& plant, int index)
    : host_(host)
    , plant_(plant)
    , eqIndex_(index)
{
    // The spare record at the end is never due.
    requests_.emplace_back();
}

bool RequestCycleDevice::isRepair() const
{
    if (!IsEquipIndex(plant_.tables, eqIndex_))
        return false;
    return plant_.tables.Equip[static_cast<size_t>(eqIndex_)].RepairMark < 0;
}

void RequestCycleDevice::MarkRepair(bool state)
{
    constexpr quint32 RepairBit = 0x80000000u;
    EquipRecord& eq = plant_.tables.Equip[static_cast<size_t>(eqIndex_)];
    // The repair mark is the sign bit, which isRepair reads as a negative value. Working on the
    // unsigned value keeps the other 31 bits: 5 becomes 0x80000005 and later 5 again. The index is
    // not checked here, so the caller must have a valid item.
    const quint32 mark = static_cast<quint32>(eq.RepairMark);
    eq.RepairMark = static_cast<qint32>(state ? (mark | RepairBit) : (mark & ~RepairBit));
    plant_.tables.EquipState[static_cast<size_t>(eqIndex_)].InRepair = state ? 1 : 0;
}

int RequestCycleDevice::DeviceAddress() const
{
    if (!IsEquipIndex(plant_.tables, eqIndex_))
        return 0;
    return plant_.tables.Equip[static_cast<size_t>(eqIndex_)].Chan[0].Controller;
}

int RequestCycleDevice::DeviceChannel() const
{
    if (!IsEquipIndex(plant_.tables, eqIndex_))
        return 0;
    return plant_.tables.Equip[static_cast<size_t>(eqIndex_)].Chan[0].Channel;
}

bool RequestCycleDevice::Addressable() const
{
    // The address travels as one byte of the frame header.
    const int address = DeviceAddress();
    return address >= 1 && address <= 255;
}

int RequestCycleDevice::AddRecord(DeviceRequest record)
{
    // Fills the spare record and adds a new one behind it, so the first call returns 0 and leaves
    // two records. References to records taken earlier may dangle afterwards.
    const int index = static_cast<int>(requests_.size()) - 1;
    requests_[static_cast<size_t>(index)] = std::move(record);
    requests_.emplace_back();
    return index;
}

bool RequestCycleDevice::WorkMode() const
{
    return IsWorkMode(host_.WorkMode());
}

bool RequestCycleDevice::Connected()
{
    return IsDevicesSocketConnected(host_);
}

void RequestCycleDevice::ReportAlarm(const QString& text, bool bellFirst)
{
    // The flag only moves the bell before or after the messages; it is started once in both cases.
    if (bellFirst)
        StartAlarmBell(plant_, AlarmBellMs, 0);
    ShowFailureMsg(plant_, text);
    AddJournalMsg(plant_, text);
    if (!bellFirst)
        StartAlarmBell(plant_, AlarmBellMs, 0);
    WriteLogLine(plant_, text, 1);
}

bool RequestCycleDevice::SendRequest(bool isConnected, qint32& packetNo)
{
    return SendRequest(isConnected, packetNo, -1);
}

bool RequestCycleDevice::SendRequest(bool isConnected, qint32& packetNo, int reqidx)
{
    if (!Addressable())
        return false;
    if (isRepair()) {
        // Pending is not touched by ClearRequest, so a value waiting to be sent outlasts the
        // repair.
        for (int i = 0; i < static_cast<int>(requests_.size()); ++i)
            ClearRequest(i);
        return false;
    }
    // A valid index sends that one record now; otherwise the call only opens a pass.
    const bool explicitRequest = ValidIndex(reqidx);
    if (explicitRequest)
        requests_[static_cast<size_t>(reqidx)].Forced = true;

    const DeviceSettings& s = host_.Settings;
    // With DevicesTries 3, three calls without an answer are counted and the fourth notes the
    // time. The link counts as lost once a later call finds more than MaxNoConnectTime elapsed; a
    // negative limit turns this off.
    if (answerSeen_) {
        answerSeen_ = false;
        missedCount_ = 0;
        firstMissTick_ = 0;
        noLink_ = false;
        noLinkReported_ = false;
    } else if (missedCount_ < s.DevicesTries) {
        ++missedCount_;
    } else {
        if (!explicitRequest)
            SetFrameColor(frameNormalColor_);
        if (s.MaxNoConnectTime >= 0) {
            if (firstMissTick_ == 0) {
                firstMissTick_ = TickCount32(plant_.clock);
            } else if (TicksSince(plant_.clock, firstMissTick_) > s.MaxNoConnectTime) {
                noLink_ = true;
                if (FrameColor() != VbRed)
                    SetFrameColor(VbRed);
                lastError_ = NoLinkCode();
                lastMsg_ = msgPrefix_ + QStringLiteral("Нет связи.");
            }
        }
    }
    // Reported once for each loss; an answer clears the flag and arms the alarm again.
    if (noLink_ && !noLinkReported_) {
        noLinkReported_ = true;
        alarmActive_ = true;
        ReportAlarm(lastMsg_);
    }

    if (!explicitRequest) {
        requestLoopOn_ = true;
        loopIndex_ = 0;
        return true;
    }
    return ProcessRequests(isConnected, packetNo, reqidx);
}

bool RequestCycleDevice::RequestLoop(bool isConnected, qint32& packetNo)
{
    const int last = static_cast<int>(requests_.size()) - 1;
    // Records that are not due are passed over within the same call. If only 1 and 2 are due, the
    // first call sends 1, the second sends 2, and the third returns false and ends the pass.
    for (int i = loopIndex_; i <= last; ++i) {
        if (ProcessRequests(isConnected, packetNo, i)) {
            loopIndex_ = i + 1;
            return true;
        }
    }
    loopIndex_ = last + 1;
    requestLoopOn_ = false;
    return false;
}

bool RequestCycleDevice::ProcessRequests(bool isConnected, qint32& packetNo, int i)
{
    if (!WorkMode()) {
        // Outside work mode nothing is sent, so the silence must not count as missed answers.
        answerSeen_ = true;
        return false;
    }
    DeviceRequest& r = requests_[static_cast<size_t>(i)];
    if (!r.Cyclic && !r.Once && !r.Pending)
        return false;
    if (r.Suppressed)
        return false;
    const DeviceSettings& s = host_.Settings;
    // A forced repeat is dropped while the last frame may still be answered; with a period of -1
    // that holds until FinishRequest clears SentAt.
    if (r.Forced && r.SentAt != 0) {
        if (s.MinAnswerWaitingPeriod == -1 || TimeSinceMs(r.SentAt, GetTimeMs(host_)) <= s.MinAnswerWaitingPeriod) {
            r.Forced = false;
            return false;
        }
    }
    if (r.Tries < r.MaxTries && !r.ValueInvalid) {
        if (!isConnected) {
            // A pass without a connection uses up a try too, so a request also fails in the end
            // when the link stays down.
            ++r.Tries;
            return false;
        }
        const DeviceFrameRequest frame = BuildRequest(i);
        if (!frame.known) {
            ShowMessageModeless(plant_.dialogs, ClassName() + QStringLiteral(", ProcessRequests: Случай не обрабатывается!"),
                QStringLiteral("#Внутреннее предупреждение#"));
            return false;
        }
        // Looked up again in case BuildRequest added records and the vector moved.
        DeviceRequest& sent = requests_[static_cast<size_t>(i)];
        // Each try gets its own number, so a late answer to an earlier try no longer matches.
        sent.PacketNo = NextPacketNumber(packetNo);
        if (!frame.send)
            return false;
        sent.SentAt = GetTimeMs(host_);
        if (host_.ExchangeUnanswered)
            SetExchangeIndicator(host_, true, false);
        else
            host_.ExchangeUnanswered = true;
        SendToDevicesSocket(host_,
            BuildDeviceFrame(sent.PacketNo, 0, static_cast<quint8>(DeviceAddress()), frame.command,
                static_cast<quint8>(hardwareTimeout_), !frame.payload.isEmpty(), frame.payload));
        ++sent.Tries;
        return true;
    }
    // Reached when the tries are used up or the value is invalid: with MaxTries 3, the pass after
    // the third try ends here.
    FailureCleanup(i);
    FinishRequest(i, true);
    return false;
}

bool RequestCycleDevice::ProcessAnswer(qint32 numPacket, qint32 error, const QByteArray& data)
{
    if (isRepair() || !Addressable() || numPacket == 0)
        return false;
    for (int i = 0; i < static_cast<int>(requests_.size()); ++i) {
        // An answer with an error matches no record, which leaves the request to its remaining
        // tries.
        if (requests_[static_cast<size_t>(i)].PacketNo != numPacket || error != 0)
            continue;
        if (ApplyAnswer(i, data))
            return true;
    }
    return false;
}

void RequestCycleDevice::FinishRequest(int i, bool failed)
{
    if (!ValidIndex(i))
        return;
    if (!failed) {
        SetExchangeIndicator(host_, true, true);
        host_.ExchangeUnanswered = false;
    }
    DeviceRequest& r = requests_[static_cast<size_t>(i)];
    r.SentAt = 0;
    // With the number back at 0, a second answer to the same frame finds no record.
    r.PacketNo = 0;
    r.Tries = 0;
    r.Once = false;
    // A failed request keeps Pending and, with Tries at 0, is tried again in a later pass. An
    // invalid value is given up below instead.
    if (!failed)
        r.Pending = false;
    if (r.ValueInvalid) {
        r.Pending = false;
        r.ValueInvalid = false;
    }
    if (!r.Pending)
        r.PublishShift = false;
    if (!r.Cyclic)
        r.ProgramRequest = false;
    // The outcome shows on the control the request was bound to; a one-off
    // request lets go of its control only afterwards, or a refused command
    // would never show its failure.
    ShowOutcome(i, failed);
    DeviceRequest& done = requests_[static_cast<size_t>(i)];
    if (done.Visible && !done.Cyclic)
        done.Visible = false;
}

void RequestCycleDevice::ClearRequest(int i)
{
    if (!ValidIndex(i))
        return;
    DeviceRequest& r = requests_[static_cast<size_t>(i)];
    r.Tries = 0;
    r.Once = false;
    r.PacketNo = 0;
    r.ValueInvalid = false;
}

void RequestCycleDevice::HideRequest(int i)
{
    if (!ValidIndex(i))
        return;
    DeviceRequest& r = requests_[static_cast<size_t>(i)];
    r.Visible = false;
    // Permanent and program requests go on without a control showing them; others stop and lose a
    // value still waiting.
    if (!r.Permanent && !r.ProgramRequest) {
        r.Cyclic = false;
        r.Tries = 0;
        r.Once = false;
        r.Pending = false;
        r.PacketNo = 0;
        r.ValueInvalid = false;
    }
}

}  // namespace granary
