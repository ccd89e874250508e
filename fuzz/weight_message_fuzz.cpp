// Weight server messages on arbitrary bytes: parsed into the five scale
// slots and answered with a display frame. Nothing may crash; every state
// code stays 0..2 and every frame keeps its 20 bytes.
#include "exchange/weight_display.h"
#include "link/controller_link.h"
#include "model/settings.h"
#include "model/tables.h"
#include "util/clock.h"
#include "util/cp1251.h"

#include <cstdlib>

using namespace granary;

namespace {

// A fixed present, so that records near it are fresh and others stale.
class FixedClock : public Clock
{
public:
    QDateTime Now() const override { return QDateTime(QDate(2026, 12, 10), QTime(3, 40, 20)); }
    qint64 TickMs() const override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Settings settings;
    static Tables tables;
    static const qint16 curEquipIndex = 0;
    static FixedClock clock;
    static ControllerLink link(settings, tables, curEquipIndex, clock, QStringLiteral("/nonexistent"));
    static ScaleWeightTable scales;
    static double credited = 0;
    scales.creditGain = [](int slot) {
        if (slot < 0 || slot >= WeightScaleCount)
            std::abort();
        credited += scales.ScaleArchiveWeights[size_t(slot)];
    };

    const QString message = FromCp1251(reinterpret_cast<const char*>(data), qsizetype(size));
    RxDataMsg(scales, link, message, clock.Now());
    for (int i = 0; i < WeightScaleCount; ++i) {
        const qint16 gate = scales.ScaleStatusHigh[size_t(i)];
        const qint16 bottom = scales.ScaleStatusLow[size_t(i)];
        if (gate < 0 || gate > 2 || bottom < 0 || bottom > 2)
            std::abort();
    }
    if (WeightDisplayFrame(scales).size() != 20)
        std::abort();
    while (link.TxQueue.Count() > 64)
        link.TxQueue.Clear();
    return 0;
}
