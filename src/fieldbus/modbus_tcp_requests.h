#pragma once
// The priority queue of the Modbus TCP master ("ModbusTcpRequests"): texts of
// twelve decimal byte values separated by ",". The master's timer sends the
// first one as twelve bytes on the socket of the controller whose 0-based
// index is the first value, before its poll requests.
#include <QStringList>

namespace granary {

struct ModbusTcpRequests
{
    QStringList Items;
};

void QueueModbusTcpRequest(ModbusTcpRequests& queue, const QString& request);

}  // namespace granary
