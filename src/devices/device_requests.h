#pragma once
// The request machinery both process-device kinds share: a table of request
// records per device, a pass that sends the due ones one at a time, packet
// numbers shared by all devices, answers matched by packet number, tries,
// and the supervision of the device's link ("Нет связи."). What each request
// carries and what its answer changes belongs to the device kind.
#include "devices/device_collection.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace granary {

class frmStartDevices;
struct PlantContext;

// One kind of exchange of a device.
struct DeviceRequest
{
    QString Name;  // "label<n>" behind a value label, "notvisual<n>" in the background
    qint16 MaxTries = 0;
    qint32 Color = 0;  // back colour a successful answer restores on the bound control
    qint32 PacketNo = 0;  // the send awaiting its answer; 0 = none
    quint8 CmdCode = 0;
    quint8 CmdNumber = 0;
    bool Cyclic = false;  // due in every pass
    qint16 Tries = 0;  // sends since the last completion
    bool Once = false;  // due once
    bool Pending = false;  // due until answered
    bool Permanent = false;  // kept when the control window closes
    bool Visible = false;  // bound to a shown control
    bool ProgramRequest = false;  // raised by the program, not by the window
    bool ValueInvalid = false;  // not sent; fails when its turn comes
    bool Forced = false;  // asked for by an explicit SendRequest
    qint32 SentAt = 0;  // device time of the last send; 0 = none
    // The humidifier's own two: the grain amount is asked for the shift
    // totals, and a row that is not polled at all while its value means nothing.
    bool PublishShift = false;
    bool Suppressed = false;
};

// Packet numbers run 1..65535 and never 0, so a record that was never sent
// (PacketNo 0) matches no answer.
qint32 NextPacketNumber(qint32& counter);
// Command numbers run 1..250.
quint8 NextCommandNumber(quint8& number);

// What the request kind of slot `i` sends.
struct DeviceFrameRequest
{
    bool known = false;  // false: the slot is none of the kind's requests
    quint16 command = 0;
    QByteArray payload;
    // false: the slot has nothing to ask in the device's present mode; its
    // packet number is drawn, nothing goes out and no try is counted.
    bool send = true;
};

class RequestCycleDevice : public ProcessDevice
{
public:
    RequestCycleDevice(frmStartDevices& host, PlantContext& plant, int index);

    bool SendRequest(bool isConnected, qint32& packetNo) override;
    bool RequestLoop(bool isConnected, qint32& packetNo) override;
    bool ProcessAnswer(qint32 numPacket, qint32 error, const QByteArray& data) override;
    bool isRequestLoopOn() const override { return requestLoopOn_; }

    // Sends request `reqidx` at once when it is due.
    bool SendRequest(bool isConnected, qint32& packetNo, int reqidx);

    int EquipIndex() const { return eqIndex_; }
    bool isRepair() const;
    // The repair state of the device's own item (mark and run state); the
    // caller makes sure it is an item of the plan.
    void MarkRepair(bool state);
    // The controller (device address) and channel of channel row 0.
    int DeviceAddress() const;
    int DeviceChannel() const;

    const std::vector<DeviceRequest>& Requests() const { return requests_; }
    quint8 LastError() const { return lastError_; }
    const QString& LastMsg() const { return lastMsg_; }
    bool AlarmActive() const { return alarmActive_; }
    bool NoLink() const { return noLink_; }

protected:
    // Whether the device takes part in the exchange at all (its address).
    virtual bool Addressable() const;
    // The kind's frame for slot `i`, built when it goes out.
    virtual DeviceFrameRequest BuildRequest(int i) = 0;
    // A request that ran out of tries: clear what it kept fresh.
    virtual void FailureCleanup(int i) = 0;
    // Applies an answer to slot `i`; false when the answer does not fit the
    // kind (it is then ignored and the request stays outstanding). The kind
    // completes the request itself.
    virtual bool ApplyAnswer(int i, const QByteArray& data) = 0;
    // Shows the outcome of slot `i` on its control after a completion.
    virtual void ShowOutcome(int i, bool failed) = 0;
    // The frame colour of the panel.
    virtual void SetFrameColor(qint32 color) = 0;
    virtual qint32 FrameColor() const = 0;
    virtual quint8 NoLinkCode() const = 0;
    virtual QString ClassName() const = 0;

    // Adds a record before the spare and returns its index.
    int AddRecord(DeviceRequest record);
    void FinishRequest(int i, bool failed);
    void ClearRequest(int i);
    void HideRequest(int i);
    // The alarm's four reports: failure line, journal, bell, daily log.
    void ReportAlarm(const QString& text, bool bellFirst = false);
    bool WorkMode() const;
    bool Connected();

    frmStartDevices& host_;
    PlantContext& plant_;
    const int eqIndex_;
    std::vector<DeviceRequest> requests_;
    int loopIndex_ = 0;
    bool requestLoopOn_ = false;
    qint16 missedCount_ = 0;
    qint32 firstMissTick_ = 0;
    bool noLink_ = false;
    bool noLinkReported_ = false;
    bool answerSeen_ = false;
    quint8 lastError_ = 0;
    QString msgPrefix_;
    QString lastMsg_;
    bool alarmActive_ = false;
    qint32 frameNormalColor_ = 0;
    qint32 hardwareTimeout_ = 70;

private:
    bool ProcessRequests(bool isConnected, qint32& packetNo, int i);
    bool ValidIndex(int i) const { return i >= 0 && i < static_cast<int>(requests_.size()); }
};

}  // namespace granary
