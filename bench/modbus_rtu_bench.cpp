// The Modbus RTU master's work per exchange: build a read of 125 holding
// registers, send it, take the 255-byte reply and decode it into the register
// images. The exchange moves 263 bytes; "line_ratio" is how many 115200-baud
// lines (11,520 bytes per second, 10 bits a byte) one master keeps up with,
// and "frames_per_s" the exchanges a second.
#include "fieldbus/field_bus_images.h"
#include "fieldbus/field_bus_state.h"
#include "fieldbus/modbus_options.h"
#include "fieldbus/modbus_rtu_master.h"
#include "fieldbus/modbus_rtu_requests.h"
#include "link/byte_link.h"
#include "link/checksums.h"
#include "model/images.h"
#include "model/link_indicators.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace granary;

namespace {

// Runs complete read exchanges through the master without a serial port. Each iteration queues a
// request, lets the master send it into a link that only counts bytes, then hands over a reply
// built beforehand and signals its end. That order matters, as the reply answers the request just
// sent. The last register is checked once after the loop.
constexpr double LineBytesPerSecond = 115200.0 / 10.0;
constexpr int Device = 3;
constexpr int FirstRegister = 100;
constexpr int Registers = 125;

// Reports itself open with nothing waiting to go out, so sending is never held up by the link.
// ReadAll stays empty because the benchmark gives the reply to the master directly.
class CountingLink : public ByteLink
{
public:
    bool IsOpen() const override { return true; }
    qint64 BytesToWrite() const override { return 0; }
    bool Write(const QByteArray& bytes) override
    {
        written += bytes.size();
        return true;
    }
    QByteArray ReadAll() override { return {}; }
    qint64 written = 0;
};

QByteArray ReadReply()
{
    QByteArray reply;
    reply.append(char(Device));
    reply.append(char(3));
    reply.append(char(Registers * 2));
    // Register k carries the value k, high byte first, so a decoded image can be checked against
    // its index.
    for (int k = 0; k < Registers; ++k) {
        reply.append(char((k >> 8) & 0xFF));
        reply.append(char(k & 0xFF));
    }
    quint8 high = 0;
    quint8 low = 0;
    // The first argument is the index of the last byte covered: 252 for 3 header and 250 data
    // bytes. The CRC then goes out low byte first, as Modbus RTU requires, making 255.
    ModbusCrc16(static_cast<int>(reply.size()) - 1, reply, high, low);
    reply.append(char(low));
    reply.append(char(high));
    return reply;
}

// The wiring holds pointers to this struct's own members, so a copy would still point at the
// original. rtu is declared last and is therefore destroyed before what it points to.
struct Master
{
    ModbusRtuRequests queue;
    Images images;
    FieldBusImages busImages;
    FieldBusState busState;
    ModbusLinkOptions options;
    qint16 rxWatchdog = 0;
    LinkIndicators indicators;
    CountingLink link;
    frmModBusRTU rtu;

    Master()
    {
        rtu.Bind(ModbusRtuWiring { QString(), [] { return true; }, &queue, &images, &busImages, &busState, &options,
            &rxWatchdog, &indicators });
        rtu.UseLink(&link);
    }
};

void BM_ReadOf125Registers(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "modbus_rtu_bench";
    static char* argv[] = { name, nullptr };
    // Static, because the library may call this function several times while it settles the
    // iteration count, and a process may have only one application object.
    static QCoreApplication app(argc, argv);
    auto master = std::make_unique<Master>();
    const QByteArray reply = ReadReply();
    qint64 bytes = 0;
    for (auto _ : state) {
        Modb_RegistersMultRead(master->queue, Device, 3, FirstRegister, Registers);
        const qint64 before = master->link.written;
        master->rtu.TransmitTick();
        master->rtu.ReceiveModbusBytes(reply);
        master->rtu.EndOfReply();
        bytes = master->link.written - before + reply.size();
        benchmark::DoNotOptimize(master->images.ModbusRegB(Device - 1, FirstRegister + Registers - 1));
    }
    // Register 224 is the last one read and must hold 124; the device index in the images starts
    // at zero.
    if (master->images.ModbusRegB(Device - 1, FirstRegister + Registers - 1) != Registers - 1)
        state.SkipWithError("the reply was not decoded into the images");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    state.counters["frames_per_s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["line_ratio"] = benchmark::Counter(
        static_cast<double>(bytes) / LineBytesPerSecond, benchmark::Counter::kIsIterationInvariantRate);
    // The line's own limit, without pauses between frames: 11520 / 263 is about 43.8 exchanges a
    // second.
    state.counters["line_frames_per_s"] = LineBytesPerSecond / static_cast<double>(bytes);
}
BENCHMARK(BM_ReadOf125Registers);

}  // namespace
