#include "sites/ob_dulrek2.h"

#include "alarms/process_records.h"
#include "fieldbus/field_bus_images.h"
#include "mimic/element_display.h"
#include "mimic/level_picture.h"
#include "model/equip_index.h"
#include "model/tables.h"
#include "plant/cycle_state.h"
#include "plant/machine_view.h"
#include "plant/plant_context.h"
#include "plant/text_field_view.h"
#include "util/text_trim.h"
#include "util/vb.h"
#include "util/vb_color.h"

namespace granary {

namespace {

// Unanswered requests from which a device counts as silent.
constexpr qint16 SilentRequests = 15;
constexpr qint32 ColorLinkWorking = VbRgb(240, 240, 240);
constexpr qint32 ColorLinkLost = VbRgb(255, 100, 100);

// Display selector of a field (the byte after LocalControl).
constexpr quint8 ShowTotal = 0;
constexpr quint8 ShowFunction5 = 1;
constexpr quint8 ShowWeight = 2;

// The shift log numbers its records 0..255.
constexpr qint16 LastShiftRecord = 255;

// The name a total is logged under: the fixed-width text up to its first NUL, trimmed.
QString LoggedName(const QString& fixed)
{
    const qsizetype nul = fixed.indexOf(QChar(0));
    return Trim(nul < 0 ? fixed : fixed.left(nul));
}

}  // namespace

void Dulrek2Site::ShowScaleTotals(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[size_t(index)];
    EquipStateRecord& st = t.EquipState[size_t(index)];
    const int device = eq.Chan[0].Controller - 1;
    const int channel = eq.Chan[0].Channel - 1;
    if (device < 0 || device >= ModbusAscDevices || channel < 0 || channel >= ModbusAscChannels)
        return;
    FieldBusImages& bus = plant.busImages;
    ElementDisplayRecord* label = plant.mimic.Element(index);
    const auto show = [label](auto set) {
        if (label)
            set(*label);
    };
    // Per item: ShownState is the link colour shown (1 working), Total the
    // function-5 value and Total2 the weight last taken over.
    const qint16 unanswered = bus.MbAscNoReply.At(device);
    if (unanswered < SilentRequests && st.ShownState == 0) {
        st.ShownState = 1;
        show([](ElementDisplayRecord& d) { d.BackColor = ColorLinkWorking; });
    } else if (unanswered >= SilentRequests && st.ShownState != 0) {
        st.ShownState = 0;
        show([](ElementDisplayRecord& d) { d.BackColor = ColorLinkLost; });
    }

    const quint8 selector = eq.SubKind;
    const qint32 value = bus.MbAscFn5Value.At(device);
    if (value != st.Total) {
        st.Total = value;
        if (selector == ShowFunction5)
            show([value](ElementDisplayRecord& d) { d.Caption = QString::number(value); });
    }
    if (selector == ShowWeight) {
        const qint32 weight = bus.MbAscValueLong.At(device, 0);
        if (weight != st.Total2) {
            st.Total2 = weight;
            show([weight](ElementDisplayRecord& d) { d.Caption = QString::number(weight) + QStringLiteral(" кг"); });
        }
    }

    if (!bus.MbAscFlags.At(device, channel))
        return;
    bus.MbAscFlags.Set(false, device, channel);
    const double total = bus.ModbusAscValues(device, channel);
    // A record number the shift log cannot hold skips the log, not the display.
    const qint16 record = eq.Chan[0].Flags;
    if (record >= 0 && record <= LastShiftRecord)
        LogShiftValue(plant, LoggedName(eq.TechNum), total, quint8(record));
    st.Countdown = 0;
    TextFieldState(st).NoDataAlarm() = 0;
    const QString text = FormatNumber(total);
    show([&text, selector](ElementDisplayRecord& d) {
        d.ToolTip = QStringLiteral("Тотальный счетчик=") + text + QStringLiteral("кг");
        if (selector == ShowTotal)
            d.Caption = text;
    });
}

void Dulrek2Site::ShowValveState(PlantContext& plant, int index)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index))
        return;
    const EquipRecord& eq = t.Equip[size_t(index)];
    EquipStateRecord& st = t.EquipState[size_t(index)];
    const bool toolTips = MachineView(eq).ShowsValveToolTips() > 0;
    ElementDisplayRecord* picture = plant.mimic.Element(index);
    const auto setToolTip = [picture, toolTips](const QString& text) {
        if (toolTips && picture)
            picture->ToolTip = text;
    };
    if (plant.cycle.FirstCycle)
        setToolTip(QStringLiteral("ОТКРЫТО"));
    const int device = eq.Chan[1].Controller;
    const int byte = eq.Chan[1].Card;
    const int bit = eq.Chan[1].Channel;
    if (device < 1 || device > ModbusAscDevices || byte < 1 || byte > 4 || bit < 1 || bit > 8)
        return;
    // The valve's state (0 open, 1 closed) is its run state: no machine
    // processor runs for these pictures.
    const qint16 closed = (plant.busImages.MbAscInputs.At(device - 1, byte - 1) >> (bit - 1)) & 1;
    if (closed == st.RunState)
        return;
    st.RunState = closed;
    setToolTip(closed ? QStringLiteral("ЗАКРЫТО") : QStringLiteral("ОТКРЫТО"));
    ShowSiloLevel(plant, index, closed);
}

}  // namespace granary
