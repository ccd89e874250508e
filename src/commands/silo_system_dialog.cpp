/*
 * Holds the state behind the silo-system window and turns clicks into table changes and view
 * fields. Form_Load binds an element to a silo group and must succeed before Form_Activate, which
 * uses the element index unchecked. Selecting a corps refreshes its buttons and shows its first
 * silo, and showing a silo is what lets chkRep_Click change the repair bit and write the group.
 * LoadTripperCar stands apart and fills its own view straight from an equipment record.
 */
#include "commands/silo_system_dialog.h"

#include "exchange/silo_file.h"
#include "model/equip_index.h"
#include "model/settings.h"
#include "model/silo_view.h"
#include "model/tables.h"
#include "plant/plant_context.h"
#include "util/text_trim.h"

#include <QLoggingCategory>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcSiloSystem, "granary.silos.system")

constexpr qint16 RepairBit = 0x0080;
constexpr int HighestPosCode = 64;  // what the code spinner can show

bool Marked(qint16 word)
{
    return (word & 0x8000) != 0;
}

}  // namespace

QString SiloNumberText(qint16 word)
{
    // Bit 7 and above are masked off, so 0x0385 gives 05; a number above 99 keeps its three
    // digits.
    const int number = word & 0x7F;
    return number == 0 ? QString() : QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString SiloButtonCaption(qint16 word)
{
    return SiloSystemText::Silo + SiloNumberText(word) + (Marked(word) ? QStringLiteral("*") : QString());
}

SiloSystemDialog::SiloSystemDialog(PlantContext& plant)
    : plant_(plant)
{
}

EquipRecord& SiloSystemDialog::Eq() const
{
    return plant_.tables.Equip[size_t(element_)];
}

// Null when no group is linked. RefreshSiloButton and ShowSilo dereference the result untested, as
// their callers have already checked it.
SiloSectionRecord* SiloSystemDialog::CurrentSection() const
{
    if (group_ < 0 || group_ >= SiloGroupCount || section_ < 0 || section_ > 2)
        return nullptr;
    return &plant_.tables.SiloGroups[size_t(group_)].Sections[size_t(section_)];
}

bool SiloSystemDialog::Form_Load(int element)
{
    Tables& t = plant_.tables;
    if (!IsEquipIndex(t, element))
        return false;
    element_ = element;
    // Bars the repair mark until a silo is shown again: section_ and silo_ keep their values from
    // the previous opening and may not fit the new element.
    siloShown_ = false;
    view_ = SiloSystemView {};
    EquipRecord& eq = Eq();
    view_.Caption = TrimPlanText(eq.Name);
    view_.Name = view_.Caption;
    view_.Start = eq.PointRole == 1;

    auto link = SiloView(eq).SiloGroup();
    group_ = -1;
    // The element stores its link counted from 1, with 0 for none, while group_ counts from 0:
    // link 3 is group_ 2.
    if (link > 0 && link <= SiloGroupCount) {
        group_ = link - 1;
    } else if (link == 0) {
        for (int g = 0; g < SiloGroupCount; ++g) {
            // GroupNo 0 marks a free group. The link goes onto the element here and the owner onto
            // the group below, so both sides agree.
            if (t.SiloGroups[size_t(g)].GroupNo == 0) {
                group_ = g;
                SiloView(eq).SiloGroup() = qint16(g + 1);
                break;
            }
        }
    }
    if (group_ >= 0) {
        t.SiloGroups[size_t(group_)].GroupNo = qint16(element);
    } else {
        // Taking a group another element may own would mix two silo systems.
        qCWarning(lcSiloSystem).noquote()
            << (link == 0 ? QStringLiteral("item %1: no free silo group left; nothing linked").arg(element)
                          : QStringLiteral("item %1: silo group %2 is no group of 1..%3; nothing linked")
                                .arg(element)
                                .arg(link)
                                .arg(SiloGroupCount));
    }
    view_.Eq = QStringLiteral("eq=%1").arg(element);
    view_.Sy = group_ >= 0 ? QStringLiteral("sy=%1").arg(group_) : QStringLiteral("sy=");
    return true;
}

void SiloSystemDialog::Form_Activate()
{
    EquipRecord& eq = Eq();
    SiloView(eq).PropertiesShown() = 1;
    view_.PositionBoxShown = true;
    view_.SiloCaptions.fill(QString());
    const int mask = SiloView(eq).SiloCorpsMask();
    for (int s = 0; s < 3; ++s) {
        // The lowest set bit wins: mask 6 (binary 110) opens section 1 and stops.
        if (mask & (1 << s)) {
            optSylcor_Click(s);
            break;
        }
    }
    view_.Name = TrimPlanText(eq.Name);
    if (!view_.Name.isEmpty())
        view_.Caption = view_.Name;
    if (SiloView(eq).TripperCar() != 0) {
        view_.PositionTicked = true;
        PosSet();
    }
}

void SiloSystemDialog::optSylcor_Click(int section)
{
    if (section < 0 || section > 2)
        return;
    const Tables& t = plant_.tables;
    const int fan = Eq().PrevLinks[size_t(section)];
    view_.Aspiration = fan != 0 && IsEquipIndex(t, fan) ? TrimPlanText(t.Equip[size_t(fan)].Name) : QString();
    // Clears the caption of the section being left, so it must run before section_ takes the new
    // index.
    view_.SectionCaptions[size_t(section_)].clear();
    section_ = section;
    view_.CheckedSection = section;
    const SiloSectionRecord* s = CurrentSection();
    // Param2 is the corps number, and 0 means this section has no corps. Setting the mask bit lets
    // a later activation find the corps.
    if (s && s->Param2 != 0) {
        SiloView(Eq()).SiloCorpsMask() |= qint16(1 << section);
        view_.CorpsNumber = QString::number(s->Param2);
        view_.SectionCaptions[size_t(section)] = SiloSystemText::Corps + view_.CorpsNumber;
        view_.SilosEnabled = true;
        // Each pass overwrites Marker, Repair and siloNumberText_, which end up describing the
        // last silo; optSyl_Click(0) must follow to set them for the silo on show.
        for (int j = 0; j < SiloPlaces; ++j)
            RefreshSiloButton(j);
        optSyl_Click(0);
        return;
    }
    view_.SilosEnabled = false;
    view_.SiloCaptions.fill(QString());
    view_.CheckedSilo = -1;
    view_.PosCode = 0;
    view_.CorpsNumber.clear();
    view_.SiloNumber.clear();
    view_.Row.clear();
    view_.SectionCaptions[size_t(section)] = SiloSystemText::Corps;
    // No silo of this corps is on show, so "ремонт" has nothing to mark.
    siloShown_ = false;
}

void SiloSystemDialog::RefreshSiloButton(int j)
{
    const qint16 word = CurrentSection()->Silos[size_t(j)];
    view_.Marker = Marked(word);
    view_.Repair = (word & RepairBit) != 0;
    siloNumberText_ = SiloNumberText(word);
    view_.SiloCaptions[size_t(j)] = SiloButtonCaption(word);
}

void SiloSystemDialog::optSyl_Click(int silo)
{
    const SiloSectionRecord* s = CurrentSection();
    if (silo < 0 || silo >= SiloPlaces || !s || s->Param2 == 0)
        return;
    ShowSilo(silo);
}

void SiloSystemDialog::ShowSilo(int j)
{
    const SiloSectionRecord& s = *CurrentSection();
    silo_ = j;
    view_.CheckedSilo = j;
    const qint16 word = s.Silos[size_t(j)];
    view_.Marker = Marked(word);
    // For a marked silo the shift copies the sign bit down, and the mask removes it: 0x8385 gives
    // row 3, number 05, with repair and marker set.
    view_.Row = QString::number((word >> 8) & 0x7F);
    view_.SiloNumber = SiloNumberText(word);
    if (view_.SiloNumber.isEmpty())
        view_.Marker = false;
    siloNumberText_ = view_.SiloNumber;
    view_.SiloCaptions[size_t(j)] = SiloButtonCaption(word);
    const qint16 code = s.PosCodes[size_t(j)];
    // A stored code outside 0..64 is shown as 0, while the table keeps its value.
    view_.PosCode = code >= 0 && code <= HighestPosCode ? code : 0;
    view_.Repair = (word & RepairBit) != 0;
    siloShown_ = true;
}

bool SiloSystemDialog::chkRep_Click(bool ticked)
{
    SiloSectionRecord* s = CurrentSection();
    if (!siloShown_ || !s || s->Param2 == 0 || silo_ < 0 || silo_ >= SiloPlaces)
        return false;
    qint16& word = s->Silos[size_t(silo_)];
    // Bit 7 alone changes: 0x0305 becomes 0x0385 when ticked and goes back when unticked.
    word = ticked ? qint16(word | RepairBit) : qint16(word & ~RepairBit);
    view_.Repair = ticked;
    SaveSyl(group_);
    // True reports that the mark changed in memory, not that the file was written.
    return true;
}

void SiloSystemDialog::PosSet()
{
    // Form_Activate tests this word, so the tripper controls come back at the next activation.
    SiloView(Eq()).TripperCar() = 1;
    view_.TripperShown = true;
    view_.PositionBoxShown = true;
}

void SiloSystemDialog::PosReSet()
{
    SiloView(Eq()).TripperCar() = 0;
    view_.TripperShown = false;
    view_.PositionBoxShown = false;
}

bool SiloSystemDialog::SaveSyl(int group)
{
    if (group < 0 || group >= SiloGroupCount)
        return false;
    if (SaveSiloGroup(plant_.settings.ProjectBase, group, plant_.tables.SiloGroups[size_t(group)]))
        return true;
    qCWarning(lcSiloSystem).noquote()
        << QStringLiteral("silo group %1 not written to %2.syl; the file keeps its record")
               .arg(group)
               .arg(plant_.settings.ProjectBase);
    return false;
}

TripperCarView LoadTripperCar(EquipRecord& eq)
{
    TripperCarView v;
    for (int i = 0; i < int(v.Rows.size()); ++i) {
        ChanRecord& c = eq.Chan[size_t(i)];
        if (c.Flags == 0)
            continue;
        // The zero test above must come first, or this bit would turn empty rows into present
        // ones.
        c.Flags = qint16(c.Flags | 1);
        TripperCarView::Row& row = v.Rows[size_t(i)];
        row.Present = true;
        row.Controller = QString::number(c.Controller);
        row.Card = QString::number(c.Card);
        row.Channel = QString::number(c.Channel);
        row.Phase = (c.Flags & 2) != 0;
    }
    const qint16 word = SiloView(eq).TripperControllerWord();
    if (word != 0) {
        // Taken as unsigned because a word with bit 15 set would otherwise divide to a negative
        // number: 0x8103 gives controller 129 and card 3.
        const quint16 bits = quint16(word);
        v.PositionController = QString::number(bits / 256);
        v.PositionCard = QString::number(bits & 0xFF);
    }
    v.TimeOut = QString::number(eq.TimeParam);
    return v;
}

}  // namespace granary
