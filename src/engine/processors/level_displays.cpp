/*
 * Turns field-bus readings into captions on the mimic: a distance register into a level in metres,
 * a DCON reading into a scaled number. Both displays run once per scan and keep the last reading
 * in the item's state, so that an unchanged one normally leaves the caption alone; the first scan
 * prepares the state that later scans use. The level display also watches for silence and uses the
 * label's background colour to remember it.
 */
#include "engine/processors/level_displays.h"

#include "model/equip_index.h"
#include "plant/cycle_state.h"
#include "plant/level_meter_view.h"
#include "plant/plant_context.h"
#include "engine/processors/count_up.h"
#include "engine/processors/value_text.h"
#include "fieldbus/field_bus_images.h"
#include "mimic/element_display.h"
#include "model/tables.h"
#include "plant/text_field_view.h"
#include "util/vb.h"
#include "util/vb_color.h"

#include <QStringList>
#include <cmath>

namespace granary {

namespace {

constexpr qint32 ColorNoAnswer = VbRgb(255, 200, 200);
constexpr qint32 ColorAnswered = VbRgb(240, 240, 240);

QString LevelText(float level)
{
    return SingleText(level) + QStringLiteral(" м");
}

// One form of the scaling text: "<gain>*<anything><sign><offset>".
bool ParseScalingForm(const QString& text, QChar sign, DconScaling& out)
{
    // The text is cut at the first sign: "0.25*x+4" leaves "0.25*x", whose part before the
    // asterisk is the gain, and "4", the offset.
    const qsizetype at = text.indexOf(sign);
    if (at < 0)
        return false;
    const QStringList factor = text.left(at).trimmed().split(QLatin1Char('*'));
    if (factor.size() < 2)
        return false;
    const QString gain = factor[0].trimmed();
    const QString offset = text.mid(at + 1).trimmed();
    const auto g = IsNumeric(gain) ? ParseNumber(gain) : std::nullopt;
    const auto o = IsNumeric(offset) ? ParseNumber(offset) : std::nullopt;
    if (!g || !o)
        return false;
    // Written only when both numbers have been read, so a text that fails leaves the caller's
    // defaults of 1 and 0 whole.
    out.Gain = float(*g);
    out.Offset = sign == QLatin1Char('-') ? -float(*o) : float(*o);
    return true;
}

}  // namespace

DconScaling ParseDconScaling(const QString& text)
{
    DconScaling s;
    // The "-" form is looked at only when the text holds no "+".
    if (text.contains(QLatin1Char('+')))
        ParseScalingForm(text, QLatin1Char('+'), s);
    else
        ParseScalingForm(text, QLatin1Char('-'), s);
    // A number too large for a float can become infinite; gain and offset are then reset together,
    // never one alone.
    if (!std::isfinite(s.Gain) || !std::isfinite(s.Offset))
        s = DconScaling {};
    return s;
}

void ShowDistanceLevel(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[size_t(index)];
    EquipStateRecord& st = t.EquipState[size_t(index)];
    const int device = eq.Chan[0].Controller;
    if (device < 1 || device > ModbusRtuDevices)
        return;
    FieldBusImages& bus = plant.busImages;

    if (plant.cycle.FirstCycle)
        st.AnalogLast = -1;
    // A height of 1200 cm and a register of 345 give 12 - 3.45 = 8.55 m. A distance beyond the
    // height would be negative and is shown as 0.
    const float height = float(LevelMeterView(eq).HeightCm()) / 100;
    const float distance = float(bus.ModbusRegD.At(device - 1, 0)) / 100;
    float level = height - distance;
    if (level < 0.01f)
        level = 0;
    level = float(RoundHalfEven(SingleValue(level), 2));

    ElementDisplayRecord* label = plant.mimic.Element(index);
    if (distance != st.AnalogLast && label)
        label->Caption = LevelText(level);
    st.AnalogLast = distance;

    // The mark is cleared after each answer seen here, so a value below 1 means that nothing new
    // has arrived since.
    if (bus.LotLevels.At(device - 1) < 1) {
        CountUpClamped(st.Countdown, plant.cycle.CycleTimeMs);
        if (st.Countdown >= LevelMeterSilenceMs) {
            st.Countdown = 0;
            if (label) {
                label->BackColor = ColorNoAnswer;
                label->Caption = QStringLiteral("?????");
            }
        }
        return;
    }
    st.Countdown = 0;
    bus.LotLevels.Set(qint16(0), device - 1);
    // After a silence the distance may be unchanged, and the comparison above then writes nothing;
    // the question marks have to be replaced here.
    if (label && label->BackColor == ColorNoAnswer) {
        label->BackColor = ColorAnswered;
        label->Caption = LevelText(level);
    }
}

void ShowDconValue(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[size_t(index)];
    EquipStateRecord& st = t.EquipState[size_t(index)];
    const int address = eq.Chan[0].Controller;
    const int channel = eq.Chan[0].Channel;
    if (address < 1 || address > DconModules || channel < 1 || channel > DconModules)
        return;

    if (plant.cycle.FirstCycle) {
        const DconScaling s = ParseDconScaling(FieldText(eq.PictureFile));
        // The offset goes into the first field and the gain into the second; the caption formula
        // below relies on this order.
        st.AuxSingle1 = s.Offset;
        st.AuxSingle2 = s.Gain;
    }
    // No answer yet reads as 0; a value that is no number shows nothing.
    const QVariant reading = plant.busImages.DconValues.At(address - 1, channel - 1);
    double raw = 0;
    if (reading.isValid()) {
        bool ok = false;
        raw = reading.toDouble(&ok);
        if (!ok || !std::isfinite(raw))
            return;
    }
    // The raw reading is compared, before scaling. With "0.25*x+4" a new reading of 20 is shown as
    // 9.
    if (raw == TextFieldState(st).ShownValue())
        return;
    TextFieldState(st).ShownValue() = raw;
    if (ElementDisplayRecord* label = plant.mimic.Element(index))
        label->Caption = FormatNumber(RoundHalfEven(raw * st.AuxSingle2 + st.AuxSingle1, 2));
}

}  // namespace granary
