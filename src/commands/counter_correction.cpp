/*
 * Corrects a counter's value by hand and reads or forces single inputs for debugging. A correction
 * is checked, archived with the old and new values, and then sent to the controller; the two debug
 * functions share one address check.
 */
#include "commands/counter_correction.h"

#include "alarms/route_archive.h"
#include "commands/demo_inputs.h"
#include "plant/io_address.h"
#include "mimic/element_display.h"
#include "model/settings.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "alarms/failure_messages.h"
#include "util/clock.h"
#include "util/ole_date.h"
#include "util/text_trim.h"
#include "util/vb.h"

namespace granary {

// An empty configured code switches that code off; without the isEmpty tests an empty entry would
// match it.
bool ServiceCodeAccepted(const ServiceAccessCodes& codes, const QString& text, bool shortAllowed)
{
    if (!codes.Code.isEmpty() && text == codes.Code)
        return true;
    return shortAllowed && !codes.ShortCode.isEmpty() && text == codes.ShortCode;
}

bool CorrectCounter(PlantContext& plant, int index, const QString& text)
{
    if (index < 1 || size_t(index) >= plant.tables.Equip.size())
        return false;
    // Text that is no number or does not convert leaves `value` empty and is refused with the same
    // message as one out of range.
    const std::optional<double> typed = IsNumeric(text) ? ParseNumber(text) : std::nullopt;
    const std::optional<qint32> value = typed ? CLng(*typed) : std::nullopt;
    // A counter counts up from its start value: nothing below 0 is a start value.
    if (!value || *value < 0 || *value > CounterValueLimit) {
        ShowFailureMsg(plant, CounterValueRefusedText);
        return false;
    }
    const EquipRecord& eq = plant.tables.Equip[size_t(index)];
    QString shown;
    // The old value is read from the caption on the mimic, not from the controller; it serves only
    // the archive line.
    if (size_t(index) < plant.mimic.Elements.size())
        shown = plant.mimic.Elements[size_t(index)].Caption;
    const qint64 oldValue = qint64(Val(shown));
    ArchCounters(plant.settings, FormatDate(plant.clock.Now().date()) + QStringLiteral("   ") + TrimPlanText(eq.Name)
            + QStringLiteral("  старое значение:") + QString::number(oldValue) + QStringLiteral("; новое значение:")
            + QString::number(*value) + QLatin1Char(';'));
    const ChanRecord& chan = eq.Chan[0];
    const quint32 v = quint32(*value);
    // The value goes as four bytes, low first: 100000 (0x000186A0) is sent as 160, 134, 1, 0. With
    // card and channel they make up the length 6.
    plant.SendFrame({ chan.Controller & 0xFF, 6, 0, 2, 128, chan.Card & 0xFF, chan.Channel & 0xFF, int(v & 0xFF),
        int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int((v >> 24) & 0xFF) });
    return true;
}

std::optional<bool> ReadDebugChannel(const PlantContext& plant, const std::array<int, 3>& address)
{
    const auto [controller, card, channel] = address;
    // An empty result means the address is not valid, which differs from false, an input that is
    // off.
    if (CheckIoAddress(plant, controller, card, channel, 0) < 1)
        return std::nullopt;
    return plant.tables.Images.InputBits.At(controller - 1, card - 1, channel - 1) == 1;
}

bool ForceDebugChannel(PlantContext& plant, DebugChannelAddress& kept, const std::array<int, 3>& address, bool on)
{
    // The address is kept even when the forcing is refused, but `set` turns true only when it goes
    // through. In work mode nothing is forced.
    kept.address = address;
    const auto [controller, card, channel] = address;
    if (plant.settings.WorkMode || CheckIoAddress(plant, controller, card, channel, 0) < 1)
        return false;
    kept.set = true;
    SetOutputBit(plant, controller, card, channel, on ? 1 : 0, 0);
    return true;
}

}  // namespace granary
