#include "routes/building/route_spinners.h"

#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "model/equip_index.h"
#include "model/equip_kinds.h"
#include "model/main_window_display.h"
#include "model/silo_groups.h"
#include "model/silo_view.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "plant/pulse_view.h"
#include "routes/building/route_build_state.h"
#include "routes/building/route_link_lists.h"
#include "routes/building/route_selection.h"
#include "util/vb.h"
#include "util/vb_color.h"

#include <algorithm>

namespace granary {

namespace {

constexpr int LastPlace = SiloGroupPlaces - 1;
constexpr qint16 MarkerBit = qint16(0x8000);
constexpr int RepairBit = 0x80;

// Section of place p, rounding down (-1 for p = -1).
int SectionOf(int p)
{
    return p < 0 ? (p - SiloPlaces + 1) / SiloPlaces : p / SiloPlaces;
}

int SlotOf(int p)
{
    return ((p % SiloPlaces) + SiloPlaces) % SiloPlaces;
}

// The silo group of silo element `index`: its group number 1..36. A number
// outside the table has no group, so the element shows no silo.
const SiloGroupRecord* GroupOf(const Tables& t, int index)
{
    if (!IsEquipIndex(t, index))
        return nullptr;
    const int g = SiloView(t.Equip[size_t(index)]).SiloGroup();
    if (g < 1 || g > SiloGroupCount)
        return nullptr;
    return &t.SiloGroups[size_t(g - 1)];
}

// The number a silo word shows: hundreds in bits 8..14, units in bits 0..6.
int SiloNumber(qint16 word)
{
    const int v = word & 0x7FFF;
    return (v >> 8) * 100 + (v & 127);
}

QString SiloText(qint16 prefix, qint16 word)
{
    const int n = SiloNumber(word);
    QString text = QString::number(prefix);
    if (n < 10)
        text += QLatin1Char('0');
    text += QString::number(n);
    if (word & MarkerBit)
        text += QLatin1Char('*');
    return text;
}

// The silo a displayed place names: the tripper target and the repair mark.
void TakeSiloWord(EquipStateRecord& st, const SiloSectionRecord& section, int slot)
{
    SiloState(st).TripperTarget() = section.PosCodes[size_t(slot)];
    st.InRepair = (section.Silos[size_t(slot)] & RepairBit) ? 1 : 0;
}

const MimicElementRecord* Layout(const PlantContext& plant, int index)
{
    return plant.mimic.Layout ? plant.mimic.Layout->Element(index) : nullptr;
}

}  // namespace

void SiloSpinnerState::Size(int equipCount)
{
    const size_t n = size_t(std::max(equipCount, 0)) + 1;
    SiloFill.assign(n, 0);
    SiloSpinPrev.assign(n, 0);
    SiloFillSaved.assign(n, 0);
}

QString SiloBoxText(const PlantContext& plant, int index)
{
    const ElementDisplayRecord* d = plant.mimic.Find(index);
    return d ? d->Caption : QString();
}

void SetSiloBoxText(PlantContext& plant, const SiloSpinnerHooks& hooks, int index, const QString& text)
{
    ElementDisplayRecord* d = plant.mimic.Element(index);
    if (!d)
        return;
    // An empty text is still a text: the box shows it, not the template's.
    d->Caption = text.isNull() ? QStringLiteral("") : text;
    txtSyl_Change(plant, hooks, index);
}

void txtSyl_Change(PlantContext& plant, const SiloSpinnerHooks& hooks, int index)
{
    Tables& t = plant.tables;
    const int route = hooks.curRouteNum ? hooks.curRouteNum() : 0;
    if (route < 1 || size_t(route) > t.Routes.size() || !IsEquipIndex(t, index))
        return;
    RouteRecord& r = t.Routes[size_t(route - 1)];
    const QString text = SiloBoxText(plant, index).leftJustified(32, QLatin1Char(' '), true);
    // A number names a silo of the route being composed or prepared. Typed
    // while the route on the toolbar is at rest, it would be carried into the
    // next composition of that route unseen; typed while the route runs, it
    // would rename the silos its run fills. An emptied box still takes the
    // number back from a route at rest.
    const bool composed = r.Status == 1 || r.Status == 2;
    const bool atRest = r.Status == 0 || r.Status == 6;
    if (!composed && !(atRest && text.trimmed().isEmpty()))
        return;
    if (t.Equip[size_t(index)].PointRole == 1)
        r.NumBegTerminal = text;
    else
        r.NumEndTerminal = text;
}

void ExcludeSilo(PlantContext& plant, int route, int index)
{
    if (!IsEquipIndex(plant.tables, index))
        return;
    const EquipRecord& e = plant.tables.Equip[size_t(index)];
    for (int k = 0; k < 6; ++k) {
        if (e.PrevLinks[size_t(k)] != 0)
            RemoveRouteSilo(plant, route, e.PrevLinks[size_t(k)]);
    }
}

void IncludeSilo(PlantContext& plant, const SiloSpinnerState& state, const SiloSpinnerHooks& hooks, int route, int index)
{
    Tables& t = plant.tables;
    const SiloGroupRecord* group = GroupOf(t, index);
    if (!group || !state.Holds(index))
        return;
    const int p = state.SiloFill[size_t(index)];
    const int k = SectionOf(p);
    if (k < 0 || k > 2) {
        SetSiloBoxText(plant, hooks, index, QString());
        return;
    }
    const SiloSectionRecord& section = group->Sections[size_t(k)];
    const int j = SlotOf(p);
    const qint16 word = section.Silos[size_t(j)];
    EquipStateRecord& st = t.EquipState[size_t(index)];
    TakeSiloWord(st, section, j);
    if (section.Param2 <= 0 || SiloNumber(word) == 0) {
        SetSiloBoxText(plant, hooks, index, QString());
        return;
    }
    SetSiloBoxText(plant, hooks, index, SiloText(section.Param2, word));
    const qint16 sluice = t.Equip[size_t(index)].PrevLinks[size_t(k)];
    if (sluice != 0)
        AddRouteSilo(plant, route, sluice);
}

void updSyl_Change(PlantContext& plant, SiloSpinnerState& state, const SiloSpinnerHooks& hooks, int index, int value)
{
    Tables& t = plant.tables;
    if (!IsEquipIndex(t, index) || !state.Holds(index))
        return;
    EquipStateRecord& st = t.EquipState[size_t(index)];
    // A silo whose route is selected or further on keeps its silo.
    if (st.RouteState >= 2)
        return;
    qint16& fill = state.SiloFill[size_t(index)];
    qint16& prev = state.SiloSpinPrev[size_t(index)];
    const int d = value > prev ? 1 : value < prev ? -1 : 0;
    prev = qint16(std::clamp(value, -32768, 32767));
    const SiloGroupRecord* group = GroupOf(t, index);
    if (!group)
        return;
    fill = qint16(std::clamp(fill + d, 0, LastPlace));
    SetSiloBoxText(plant, hooks, index, QString());

    bool found = false;
    for (int pass = 0; pass < 3 && !found; ++pass) {
        const int k = SectionOf(fill);
        if (k < 0)
            return;  // down past place 0: the box stays empty until the next click
        const SiloSectionRecord& section = group->Sections[size_t(k)];
        if (section.Param2 == 0) {
            // An absent section is passed over in the click's direction.
            fill = qint16(d > 0 ? std::min((k + 1) * SiloPlaces, LastPlace) : d < 0 ? k * SiloPlaces - 1 : k * SiloPlaces);
            continue;
        }
        if (d > 0) {
            for (int j = SlotOf(fill); j < SiloPlaces; ++j) {
                if (section.Silos[size_t(j)] != 0) {
                    found = true;
                    break;
                }
                if (fill >= LastPlace)
                    break;  // the group ends at its last place
                ++fill;
            }
        } else if (d < 0) {
            for (int j = SlotOf(fill); j >= 0; --j) {
                if (section.Silos[size_t(j)] != 0) {
                    found = true;
                    break;
                }
                --fill;
            }
        }
    }
    if (found)
        state.SiloFillSaved[size_t(index)] = fill;
    else
        fill = state.SiloFillSaved[size_t(index)];

    const int k = std::clamp(SectionOf(fill), 0, 2);
    const int j = SlotOf(fill);
    const SiloSectionRecord& section = group->Sections[size_t(k)];
    const qint16 prefix = section.Param2;
    const qint16 word = section.Silos[size_t(j)];
    SiloState(st).TripperTarget() = section.PosCodes[size_t(j)];
    if (prefix <= 0)
        fill = qint16(k + 1 > 2 ? 0 : (k + 1) * SiloPlaces);
    const QString marker = (word & MarkerBit) ? QStringLiteral("*") : QString();
    st.InRepair = (word & RepairBit) ? 1 : 0;
    if (prefix > 0 && word != 0) {
        const QString text = SiloText(prefix, word);
        if (ElementDisplayRecord* d = plant.mimic.Element(index))
            d->BackColor = VbWhite;
        SetSiloBoxText(plant, hooks, index, text);
        t.Equip[size_t(index)].PictureFile = text.leftJustified(64, QLatin1Char(' '), true);
        const int r = st.OwnerRoute - 1;
        const quint8 role = t.Equip[size_t(index)].PointRole;
        if (r >= 0 && (role == 1 || role == 2)) {
            ExcludeSilo(plant, r, index);
            IncludeSilo(plant, state, hooks, r, index);
        }
        return;
    }
    // No silo at the place: the composition in progress is cancelled, when
    // there is one.
    const int sel = hooks.selRouteNum ? hooks.selRouteNum() : 0;
    if (sel >= 1 && hooks.resetSelectRoute)
        hooks.resetSelectRoute(sel - 1);
    SetSiloBoxText(plant, hooks, index, marker);
}

void UpDown1_Change(PlantContext& plant, int value)
{
    VariantSelectorDisplay& sel = plant.mainWindow.routeBuilding.variantSelector;
    const int route = plant.routeBuild.SelRouteEdit;
    if (route == 0) {
        sel.Visible = false;
        sel.txtNumVar.clear();
        return;
    }
    sel.Value = value;
    ShowEquipBusyMsg(plant, ApplyRouteVariant(plant, route - 1, value - 1));
}

qint32 UnsentValueColor()
{
    return VbRgb(208, 208, 208);
}

namespace {

bool StepsRealValue(const PlantContext& plant, int index)
{
    return IsEquipIndex(plant.tables, index) && plant.tables.Equip[size_t(index)].Flags == 5;
}

void ShowSetValue(PlantContext& plant, int index, double value, bool grey)
{
    if (ElementDisplayRecord* d = plant.mimic.Element(index)) {
        d->Caption = FormatNumber(value);
        if (grey)
            d->TextBackColor = UnsentValueColor();
    }
}

}  // namespace

void UpDownPer_Change(PlantContext& plant, int index)
{
    if (!IsEquipIndex(plant.tables, index) || StepsRealValue(plant, index))
        return;
    if (ElementDisplayRecord* d = plant.mimic.Element(index))
        d->TextBackColor = UnsentValueColor();
}

void UpDownPer_DownClick(PlantContext& plant, int index)
{
    if (!StepsRealValue(plant, index))
        return;
    const MimicElementRecord* e = Layout(plant, index);
    EquipStateRecord& st = plant.tables.EquipState[size_t(index)];
    RegulatorState(st).Setpoint() -= e ? e->SpinStep : 0.0;
    const double min = e ? e->SpinMin : 0;
    if (RegulatorState(st).Setpoint() <= min) {
        RegulatorState(st).Setpoint() = min;
        ShowSetValue(plant, index, RegulatorState(st).Setpoint(), false);
        return;
    }
    ShowSetValue(plant, index, RegulatorState(st).Setpoint(), true);
}

void UpDownPer_UpClick(PlantContext& plant, int index)
{
    if (!StepsRealValue(plant, index))
        return;
    const MimicElementRecord* e = Layout(plant, index);
    EquipStateRecord& st = plant.tables.EquipState[size_t(index)];
    RegulatorState(st).Setpoint() += e ? e->SpinStep : 0.0;
    const double max = e ? e->SpinMax : 0;
    if (RegulatorState(st).Setpoint() > max) {
        // The top of the range is stored; the box keeps what it showed.
        RegulatorState(st).Setpoint() = max;
        return;
    }
    ShowSetValue(plant, index, RegulatorState(st).Setpoint(), true);
}

}  // namespace granary
