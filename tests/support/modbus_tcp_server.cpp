/*
 * Serves one Modbus TCP client at a time from a background thread. The constructor finds a port
 * and starts Run, which accepts a connection, records and answers its requests until the client
 * leaves, and then accepts again. The test's calls share map_ and requests_ with that thread under
 * mutex_. Stop leaves map_ in place until the destructor, so registers can still be read after it.
 */
#include "support/modbus_tcp_server.h"

#include <QCoreApplication>

#include <modbus/modbus.h>
#include <poll.h>
#include <unistd.h>

namespace granary::test {

namespace {

// Size of each of the four tables: addresses given to the setters and getters must lie in 0 to
// 999.
constexpr int MapSize = 1000;

bool Readable(int fd, int ms)
{
    pollfd p { fd, POLLIN, 0 };
    return ::poll(&p, 1, ms) > 0;
}

}  // namespace

ModbusTcpServer::ModbusTcpServer(quint16 port)
{
    map_ = modbus_mapping_new(MapSize, MapSize, MapSize, MapSize);
    // Spread over the range so parallel test programs rarely try the same port.
    quint16 p = port != 0 ? port : quint16(20000 + (::getpid() * 7919 + 4001) % 12000);
    // A given port is tried 50 times, 20 ms apart, about a second in all. Otherwise up to 2000
    // neighbouring ports are tried without a pause, going from 32767 back to 20000.
    for (int tries = 0; tries < (port != 0 ? 50 : 2000); ++tries) {
        ctx_ = modbus_new_tcp("127.0.0.1", p);
        if (ctx_ != nullptr) {
            listenSocket_ = modbus_tcp_listen(ctx_, 1);
            if (listenSocket_ >= 0)
                break;
            modbus_free(ctx_);
            ctx_ = nullptr;
        }
        if (port != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the same port, once it is free
        else
            p = quint16(p >= 32767 ? 20000 : p + 1);
    }
    // Without a port no thread starts, and Port() stays 0.
    if (listenSocket_ < 0)
        return;
    port_ = p;
    thread_ = std::thread([this] { Run(); });
}

ModbusTcpServer::~ModbusTcpServer()
{
    Stop();
    if (map_)
        modbus_mapping_free(map_);
}

void ModbusTcpServer::Stop()
{
    // An idle Run sees the flag within about 20 ms. The thread must be gone before ctx_ is freed,
    // and a second call, such as the destructor's, finds nothing left to close.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (ctx_) {
        modbus_close(ctx_);
        modbus_free(ctx_);
        ctx_ = nullptr;
    }
    if (listenSocket_ >= 0) {
        ::close(listenSocket_);
        listenSocket_ = -1;
    }
}

void ModbusTcpServer::Run()
{
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    while (!stop_) {
        if (!Readable(listenSocket_, 20))
            continue;
        // The accept call takes the socket by pointer, so it gets a copy and listenSocket_ stays
        // as it is for the next round.
        int s = listenSocket_;
        if (modbus_tcp_accept(ctx_, &s) < 0)
            continue;
        ++connections_;
        const int client = modbus_get_socket(ctx_);
        while (!stop_) {
            if (!Readable(client, 20))
                continue;
            const int rc = modbus_receive(ctx_, query);
            if (rc == 0)
                continue;  // not for this unit
            if (rc < 0)
                break;  // closed by the client
            // Held through the reply, so no setter changes map_ while the answer is built. A
            // silent server still records the request.
            std::lock_guard lock(mutex_);
            requests_.append(QByteArray(reinterpret_cast<const char*>(query), rc));
            if (!silent_)
                modbus_reply(ctx_, query, rc, map_);
        }
        modbus_close(ctx_);
    }
}

void ModbusTcpServer::SetCoil(int address, bool on)
{
    std::lock_guard lock(mutex_);
    map_->tab_bits[address] = on ? 1 : 0;
}

bool ModbusTcpServer::Coil(int address) const
{
    std::lock_guard lock(mutex_);
    return map_->tab_bits[address] != 0;
}

void ModbusTcpServer::SetInputRegister(int address, quint16 value)
{
    std::lock_guard lock(mutex_);
    map_->tab_input_registers[address] = value;
}

void ModbusTcpServer::SetHoldingRegister(int address, quint16 value)
{
    std::lock_guard lock(mutex_);
    map_->tab_registers[address] = value;
}

quint16 ModbusTcpServer::HoldingRegister(int address) const
{
    std::lock_guard lock(mutex_);
    return map_->tab_registers[address];
}

QList<QByteArray> ModbusTcpServer::Requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

int ModbusTcpServer::RequestCount() const
{
    std::lock_guard lock(mutex_);
    return int(requests_.size());
}

void ModbusTcpServer::ClearRequests()
{
    std::lock_guard lock(mutex_);
    requests_.clear();
}

}  // namespace granary::test
