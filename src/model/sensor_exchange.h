#pragma once
// What the sensor dialog and the controller answers hand each other: the
// sensor whose times the dialog reads from or writes to a controller, the
// request it is waiting for, and what its two time boxes show.
#include <QString>
#include <QtGlobal>

namespace granary {

struct TextBoxState
{
    QString Text;
    bool Enabled = false;
    qint32 BackColor = 0;
};

enum class SensorRequest { None, Check, Write };

struct SensorDialogExchange
{
    qint16 SensorEditEquip = 0;
    qint16 SensorEditSlot = 0;  // 0..11
    qint32 SensorEditChatter = 0;
    qint32 SensorEditNoOp = 0;
    bool SensorEditReload = false;
    bool SensorCheckFailed = false;

    // Last sensor-state answer; the dialog clears SensorStatReady once shown.
    quint8 SensorStatFlags = 0;
    qint32 SensorStatPeriod = 0;
    bool SensorStatReady = false;

    TextBoxState txtChatter;
    TextBoxState txtNooperation;

    // The dialog sets these when it sends a check or a record write; an answer
    // changes the sensor table only while its request is pending and only
    // from the controller that was asked.
    SensorRequest PendingRequest = SensorRequest::None;
    quint8 PendingNode = 0;

    void Expect(SensorRequest request, quint8 node)
    {
        PendingRequest = request;
        PendingNode = node;
    }
};

}  // namespace granary
