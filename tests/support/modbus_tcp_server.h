#pragma once
// A Modbus TCP server on 127.0.0.1 standing in for a PLC: libmodbus answers
// every request from a register mapping the test changes, in a thread of its
// own, on a free port below 32768 (the controller's port setting is a 16-bit
// signed number). It records the requests it received.
#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <thread>

typedef struct _modbus modbus_t;
typedef struct _modbus_mapping_t modbus_mapping_t;

namespace granary::test {

class ModbusTcpServer
{
public:
    // Listens on a free port (or on `port`, for a server started again).
    explicit ModbusTcpServer(quint16 port = 0);
    ~ModbusTcpServer();
    ModbusTcpServer(const ModbusTcpServer&) = delete;
    ModbusTcpServer& operator=(const ModbusTcpServer&) = delete;

    bool IsListening() const { return listenSocket_ >= 0; }
    quint16 Port() const { return port_; }
    // Stops answering and closes the port and the connection.
    void Stop();

    void SetCoil(int address, bool on);
    void SetInputRegister(int address, quint16 value);
    void SetHoldingRegister(int address, quint16 value);
    quint16 HoldingRegister(int address) const;
    bool Coil(int address) const;
    // Stops answering requests (the connection stays): a PLC that hangs.
    void SetSilent(bool silent) { silent_ = silent; }

    // The requests received (MBAP header and PDU), in order.
    QList<QByteArray> Requests() const;
    int RequestCount() const;
    void ClearRequests();
    int Connections() const { return connections_; }

private:
    void Run();

    modbus_t* ctx_ = nullptr;
    modbus_mapping_t* map_ = nullptr;
    int listenSocket_ = -1;
    quint16 port_ = 0;
    mutable std::mutex mutex_;
    QList<QByteArray> requests_;
    std::atomic<bool> stop_ { false };
    std::atomic<bool> silent_ { false };
    std::atomic<int> connections_ { 0 };
    std::thread thread_;
};

}  // namespace granary::test
