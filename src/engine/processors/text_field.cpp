/*
 * Each scan picks one source for a text field and lets that source's function update caption,
 * colour, alarm and shift totals. The choice runs in a fixed order: the M2000 kind first, then the
 * site settings, then the field's own kind. Device values arrive with "new" flags that the field
 * clears as it takes them; a scan without a new value adds to the silence in Countdown instead.
 * NoDataAlarm holds the silence alarm to one until the next value resets it. Limits act through
 * the route that holds the linked element.
 */
#include "engine/processors/text_field.h"

#include "alarms/alarm_bells.h"
#include "alarms/process_records.h"
#include "model/equip_index.h"
#include "plant/cycle_state.h"
#include "plant/plant_context.h"
#include "engine/processors/count_up.h"
#include "plant/output_readback.h"
#include "engine/processors/value_displays.h"
#include "engine/processors/value_sources.h"
#include "engine/processors/value_text.h"
#include "fieldbus/field_bus_images.h"
#include "mimic/element_display.h"
#include "mimic/level_picture.h"
#include "model/images.h"
#include "model/settings.h"
#include "model/tables.h"
#include "alarms/failure_messages.h"
#include "plant/text_field_view.h"
#include "routes/sequencing/flagged_route_stop.h"
#include "exchange/dalsk_scale.h"
#include "sites/site_value_hooks.h"
#include "util/vb.h"
#include "util/vb_color.h"

#include <cmath>

namespace granary {

namespace {

// LocalControl of a text field.
constexpr quint8 KindModbusAsc = 1;
constexpr quint8 KindM2000 = 3;
// SubKind of a Modbus ASCII field.
constexpr quint8 SubKindInteger = 2;
constexpr quint8 SubKindCounter = 3;

constexpr qint16 FlagPositionCode = 0x1;
constexpr qint16 FlagWeightLimit = 0x8;

// Unanswered requests after which the linked status element shows the device as silent.
constexpr qint16 SilentRequests = 15;
constexpr qint32 MsPerMinute = 60000;

constexpr qint32 ColorFresh = VbRgb(255, 255, 192);
constexpr qint32 ColorNoData = VbRgb(255, 128, 128);
constexpr qint32 ColorOverLimit = VbRgb(255, 50, 50);
constexpr qint32 ColorBelowLimit = VbRgb(230, 230, 230);

// A missing label or a null caption reads as the template text, which Val turns into 0.
QString CaptionOf(const ElementDisplayRecord* label)
{
    return label && !label->Caption.isNull() ? label->Caption : QString::fromUtf16(TextFieldTemplateCaption);
}

// A field without a display record is allowed: the text is dropped, and the rest of the scan still
// keeps state, totals and alarms.
void SetCaption(ElementDisplayRecord* label, const QString& text)
{
    if (label)
        label->Caption = text;
}

void SetBackColor(ElementDisplayRecord* label, qint32 color)
{
    if (label)
        label->BackColor = color;
}

// The low byte of Chan(0).Flags goes with each shift entry; flags of 0x1203 give 3.
quint8 ShiftTag(const EquipRecord& eq)
{
    return quint8(eq.Chan[0].Flags & 0xFF);
}

// The first route (0..23) that holds the linked element, or -1.
int RouteOfLinked(const Tables& t, const EquipRecord& eq)
{
    // Zero means no link and is turned away before the index check.
    const int linked = eq.LinkedEquip;
    if (linked == 0 || !IsEquipIndex(t, linked))
        return -1;
    const auto& marks = t.EquipState[size_t(linked)].RouteMarks;
    for (size_t j = 0; j < marks.size(); ++j)
        if (marks[j] > 0)
            return int(j);
    return -1;
}

// The linked status element shows the device silent (level 1)
// after SilentRequests unanswered requests.
void ShowLinkedStatus(PlantContext& plant, const EquipRecord& eq, qint16 noReply)
{
    const int link = TextFieldView(eq).LinkedStatusElement();
    const Tables& t = plant.tables;
    if (link <= 0 || !IsEquipIndex(t, link) || t.Equip[size_t(link)].InUse == 0)
        return;
    // The fifteenth unanswered request switches the picture; at 14 it is still level 0.
    const int level = noReply >= SilentRequests ? 1 : 0;
    if (t.EquipState[size_t(link)].ShownState != level)
        ShowSiloLevel(plant, link, level);
}

void FirstScanBell(const EquipRecord& eq, EquipStateRecord& st)
{
    st.BellArmed = eq.BellNum != 0 ? VbTrue : VbFalse;
}

// Sets the latch that makes the device fields stop counting silence. Only a new value clears it,
// and the same step puts the fresh colour back.
void RaiseNoDataAlarm(PlantContext& plant, int index, const EquipRecord& eq, EquipStateRecord& st)
{
    SetBackColor(plant.mimic.Element(index), ColorNoData);
    TextFieldState(st).NoDataAlarm() = 1;
    const QString name = FieldText(eq.Name);
    ShowFailureMsg(plant, name);
    AddJournalMsg(plant, name);
    StartAlarmBell(plant, NoDataAlarmBellMs, index);
}

// Silence since the last value; one alarm per silence, none without a limit.
void CountSilence(PlantContext& plant, int index, const EquipRecord& eq, EquipStateRecord& st)
{
    // TimeParam is in minutes here: 5 gives 300000 ms. The alarm comes only once the silence is
    // longer than that, and a limit of 0 counts but never alarms.
    const qint32 limit = qint32(eq.TimeParam) * MsPerMinute;
    CountUpClamped(st.Countdown, plant.cycle.CycleTimeMs);
    if (st.Countdown > limit && limit > 0)
        RaiseNoDataAlarm(plant, index, eq, st);
}

// Shows the first matching counter whose value differs from the caption, then stops. The caption
// itself is the memory of what was shown, so other code that rewrites it makes the next scan see a
// change.
void ControllerCounterField(PlantContext& plant, int index, int c, int k, int n)
{
    Tables& t = plant.tables;
    const EquipRecord& eq = t.Equip[size_t(index)];
    EquipStateRecord& st = t.EquipState[size_t(index)];
    if (eq.Flags & FlagPositionCode)
        return ShowPositionCode(plant, index);

    ElementDisplayRecord* label = plant.mimic.Element(index);
    const bool work = plant.settings.WorkMode;
    // Filled only in demonstration. In work mode it stays 0, so the check before logging keeps
    // just a counter value of 0 out of the shift totals.
    double previous = 0;
    for (const ScaleStatusRecord& entry : plant.tables.Images.ScaleStatus) {
        if (work) {
            if (entry.Node == 0 || entry.Node != c || entry.Card != k || entry.Channel != n)
                continue;
        } else {
            // Demonstration shows the first counter that differs, whatever its address.
            previous = Val(CaptionOf(label));
            // The old number is already saved in previous. With the caption at -1, the comparison
            // below lets through the first entry whose value is not -1.
            SetCaption(label, QStringLiteral("-1"));
        }
        const double current = CaptionNumber(CaptionOf(label)).value_or(-1);
        if (current == entry.Value)
            continue;
        // The first value a field shows after start-up is no change of the
        // counter: only later changes go to the shift totals.
        const bool shownBefore = st.RunState != 0;
        if (st.RunState == 0)
            st.RunState = 1;
        SetCaption(label, QString::number(entry.Value));
        if (shownBefore && entry.Value != previous)
            LogShiftValue(plant, FieldText(eq.TechNum), entry.Value, ShiftTag(eq));
        TextFieldState(st).ShownValue() = entry.Value;
        SendPanelIndicator(plant, index, entry.Value);
        return;
    }
}

// Device and channel numbers start at 1 in the tables and at 0 in the bus images. A new value is
// taken in two steps, one flag per scan; silence is counted only on scans that did not take the
// first flag.
void ModbusAscField(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    const EquipRecord& eq = t.Equip[size_t(index)];
    EquipStateRecord& st = t.EquipState[size_t(index)];
    FieldBusImages& bus = plant.busImages;
    const int device = eq.Chan[0].Controller - 1;
    const int channel = eq.Chan[0].Channel - 1;
    if (device < 0 || device >= ModbusAscDevices)
        return;
    ElementDisplayRecord* label = plant.mimic.Element(index);

    // Done before the kinds part ways, so the linked element follows the replies for integer
    // fields too.
    ShowLinkedStatus(plant, eq, bus.MbAscNoReply.At(device));

    if (plant.cycle.FirstCycle) {
        FirstScanBell(eq, st);
        if (eq.SubKind == SubKindCounter) {
            // PictureFile holds the reading at the last reset as text, and ShownValue becomes the
            // base that is subtracted later. Text that is no number gives a base of 0 and no
            // tooltip.
            const QString base = FieldText(eq.PictureFile);
            const auto value = IsNumeric(base) ? ParseNumber(base) : std::nullopt;
            TextFieldState(st).ShownValue() = value.value_or(0);
            if (value && label) {
                const auto& p = TextFieldView(eq).ResetStamp();
                label->ToolTip = ResetToolTip(p[0], p[1], p[2], p[3], p[4], p[5]);
            }
        }
    }

    // Integer fields compare one value per device with the last one in Total2. They use no flags,
    // channel, shift totals or silence alarm, which is why they leave before the channel is
    // checked.
    if (eq.SubKind == SubKindInteger) {
        const qint32 reading = bus.MbAscValueLong.At(device, 0);
        if (reading != st.Total2) {
            st.Total2 = reading;
            SetCaption(label, QString::number(reading));
        }
        return;
    }

    if (channel < 0 || channel >= ModbusAscChannels)
        return;
    if (bus.MbAscFlags.At(device, channel)) {
        // Clearing the flag uses up the value: a second field on the same device and channel would
        // not see it.
        bus.MbAscFlags.Set(false, device, channel);
        SetCaption(label, bus.MbAscText(device, channel));
        // The device's own reading goes to the totals, even for a counter field that displays the
        // count since its reset.
        LogShiftValue(plant, FieldText(eq.TechNum), bus.ModbusAscValues(device, channel), ShiftTag(eq));
        st.Countdown = 0;
        TextFieldState(st).NoDataAlarm() = 0;
        SetBackColor(label, ColorFresh);
        return;
    }
    // Both flags rise together: a counter shows the value text for one scan
    // and the count since its reset from the next scan on.
    if (bus.MbAscFlags2.At(device, channel)) {
        if (eq.SubKind == SubKindCounter) {
            // With a base of 1000, a reading of 1250 shows 250. A reading below the base shows 0
            // instead of a negative count.
            const double count = bus.ModbusAscValues(device, channel) - TextFieldState(st).ShownValue();
            SetCaption(label, FormatNumber(count < 0 ? 0 : count));
        }
        // Cleared for each kind that gets here, though only a counter uses it.
        bus.MbAscFlags2.Set(false, device, channel);
    }
    if (TextFieldState(st).NoDataAlarm() != 0)
        return;
    CountSilence(plant, index, eq, st);
}

// Takes a new reading if there is one, otherwise counts silence. The weight limit is checked only
// together with a new reading, so a weight that merely stays on the terminal stops nothing more.
void WeighingTerminalField(PlantContext& plant, int index, int terminalNumber)
{
    Tables& t = plant.tables;
    const EquipRecord& eq = t.Equip[size_t(index)];
    EquipStateRecord& st = t.EquipState[size_t(index)];
    FieldBusImages& bus = plant.busImages;
    // The caller passes a byte, 0 to 255; turning 0 away keeps the index below from becoming -1.
    if (terminalNumber == 0)
        return;
    const int terminal = terminalNumber - 1;
    if (terminal >= WeighingTerminals)
        return;
    ElementDisplayRecord* label = plant.mimic.Element(index);

    ShowLinkedStatus(plant, eq, bus.AswikNoReply.At(terminal));

    if (plant.cycle.FirstCycle) {
        FirstScanBell(eq, st);
        // The limit is worked out once, in the first cycle, and kept in Total at ten times the
        // stored mass: 250 becomes 2500. A mass changed later is not picked up by this function.
        st.Total = qint32(TextFieldView(eq).CompletionMass()) * 10;
    }

    if (bus.AswikState.At(terminal)) {
        bus.AswikState.Set(false, terminal);
        SetCaption(label, bus.AswikText(terminal));
        st.Countdown = 0;
        TextFieldState(st).NoDataAlarm() = 0;
        SetBackColor(label, ColorFresh);
        if ((eq.Flags & FlagWeightLimit) && bus.AswikWeight(terminal) >= st.Total) {
            // Route 0 is a real route, so the test is for 0 or more; -1 means no route holds the
            // linked element.
            if (const int route = RouteOfLinked(t, eq); route >= 0)
                StopFlaggedRouteEquip(plant, route);
        }
        return;
    }
    // Silence counts only while the supervised element belongs to a route,
    // and, as for every device, only with a limit set.
    if (TextFieldState(st).NoDataAlarm() != 0 || RouteOfLinked(t, eq) < 0)
        return;
    CountSilence(plant, index, eq, st);
}

// Relies on ProcessTextField having checked the index. The port's single "new" flag is shared by
// all fields, and a text that is no number is still shown but stored as 0.
void ScalePortField(PlantContext& plant, int index)
{
    DalskScale* port = plant.valueLinks.ScalePort;
    if (!port || !port->ScaleWeightNew)
        return;
    // The first field evaluated after a reading takes it.
    port->ScaleWeightNew = false;
    SetCaption(plant.mimic.Element(index), port->ScaleWeightText);
    TextFieldState(plant.tables.EquipState[size_t(index)]).ShownValue()
        = ParseNumber(port->ScaleWeightText).value_or(0);
}

QString TwoDigits(int value)
{
    const QString text = QString::number(value);
    return text.size() < 2 ? QLatin1Char('0') + text : text;
}

}  // namespace

QString ResetToolTip(int day, int month, int year, int hour, int minute, int second)
{
    return QStringLiteral("Сброшено  ") + TwoDigits(day) + QLatin1Char('.') + TwoDigits(month) + QLatin1Char('.')
        + QString::number(year) + QStringLiteral("    ") + TwoDigits(hour) + QLatin1Char(':') + TwoDigits(minute)
        + QLatin1Char(':') + TwoDigits(second);
}

// Works on changes of weight only. With a limit of 100, a rise from 99 to 100 colours the field
// and stops the route, 101 stops it again without recolouring, and a fall to 98 brings the normal
// colour back.
void ShowM2000Weight(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[size_t(index)];
    EquipStateRecord& st = t.EquipState[size_t(index)];
    const int device = eq.Chan[0].Controller - 1;
    if (device < 0 || device >= WeighingTerminals)
        return;
    const QVariant data = plant.tables.Images.ScaleData.At(device, 0, 5);
    double weight = 0;
    // An empty cell counts as a weight of 0, while a cell that holds no finite number leaves the
    // field as it was.
    if (data.isValid()) {
        bool ok = false;
        weight = data.toDouble(&ok);
        if (!ok || !std::isfinite(weight))
            return;
    }
    if (weight == TextFieldState(st).ShownValue())
        return;
    ElementDisplayRecord* label = plant.mimic.Element(index);
    SetCaption(label, FormatNumber(weight));
    TextFieldState(st).ShownValue() = weight;
    if (!(eq.Flags & FlagWeightLimit))
        return;
    if (float(weight) >= TextFieldView(eq).M2000Task()) {
        // ShownState remembers which side of the limit was coloured last, so the background is set
        // only on a crossing.
        if (st.ShownState != 1) {
            SetBackColor(label, ColorOverLimit);
            st.ShownState = 1;
        }
        // Every change of the weight at or above the limit stops the route again.
        if (const int route = RouteOfLinked(t, eq); route >= 0)
            StopFlaggedRouteEquip(plant, route);
    } else if (st.ShownState != 0) {
        SetBackColor(label, ColorBelowLimit);
        st.ShownState = 0;
    }
}

void ProcessTextField(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[size_t(index)];
    // Comes before the byte check, because this kind reads only the controller number and checks
    // its range itself.
    if (eq.LocalControl == KindM2000)
        return ShowM2000Weight(plant, index);
    const SiteProfile& site = plant.settings.Site;
    if (site.HasScaleTotalFields())
        return ShowScaleTotals(plant, index);

    // The address is read as bytes.
    const int c = eq.Chan[0].Controller;
    const int k = eq.Chan[0].Card;
    const int n = eq.Chan[0].Channel;
    const auto isByte = [](int v) { return v >= 0 && v <= 255; };
    if (!isByte(c) || !isByte(k) || !isByte(n))
        return;

    if (site.HasScaleTerminalPort())
        return ScalePortField(plant, index);
    // The site setting makes every field that gets this far a Modbus ASCII field; without it only
    // fields of that kind are, and the others go to a terminal or a controller counter.
    if (!site.HasModbusAscTextFields() && eq.LocalControl != KindModbusAsc) {
        if (!site.HasWeighingTerminalFields())
            return ControllerCounterField(plant, index, c, k, n);
        return WeighingTerminalField(plant, index, c);
    }
    ModbusAscField(plant, index);
}

}  // namespace granary
