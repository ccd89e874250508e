// The Modbus TCP client against libmodbus's own client, both reading 40 coils
// and 16 input registers from one libmodbus server on 127.0.0.1 with one
// request in flight: requests per second (items_per_second). Our client runs
// with its pause between requests set to 0; each request is queued, sent by
// a send tick and waited for until its reply is decoded.
#include "fieldbus/modbus_tcp_client.h"
#include "fieldbus/modbus_tcp_requests.h"
#include "fieldbus/plc_link_lost.h"
#include "model/controller_record.h"
#include "model/images.h"
#include "startup/controllers_ini.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <benchmark/benchmark.h>
#include <modbus/modbus.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

namespace granary {
namespace {

// Measures request round trips of two Modbus clients against one local server. TheServer() starts
// the server on first use, and its thread answers from a fixed mapping. OurClient builds a
// controller table from ini text, wires up the client and connects it, then pumps the Qt event
// loop until the decoded-reply count moves. LibmodbusClient makes blocking library calls instead.
// The server handles one connection at a time, so a client must disconnect before the next one
// gets answers.
QCoreApplication& App()
{
    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so these are
    // static like the application itself.
    static int argc = 1;
    static char name[] = "modbus_tcp_bench";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    return app;
}

// One libmodbus server answering from a fixed mapping in its own thread.
class Server
{
public:
    Server()
    {
        // Addresses 0 to 99 exist in each of the four areas, which covers the 40 coils and 16
        // input registers read from address 0.
        map_ = modbus_mapping_new(100, 100, 100, 100);
        // The process id spreads the starting port, so parallel runs rarely collide: pid 1000
        // gives 7928001 % 12000 = 8001, hence port 28001. A port that cannot be listened on leads
        // to the next one, wrapping from 32767 to 20000.
        for (int p = 20000 + (::getpid() * 7919 + 9001) % 12000, tries = 0; tries < 2000; ++tries) {
            ctx_ = modbus_new_tcp("127.0.0.1", p);
            listen_ = modbus_tcp_listen(ctx_, 2);
            if (listen_ >= 0) {
                port_ = p;
                break;
            }
            modbus_free(ctx_);
            ctx_ = nullptr;
            p = p >= 32767 ? 20000 : p + 1;
        }
        // Started last, because Run() uses the context, the mapping and the listening socket.
        thread_ = std::thread([this] { Run(); });
    }
    ~Server()
    {
        // The thread must be joined before anything is freed, since it still uses the context and
        // mapping. The 20 ms poll timeouts let it notice the flag without any traffic.
        stop_ = true;
        thread_.join();
        modbus_close(ctx_);
        modbus_free(ctx_);
        ::close(listen_);
        modbus_mapping_free(map_);
    }
    int Port() const { return port_; }

private:
    void Run()
    {
        uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
        while (!stop_) {
            pollfd l { listen_, POLLIN, 0 };
            if (::poll(&l, 1, 20) <= 0)
                continue;
            // Accept takes the socket by pointer; passing a copy keeps listen_ unchanged whatever
            // is written there.
            int s = listen_;
            if (modbus_tcp_accept(ctx_, &s) < 0)
                continue;
            while (!stop_) {
                pollfd c { modbus_get_socket(ctx_), POLLIN, 0 };
                if (::poll(&c, 1, 20) <= 0)
                    continue;
                const int rc = modbus_receive(ctx_, query);
                // A negative result ends this connection and returns to accepting; zero means an
                // ignored query, which gets no reply.
                if (rc < 0)
                    break;
                if (rc > 0)
                    modbus_reply(ctx_, query, rc, map_);
            }
            modbus_close(ctx_);
        }
    }

    modbus_t* ctx_ = nullptr;
    modbus_mapping_t* map_ = nullptr;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_ { false };
    std::thread thread_;
};

Server& TheServer()
{
    static Server server;
    return server;
}

void OurClient(benchmark::State& state, const QString& request)
{
    App();
    ControllerTable table;
    // The slots match the measured requests: DO_32 and DO_8 make 40 coils, and AI_16 makes 16
    // input registers.
    const QByteArray ini = QStringLiteral("[COMMON]\r\nNumControllers=1\r\nMaxNumSlots=3\r\nMaxNumChannInSlot=32\r\n"
                                          "LitlEndian=True\r\nOPC_Enable=False\r\nTime_Read_Moto=0\r\n"
                                          "Time_Connect_PLC=3000\r\n[Controller_1]\r\nExist=True\r\nCommunication=1\r\n"
                                          "Protocol=4\r\nIP_addr=127.0.0.1\r\nPort=%1\r\nConnecToPlc=False\r\n"
                                          "NumSlots=3\r\nSt_1=DO_32\r\nSt_2=DO_8\r\nSt_3=AI_16\r\n")
                               .arg(TheServer().Port())
                               .toLatin1();
    if (!ReadControllersIniBytes(ini, "controllers.ini", table).isEmpty()) {
        state.SkipWithError("controllers.ini not read");
        return;
    }
    // The client's own poll schedule stays quiet: only the measured request
    // is in flight. The maps still place every reply byte.
    table.Entries[0].DoChannels = 0;
    table.Entries[0].AiChannels = 0;
    auto images = std::make_unique<Images>();
    ModbusTcpRequests requests;
    PlcLinkLost lost;
    // Declared after the objects it gets pointers to, so it is destroyed before them.
    frmModbusTCP client;
    ModbusTcpWiring w;
    w.controllers = &table;
    w.requests = &requests;
    w.images = images.get();
    w.linkLost = &lost;
    w.workMode = [] { return true; };
    client.Bind(std::move(w));
    client.SetRequestPause(0);
    client.Load();
    // With both timers stopped, sending is driven by the explicit SendTick() calls below.
    client.timModbusTCP().stop();
    client.TimerConectPlC().stop();
    QDeadlineTimer deadline(5000);
    while (!client.SocketConnected(1) && !deadline.hasExpired()) {
        client.SendTick();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    if (!client.SocketConnected(1)) {
        state.SkipWithError("not connected");
        return;
    }
    for (auto _ : state) {
        // Taken before the request is queued, so its reply cannot be counted before the wait
        // begins.
        const quint64 before = client.RepliesDecoded();
        requests.Items << request;
        client.SendTick();
        while (client.RepliesDecoded() == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.SetItemsProcessed(state.iterations());
    client.Unload();
}

void LibmodbusClient(benchmark::State& state, bool coils)
{
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", TheServer().Port());
    if (modbus_connect(ctx) < 0) {
        state.SkipWithError("not connected");
        modbus_free(ctx);
        return;
    }
    // libmodbus stores each coil in a byte of its own, so 40 coils need 40 bytes.
    uint8_t bits[40];
    uint16_t regs[16];
    for (auto _ : state) {
        const int rc = coils ? modbus_read_bits(ctx, 0, 40, bits) : modbus_read_input_registers(ctx, 0, 16, regs);
        if (rc < 0) {
            state.SkipWithError("read failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    modbus_close(ctx);
    modbus_free(ctx);
}

void BM_OurClient_40Coils(benchmark::State& state)
{
    // Decimal bytes of a Modbus TCP frame: transaction 2, protocol 0, length 6, unit 1, function 1
    // (read coils), address 0, quantity 40. The length counts the six bytes from the unit onwards.
    OurClient(state, QStringLiteral("0,2,0,0,0,6,1,1,0,0,0,40"));
}
void BM_OurClient_16InputRegisters(benchmark::State& state)
{
    OurClient(state, QStringLiteral("0,2,0,0,0,6,1,4,0,0,0,16"));
}
void BM_Libmodbus_40Coils(benchmark::State& state)
{
    LibmodbusClient(state, true);
}
void BM_Libmodbus_16InputRegisters(benchmark::State& state)
{
    LibmodbusClient(state, false);
}

// Wall time is used because the client spends part of each request waiting for the server thread,
// which its own CPU time would leave out.
BENCHMARK(BM_OurClient_40Coils)->UseRealTime();
BENCHMARK(BM_Libmodbus_40Coils)->UseRealTime();
BENCHMARK(BM_OurClient_16InputRegisters)->UseRealTime();
BENCHMARK(BM_Libmodbus_16InputRegisters)->UseRealTime();

}  // namespace
}  // namespace granary
