#include "sites/ob_kastelm.h"

#include "model/equip_index.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"

#include <QLoggingCategory>

#include <map>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcKastelm, "granary.sites.kastelm")

constexpr int PulseBit = 1;
constexpr int BellBit = 2;
constexpr int FurtherOutputs = 28;  // bits 2..4
constexpr int LinkedItems = 12;
constexpr int FirstModule = 1;
constexpr int LastModule = 25;  // the output image's words

qint16 OutputWord(const PlantContext& plant, int module)
{
    return plant.tables.Images.ModbusRegA.At(module - 1, 0);
}

}  // namespace

QByteArray KastelmSite::Command(int module, int value)
{
    // Only the low byte travels: a module has eight outputs, and a wider
    // value would not fit the command's two digits.
    return QByteArray("@") + QByteArray::number(module & 0xFF, 16).toUpper().rightJustified(2, '0')
        + QByteArray::number(value & 0xFF, 16).toUpper().rightJustified(2, '0') + '\r';
}

void KastelmSite::Queue(int module, int value)
{
    if (addAsincData)
        addAsincData(Command(module, value));
}

void KastelmSite::SiteControlCommand(PlantContext& plant, int index)
{
    int module = 0;
    int value = 0;
    switch (index) {
    case 135:
    case 136:
        module = index == 135 ? ModuleA : ModuleB;
        value = (OutputWord(plant, module) & ~BellBit) | PulseBit;
        break;
    case 137:
    case 138:
        module = index == 137 ? ModuleA : ModuleB;
        value = OutputWord(plant, module) & 0xFF & FurtherOutputs;
        break;
    default:
        return;
    }
    // The button's own command replaces the pulse's end.
    Pulse(module).Active = false;
    Queue(module, value);
    Queue(module, value);
}

void KastelmSite::ManualBellOn(PlantContext& plant)
{
    for (const int module : { ModuleA, ModuleB })
        Queue(module, OutputWord(plant, module) | BellBit);
}

void KastelmSite::ManualBellOff(PlantContext& plant)
{
    for (const int module : { ModuleA, ModuleB })
        Queue(module, OutputWord(plant, module) & ~BellBit);
}

void KastelmSite::SiteStartOutputs(PlantContext& plant, int index)
{
    if (!plant.settings.Site.HasDconPulseOutputs())
        return;
    const Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    // The output word is read back only after the link's next poll: a second
    // item on the same module in this call builds on what the first one sent,
    // so its command does not take the first item's bit away again.
    std::map<int, int> sent;
    for (int k = 0; k < LinkedItems; ++k) {
        const int j = t.Equip[size_t(index)].NextLinks[size_t(k)];
        if (j <= 0)
            continue;
        if (!IsEquipIndex(t, j)) {
            qCWarning(lcKastelm) << "bunker" << index << "links item" << j << "outside the plan; skipped";
            continue;
        }
        const EquipRecord& item = t.Equip[size_t(j)];
        const int module = item.Chan[0].Controller;
        const int mask = item.Chan[0].Channel;
        if (module < FirstModule || module > LastModule) {
            qCWarning(lcKastelm) << "bunker" << index << "item" << j << "names DCON module" << module
                                 << "outside 1..25; skipped";
            continue;
        }
        const auto before = sent.find(module);
        const int word = before != sent.end() ? before->second : OutputWord(plant, module);
        const int value = word | mask;
        sent[module] = value;
        Queue(module, value);
        if (module == ModuleA || module == ModuleB) {
            PulseTimer& pulse = Pulse(module);
            pulse.TimeMs = qint32(item.StartDelay) * 1000;
            pulse.Active = true;
        }
    }
    if (index == 133)
        Queue(ModuleA, 1);
    else if (index == 134)
        Queue(ModuleB, 1);
}

void KastelmSite::SitePulseTick(PlantContext& plant)
{
    for (const int module : { ModuleA, ModuleB }) {
        PulseTimer& pulse = Pulse(module);
        if (!pulse.Active)
            continue;
        pulse.TimeMs -= plant.cycle.CycleTimeMs;
        if (pulse.TimeMs < 1) {
            pulse.Active = false;
            Queue(module, OutputWord(plant, module) & ~(PulseBit | BellBit));
        }
    }
}

}  // namespace granary
