// The answer frames of the plant-data server on arbitrary bytes, cut into
// pieces at places the input chooses: the answers must be those of the whole
// input read at once, each must come back unchanged once framed again, and
// what waits for the next piece never exceeds one frame.
#include "devices/device_frames.h"

#include <cstdlib>
#include <vector>

using namespace granary;

namespace {

QByteArray Framed(const DeviceAnswer& answer)
{
    QByteArray frame(10, '\0');
    frame[0] = static_cast<char>(answer.Packet & 0xFF);
    frame[1] = static_cast<char>(answer.Packet >> 8);
    frame[3] = static_cast<char>(answer.Payload.size() & 0xFF);
    frame[4] = static_cast<char>(answer.Payload.size() >> 8);
    for (int i = 0; i < 4; ++i)
        frame[6 + i] = static_cast<char>((answer.Status >> (8 * i)) & 0xFF);
    return frame + answer.Payload;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype piece = (data[0] & 0x1F) + 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size) - 1);

    DeviceAnswerReader whole;
    const std::vector<DeviceAnswer> expected = whole.Feed(bytes);

    DeviceAnswerReader cut;
    std::vector<DeviceAnswer> got;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        for (DeviceAnswer& answer : cut.Feed(bytes.mid(at, piece)))
            got.push_back(std::move(answer));
        if (cut.Pending() >= 10 + 65535)
            std::abort();
    }
    if (got.size() != expected.size() || cut.Pending() != whole.Pending())
        std::abort();
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i].Packet != expected[i].Packet || got[i].Payload != expected[i].Payload
            || got[i].Status != expected[i].Status)
            std::abort();
        DeviceAnswerReader again;
        const std::vector<DeviceAnswer> one = again.Feed(Framed(got[i]));
        if (one.size() != 1 || one[0].Payload != got[i].Payload || one[0].Packet != got[i].Packet)
            std::abort();
    }
    return 0;
}
