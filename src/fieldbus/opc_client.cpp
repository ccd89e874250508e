/*
 * Drives the OPC exchanges from a periodic tick: queued output writes go first, otherwise a step
 * counter picks a block to read into the input images. Slow exchanges are split into steps in
 * steps_, which RunSteps works through, leaving the pauses between adding an item and reading it
 * to wait_. The heartbeat check uses the same queue and keeps its result in linkOk_, which the
 * link-lost callbacks read and clear. Items are fetched at position 1 of the group, so an exchange
 * has to remove its item before the next one is added. Bind comes before Load, which does nothing
 * without controllers and images.
 */
#include "fieldbus/opc_client.h"

#include "fieldbus/opc_server.h"
#include "fieldbus/plc_link_lost.h"
#include "model/controller_record.h"
#include "model/images.h"

#include <QtEndian>
#include <QLoggingCategory>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace granary {

Q_LOGGING_CATEGORY(lcOpc, "granary.fieldbus.opc")

frmOPCClientInside::frmOPCClientInside()
{
    // RunSteps returns while wait_ is active. A repeating timer would still be active inside its
    // own timeout, and the queue would never resume.
    wait_.setSingleShot(true);
    connect(&request_, &QTimer::timeout, this, &frmOPCClientInside::timRequest_Timer);
    connect(&wait_, &QTimer::timeout, this, &frmOPCClientInside::RunSteps);
}

frmOPCClientInside::~frmOPCClientInside() = default;

QString frmOPCClientInside::Prefix() const
{
    return wiring_.controllers ? wiring_.controllers->OPC_Connect_Name : QString();
}

bool frmOPCClientInside::Ready() const
{
    return wiring_.server && wiring_.server->IsConnected() && wiring_.server->HasGroup();
}

void frmOPCClientInside::Load()
{
    if (Loaded() || !wiring_.controllers || !wiring_.images)
        return;
    if (wiring_.linkLost) {
        wiring_.linkLost->opcLost = [this] { linkOk_ = false; };
        // Starts a heartbeat exchange and returns the link state known at that moment. With a
        // non-zero OPC_Time_Delay the read comes later, so its outcome shows in a later call.
        wiring_.linkLost->opcCheck = [this] {
            const ControllerTable& t = *wiring_.controllers;
            OPCReadWriteCheckConect(t.OPC_Tag_Connect_Read, t.OPC_Tag_ConectWrite);
            return linkOk_;
        };
        // Forgets the last value, so the next heartbeat only sets a new baseline and is not
        // compared with one from before the loss.
        wiring_.linkLost->opcRestored = [this] { lastHeartbeat_ = -1; };
    }
    OPCConnect();
    request_.stop();
    // At least 1 ms: a QTimer with interval 0 would fire on each pass of the event loop.
    request_.setInterval(std::max<int>(1, wiring_.controllers->OPC_CallPeriod));
    // Steps -10 to -1 read nothing, so ten ticks pass before step 0 starts the first read. A
    // queued write ends this pause early, because it sets the step to 1.
    step_ = FirstStep;
    SetLoaded(true);
    request_.start();
}

void frmOPCClientInside::Unload()
{
    request_.stop();
    wait_.stop();
    // Steps left here would keep Busy() true with wait_ stopped, and the ticks after the next Load
    // would return at once.
    steps_.clear();
    if (wiring_.workMode && wiring_.workMode())
        OPCDisconnect();
    SetLoaded(false);
}

void frmOPCClientInside::OPCConnect()
{
    lastHeartbeat_ = -1;
    OpcServer* s = wiring_.server;
    if (!s || !wiring_.controllers)
        return;
    if (s->HasGroup())
        s->SetSubscribed(false);
    if (!s->Connect(wiring_.controllers->OPC_Name, QString())) {
        qCWarning(lcOpc).noquote() << "OPC server" << wiring_.controllers->OPC_Name << "not connected";
        return;
    }
    // Set before AddGroup, because in OPC the default rate applies to groups created afterwards.
    s->SetDefaultGroupUpdateRate(DefaultGroupUpdateRate);
    s->RemoveAllGroups();
    s->AddGroup(GroupName);
}

void frmOPCClientInside::OPCDisconnect()
{
    OpcServer* s = wiring_.server;
    if (!s || !s->IsConnected())
        return;
    if (s->HasGroup())
        s->SetSubscribed(false);
    s->RemoveAllGroups();
    s->Disconnect();
}

void frmOPCClientInside::Then(int waitMs, std::function<void()> run)
{
    steps_.push_back({ waitMs, std::move(run) });
}

void frmOPCClientInside::RunSteps()
{
    // The steps of one exchange run in order; a wait puts the rest on the timer.
    if (wait_.isActive())
        return;
    while (!steps_.empty()) {
        Step& next = steps_.front();
        // The wait is cleared once its timer is started, so when wait_ fires and calls RunSteps
        // again the same step runs instead of waiting a second time.
        if (next.waitMs > 0) {
            wait_.start(next.waitMs);
            next.waitMs = 0;
            return;
        }
        // The step leaves the queue before it runs, because it may itself put a step at the front,
        // as the heartbeat echo does.
        const std::function<void()> run = std::move(next.run);
        steps_.pop_front();
        run();
        // A step can reach RunSteps again through the link-lost callbacks and start a wait there.
        // That wait has already zeroed waitMs of the front step, so going on here would run it too
        // early.
        if (wait_.isActive())
            return;
    }
}

void frmOPCClientInside::timRequest_Timer()
{
    if (!Loaded() || !wiring_.workMode || !wiring_.workMode() || Busy())
        return;
    ControllerTable& t = *wiring_.controllers;
    // The heartbeat once the count reaches the period, whatever the timer's interval.
    if (heartbeatMs_ >= HeartbeatPeriodMs) {
        heartbeatMs_ = 0;
        OPCReadWriteCheckConect(t.OPC_Tag_Connect_Read, t.OPC_Tag_ConectWrite);
    } else {
        // Counts tick intervals, not clock time, and ticks skipped as busy add nothing. With a 500
        // ms interval six ticks bring the count to 3000 and the seventh runs the check.
        heartbeatMs_ += request_.interval();
    }
    // A bit write waits in its queue while the first scan cycle runs; it goes
    // out once that cycle has finished.
    const bool firstCycle = wiring_.firstScanCycle && wiring_.firstScanCycle();
    if (!t.OpcBitWrites.isEmpty() && !firstCycle) {
        // An entry is "byte,bit,value": "3,5,1" writes 1 to bit 5 of byte 3. A shorter entry is
        // taken from the queue and dropped.
        const QStringList v = t.OpcBitWrites.takeFirst().split(QLatin1Char(','));
        if (v.size() >= 3)
            OPCWrite(v[0].toInt(), v[1].toInt(), v[2].toInt());
        // Skips step 0, so the next read is the one at step 6. While writes keep coming the step
        // stays at 1 and no block is read.
        step_ = 1;
    } else if (!t.OpcMarkerWrites.isEmpty()) {
        const QStringList v = t.OpcMarkerWrites.takeFirst().split(QLatin1Char(','));
        if (v.size() >= 2)
            OPCWriteM(v[0].toInt(), v[1].toInt());
        step_ = 1;
    } else {
        switch (step_) {
        case 0:
            ReadDigital(t.OpcItemNames[2], t.DoByteCount, ReadDo);
            break;
        case 6: {
            // Step 6 alternates between two blocks. toggle_ starts false, so the analog inputs
            // come first and the discrete inputs on the next round.
            const bool was = toggle_;
            toggle_ = !toggle_;
            if (was)
                ReadDigital(t.OpcItemNames[0], t.DiByteCount, ReadDi);
            else
                ReadAnalog(t.OpcItemNames[3], t.AiCount);
            break;
        }
        case 12:
            ReadDigital(t.OpcItemNames[0], t.DiByteCount, ReadDi);
            break;
        default:
            break;
        }
        // A full round is 16 ticks, steps 0 to 15. Steps without a case only pass time between
        // reads.
        step_ = step_ >= LastStep ? 0 : step_ + 1;
    }
    RunSteps();
}

// Only queues the two steps; the caller has to run RunSteps. Both steps check Ready() again, since
// the connection may go during the wait.
void frmOPCClientInside::ReadItem(const QString& name, int extraWaitMs, std::function<void(const QVariant&)> store)
{
    // Add, wait for the server's cache, read, store, remove.
    auto handle = std::make_shared<int>(0);
    Then(0, [this, name] {
        if (Ready()) {
            wiring_.server->AddItem(name, 1);
            wiring_.server->SetUpdateRate(wiring_.controllers->GroupUpdateRate);
        }
    });
    Then(std::max(0, wiring_.controllers->OPC_Time_Delay) + extraWaitMs, [this, handle, store] {
        if (!Ready())
            return;
        *handle = wiring_.server->Item(1);
        if (*handle != 0)
            store(wiring_.server->Read(*handle));
        wiring_.server->Remove(*handle);
    });
}

void frmOPCClientInside::ReadDigital(const QString& block, int count, ReadKind kind)
{
    if (!Ready() || count <= 0 || block.isEmpty())
        return;
    // Remembered so that StoreDigital and StoreAnalog can drop a value whose block is no longer
    // the one being read.
    readKind_ = kind;
    if (wiring_.controllers->OPC_Tag_Array) {
        ReadItem(block, 0, [this, kind, count](const QVariant& v) {
            const QVariantList list = v.toList();
            for (int i = 0; i < count && i < list.size(); ++i)
                StoreDigital(kind, i, list[i]);
        });
        return;
    }
    // Without array tags each byte is an item of its own, "block.0", "block.1" and so on, with its
    // own wait. Four bytes at a delay of 100 ms take at least 400 ms, during which ticks do
    // nothing.
    for (int i = 0; i < count; ++i)
        ReadItem(block + QLatin1Char('.') + QString::number(i), 0,
            [this, kind, i](const QVariant& v) { StoreDigital(kind, i, v); });
}

void frmOPCClientInside::ReadAnalog(const QString& block, int count)
{
    if (!Ready() || count <= 0 || block.isEmpty())
        return;
    readKind_ = ReadAi;
    if (wiring_.controllers->OPC_Tag_Array) {
        ReadItem(block, 0, [this, count](const QVariant& v) {
            const QVariantList list = v.toList();
            for (int i = 0; i < count && i < list.size(); ++i)
                StoreAnalog(i, list[i]);
        });
        return;
    }
    const int extra = Prefix().contains(QLatin1Char('!')) ? AnalogNamedDelayMs : 0;
    for (int i = 0; i < count; ++i)
        ReadItem(block + QLatin1Char('.') + QString::number(i), extra, [this, i](const QVariant& v) { StoreAnalog(i, v); });
}

void frmOPCClientInside::StoreDigital(ReadKind kind, int i, const QVariant& value)
{
    if (readKind_ != kind || i < 0 || i >= OpcDigitalMapSize)
        return;
    bool ok = false;
    const int v = value.toInt(&ok);
    // A value that is no byte is not stored.
    if (!ok || v < 0 || v > 255)
        return;
    lastBytes_[size_t(i)] = quint8(v);
    const ControllerTable& t = *wiring_.controllers;
    const IoMapRecord& m = kind == ReadDo ? t.OpcDoMap[size_t(i)] : t.OpcDiMap[size_t(i)];
    if (m.Index > 3)
        return;
    // The card's word is put together from its bytes in block order.
    qint32 word = wiring_.images->InputWords.At(m.Controller, m.Slot);
    std::array<quint8, 4> b { quint8(word), quint8(word >> 8), quint8(word >> 16), quint8(word >> 24) };
    // Byte 0 starts a new word and clears the old one, so it has to arrive before bytes 1 to 3 of
    // the same card. 0x34 at index 0, then 0x12 at index 1, gives 0x1234.
    if (m.Index == 0)
        b = {};
    b[m.Index] = quint8(v);
    wiring_.images->InputWords.Set(qFromLittleEndian<qint32>(b.data()), m.Controller, m.Slot);
}

void frmOPCClientInside::StoreAnalog(int i, const QVariant& value)
{
    if (readKind_ != ReadAi || i < 0 || i >= OpcAnalogMapSize)
        return;
    bool ok = false;
    const qint64 v = value.toLongLong(&ok);
    if (!ok)
        return;
    // Keeps the low 16 bits and reads them as signed: 65535 becomes -1 and 40000 becomes -25536.
    const qint16 word = qint16(quint16(v & 0xFFFF));
    lastWords_[size_t(i)] = word;
    const IoMapRecord& m = wiring_.controllers->OpcAiMap[size_t(i)];
    wiring_.images->AnalogInputs.Set(word, m.Controller, m.Slot, m.Index);
}

void frmOPCClientInside::OPCReadWriteCheckConect(const QString& readTag, const QString& echoTag)
{
    if (!Ready())
        return;
    const QString name = Prefix() + readTag;
    Then(0, [this, name] {
        if (Ready()) {
            wiring_.server->AddItem(name, 1);
            wiring_.server->SetUpdateRate(wiring_.controllers->GroupUpdateRate);
        }
    });
    Then(std::max(0, wiring_.controllers->OPC_Time_Delay), [this, echoTag] {
        if (!Ready())
            return;
        const int handle = wiring_.server->Item(1);
        const QVariant value = handle != 0 ? wiring_.server->Read(handle) : QVariant();
        HeartbeatValue(echoTag, value);
    });
    // The link-lost window calls this outside a tick, so the steps are started here.
    RunSteps();
}

void frmOPCClientInside::HeartbeatValue(const QString& echoTag, const QVariant& value)
{
    OpcServer& s = *wiring_.server;
    bool ok = false;
    const int v = value.toInt(&ok);
    if (!ok || (v != 0 && v != 1)) {
        // Anything but 0 and 1 is no heartbeat: the item goes, nothing else.
        s.Remove(s.Item(1));
        return;
    }
    // An unchanged value adds a fixed 3000 ms. The first value after -1 is only remembered: it
    // neither confirms the link nor is echoed.
    if (v == lastHeartbeat_) {
        noChangeMs_ += HeartbeatPeriodMs;
    } else if (lastHeartbeat_ == -1) {
        lastHeartbeat_ = v;
    } else {
        noChangeMs_ = 0;
        linkOk_ = true;
        lastHeartbeat_ = v;
        s.Remove(s.Item(1));
        const QString echo = Prefix() + echoTag;
        s.AddItem(echo, 1);
        s.SetUpdateRate(wiring_.controllers->GroupUpdateRate);
        // The queue may already hold a block read from the same tick. At the front, the echo
        // finishes and frees position 1 before that read adds its item.
        const qint16 written = qint16(v);
        // The echo goes after the server's wait, then the item is removed.
        steps_.push_front({ std::max(0, wiring_.controllers->OPC_Time_Delay), [this, written] {
                               if (!Ready())
                                   return;
                               const int handle = wiring_.server->Item(1);
                               if (handle != 0)
                                   wiring_.server->Write(handle, QVariant::fromValue(written));
                               wiring_.server->Remove(handle);
                               CheckNoChange();
                           } });
        return;
    }
    s.Remove(s.Item(1));
    CheckNoChange();
}

void frmOPCClientInside::CheckNoChange()
{
    // The limit itself still passes: with Time_Connect_PLC at 9000, three unchanged checks reach
    // 9000 and the fourth, at 12000, reports the loss.
    if (noChangeMs_ <= wiring_.controllers->Time_Connect_PLC)
        return;
    noChangeMs_ = 0;
    linkOk_ = false;
    qCWarning(lcOpc) << "the PLC's heartbeat tag did not change; link lost";
    if (wiring_.linkLost)
        wiring_.linkLost->ReportOpcLost();
}

QString frmOPCClientInside::BitItem(int byte, int bit) const
{
    const QString p = Prefix();
    // A prefix with "!" selects the named array form: byte 3, bit 5 is "DO1[3].5" there and
    // "QX3.5" otherwise, each after the prefix.
    if (p.contains(QLatin1Char('!')))
        return p + QStringLiteral("DO1[%1].%2").arg(byte).arg(bit);
    return p + QStringLiteral("QX%1.%2").arg(byte).arg(bit);
}

QString frmOPCClientInside::MarkerItem(int byte) const
{
    return Prefix() + QStringLiteral("MB") + QString::number(byte);
}

void frmOPCClientInside::FreshGroup()
{
    OpcServer& s = *wiring_.server;
    if (s.Count() == 0)
        return;
    // OPCWrite and OPCWriteM take their handle from position 1, so a leftover item there would
    // receive the value instead. Removing the groups also removes the group itself, hence the new
    // one.
    s.RemoveAllGroups();
    s.AddGroup(GroupName);
}

void frmOPCClientInside::OPCWrite(int byte, int bit, int value)
{
    if (!Ready() || (wiring_.firstScanCycle && wiring_.firstScanCycle()) || value < 0 || value > 255)
        return;
    FreshGroup();
    OpcServer& s = *wiring_.server;
    if (!s.AddItem(BitItem(byte, bit), 1))
        return;
    const int handle = s.Item(1);
    s.Write(handle, QVariant::fromValue(quint8(value)));
    s.Remove(handle);
}

void frmOPCClientInside::OPCWriteM(int byte, int value)
{
    if (!Ready())
        return;
    FreshGroup();
    OpcServer& s = *wiring_.server;
    if (!s.AddItem(MarkerItem(byte), 1))
        return;
    const int handle = s.Item(1);
    // Marker values go out as decimal text, while output bits go as an unsigned byte.
    s.Write(handle, QString::number(value));
    s.Remove(handle);
}

void frmOPCClientInside::OPCWriteValue(const QString& tag, qint16 value)
{
    if (!Ready())
        return;
    OpcServer& s = *wiring_.server;
    if (!s.AddItem(Prefix() + tag, 1))
        return;
    const int handle = s.Item(1);
    s.Write(handle, QVariant::fromValue(value));
    s.Remove(handle);
}

}  // namespace granary
