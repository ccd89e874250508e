#pragma once
// A Modbus RTU server (Debian's libmodbus) playing devices on the far end of
// a pseudo-terminal, in a thread of its own: the station opens the near end
// as its COM port. It answers from one register mapping and keeps every
// request it received, in order.
#include <QByteArray>

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

typedef struct _modbus modbus_t;
typedef struct _modbus_mapping_t modbus_mapping_t;

namespace granary::test {

class ModbusPtyServer
{
public:
    // `fd`: the pseudo-terminal's master; `silenceSeconds`: how long the
    // server waits for a request before it gives up.
    explicit ModbusPtyServer(int fd, int silenceSeconds = 5);
    ~ModbusPtyServer();
    ModbusPtyServer(const ModbusPtyServer&) = delete;
    ModbusPtyServer& operator=(const ModbusPtyServer&) = delete;

    // Holding registers 0..199.
    modbus_mapping_t* Map() { return map_; }
    void SetHolding(int reg, quint16 value);

    // Plays each (device, count) in turn: `count` requests answered as that
    // device. Ends at the first silence or a request of another device.
    void Serve(std::vector<std::pair<int, int>> script);
    // Waits for the thread to end.
    void Join();

    std::vector<QByteArray> Seen();

private:
    modbus_t* ctx_ = nullptr;
    modbus_mapping_t* map_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<QByteArray> seen_;
};

}  // namespace granary::test
