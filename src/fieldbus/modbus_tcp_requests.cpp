#include "fieldbus/modbus_tcp_requests.h"

#include "fieldbus/request_queue.h"

namespace granary {

void QueueModbusTcpRequest(ModbusTcpRequests& queue, const QString& request)
{
    QueueRequest(queue.Items, request, "Modbus TCP queue");
}

}  // namespace granary
