// Throughput of the controller line receiver, against the 11,520 bytes per
// second a 115200-baud line can carry (10 bits a byte). "line_ratio" is how
// many such lines one receiver keeps up with.
#include "link/controller_frame.h"
#include "link/frame_dispatcher.h"
#include "link/serial_receiver.h"

#include <benchmark/benchmark.h>
#include <memory>

using namespace granary;

namespace {

// Feeds one made-up poll round to a Crs232Rx per iteration and turns the time taken into byte and
// line rates. The first benchmark's callback only counts and removes frames; the second passes
// them to ProcessRxFrame with a set of tables, so the gap between the two is the cost of dispatch.
// One receiver lives through each timed loop.
constexpr double LineBytesPerSecond = 115200.0 / 10.0;

// The second header value is a placeholder overwritten with dataBytes, so a header needs at least
// two values. WithChecksums gets header and data only, without the preamble.
QByteArray Wire(std::initializer_list<int> header, int dataBytes)
{
    QByteArray frame;
    for (int v : header)
        frame.append(static_cast<char>(v));
    for (int i = 0; i < dataBytes; ++i)
        frame.append(static_cast<char>(i * 7));
    frame[1] = static_cast<char>(dataBytes);
    return QByteArray(FramePreamble) + WithChecksums(frame);
}

// What the poll cycle brings back in one round: node status, input bytes of
// every node, counters, and one damaged frame the receiver must skip.
QByteArray PollRound()
{
    QByteArray stream;
    stream += Wire({ 0, 0, 224, 0, 0 }, 32);
    stream += Wire({ 0, 0, 224, 6, 16 }, 248);
    for (int node = 1; node <= 30; ++node)
        stream += Wire({ 0, 0, node, 6, 2 }, 8);
    stream += Wire({ 0, 0, 5, 6, 5 }, 20);
    stream += Wire({ 0, 0, 5, 4, 37 }, 24);
    QByteArray damaged = Wire({ 0, 0, 7, 6, 2 }, 8);
    // XOR with a nonzero value always changes the byte, while the frame keeps its length. This
    // frame ends the round, so the next round's first frame follows straight after it.
    damaged[damaged.size() - 1] = static_cast<char>(damaged.back() ^ 0x55);
    stream += damaged;
    return stream;
}

struct AnswerTables
{
    Images images;
    std::vector<EquipRecord> equip = std::vector<EquipRecord>(512);
    std::vector<EquipStateRecord> equipState = std::vector<EquipStateRecord>(512);
    SensorTable sensors;
    NetworkStatus network;
    LinkIndicators indicators;
    SensorDialogExchange sensorDialog;
    PidDialogExchange pidDialog;
    qint16 controllerCount = 30;
    std::array<qint16, 32> controllerList { 1, 2, 3, 4, 5, 6, 7, 8 };
    SiteProfile site;
    qint16 curEquipIndex = 0;
    qint16 rxWatchdog = 0;
    // Built from the members above, which are initialised first because they are declared first;
    // keep it last.
    AnswerTargets targets { images, equip, equipState, sensors, network, indicators, sensorDialog, pidDialog,
        controllerCount, controllerList, site, curEquipIndex, rxWatchdog, nullptr };
};

void Report(benchmark::State& state, qsizetype bytesPerIteration)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytesPerIteration);
    // The value is one round's line time in seconds, which the library multiplies by iterations
    // and divides by measured time: 1152 bytes make 0.1, so at 1 ms a round the ratio is 100.
    state.counters["line_ratio"] = benchmark::Counter(
        static_cast<double>(bytesPerIteration) / LineBytesPerSecond, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReceiverFraming(benchmark::State& state)
{
    const QByteArray stream = PollRound();
    Crs232Rx rx;
    rx.SetTimeOut(2000);
    int frames = 0;
    rx.RxD = [&] {
        ++frames;
        rx.Remove(1);
    };
    for (auto _ : state) {
        rx.Feed(stream);
        benchmark::DoNotOptimize(frames);
    }
    Report(state, stream.size());
}
BENCHMARK(BM_ReceiverFraming);

void BM_ReceiverWithDispatch(benchmark::State& state)
{
    const QByteArray stream = PollRound();
    auto station = std::make_unique<AnswerTables>();
    Crs232Rx rx;
    rx.SetTimeOut(2000);
    rx.RxD = [&] { ProcessRxFrame(rx, station->targets); };
    for (auto _ : state) {
        rx.Feed(stream);
        benchmark::DoNotOptimize(station->images.InputWords.At(3, 3));
    }
    Report(state, stream.size());
}
BENCHMARK(BM_ReceiverWithDispatch);

}  // namespace
