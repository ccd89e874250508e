/*
 * Answers a fixed script of RTU requests on a descriptor the caller opened. Serve starts the
 * thread, which replies from map_ and stores each request in seen_ under mutex_. SetHolding takes
 * no lock, so registers are set before Serve, and a second Serve needs a Join first.
 */
#include "support/modbus_pty_server.h"

#include <modbus/modbus.h>

namespace granary::test {

ModbusPtyServer::ModbusPtyServer(int fd, int silenceSeconds)
{
    // The device name only fills the argument: modbus_set_socket supplies the open descriptor, and
    // no connect follows.
    ctx_ = modbus_new_rtu("/dev/null", 9600, 'N', 8, 1);
    modbus_set_socket(ctx_, fd);
    modbus_set_indication_timeout(ctx_, silenceSeconds, 0);
    map_ = modbus_mapping_new(0, 0, 200, 0);
}

ModbusPtyServer::~ModbusPtyServer()
{
    // The thread uses ctx_ and map_, so it must have ended before they are freed.
    Join();
    modbus_mapping_free(map_);
    modbus_free(ctx_);
}

void ModbusPtyServer::SetHolding(int reg, quint16 value)
{
    map_->tab_registers[reg] = value;
}

void ModbusPtyServer::Serve(std::vector<std::pair<int, int>> script)
{
    thread_ = std::thread([script = std::move(script), this] {
        uint8_t req[MODBUS_RTU_MAX_ADU_LENGTH];
        for (const auto& [device, count] : script) {
            modbus_set_slave(ctx_, device);
            for (int k = 0; k < count; ++k) {
                const int rc = modbus_receive(ctx_, req);
                if (rc <= 0)
                    return;
                {
                    // Stored before the reply goes out, so a test that has its answer finds the
                    // request in Seen().
                    std::lock_guard lock(mutex_);
                    seen_.push_back(QByteArray(reinterpret_cast<const char*>(req), rc));
                }
                modbus_reply(ctx_, req, rc, map_);
            }
        }
    });
}

void ModbusPtyServer::Join()
{
    if (thread_.joinable())
        thread_.join();
}

std::vector<QByteArray> ModbusPtyServer::Seen()
{
    std::lock_guard lock(mutex_);
    return seen_;
}

}  // namespace granary::test
