#pragma once
// The silo-system window (prop_Silo) and its tripper-car window as logic: a
// viewer of one silo-system element (mode 7) and its silo group. The operator
// browses the corps and silos and marks a silo in repair or back in service,
// which is written to <ProjectBase>.syl at once; everything else is shown only.
// The window's state (group, corps, silo) is one set for the station and is
// kept from one opening to the next.
#include "model/equip_record.h"
#include "model/silo_groups.h"

#include <QString>
#include <array>

namespace granary {

struct PlantContext;

namespace SiloSystemText {
inline const QString Silo = QStringLiteral("силос");
inline const QString Corps = QStringLiteral("силкорпус ");
}  // namespace SiloSystemText

// Silo number of a silo word (bits 0..6) with two digits at least, empty for 0.
QString SiloNumberText(qint16 word);
// "силос", the number text and "*" when the marker (bit 15) is set.
QString SiloButtonCaption(qint16 word);

// What prop_Silo shows; the window mirrors it after every step.
struct SiloSystemView
{
    QString Caption;
    QString Name;
    bool Start = false;  // "начало", else "конец"
    QString Eq;  // "eq=<element>"
    QString Sy;  // "sy=<group>"
    std::array<QString, 3> SectionCaptions {};
    int CheckedSection = -1;  // -1: no section chosen in this opening
    bool SilosEnabled = false;
    std::array<QString, SiloPlaces> SiloCaptions {};
    int CheckedSilo = -1;
    QString CorpsNumber;
    QString SiloNumber;
    QString Row;
    bool Marker = false;
    bool Repair = false;
    int PosCode = 0;  // the spinner, 0..64
    QString Aspiration;
    bool PositionBoxShown = false;  // the code box, its spinner and "подтвердить"
    bool TripperShown = false;  // PosSet: "ТЕЛЕЖКА", "код позиции", "удалить" too
    bool PositionTicked = false;  // "позиция тележки"
};

class SiloSystemDialog
{
public:
    explicit SiloSystemDialog(PlantContext& plant);

    // Load for element `element`: links its silo group (the lowest free one
    // when it has none). A link above 36, or no free group left, links and
    // writes nothing; the window then shows no silos. False when `element`
    // is no item.
    bool Form_Load(int element);
    // The first activation after a load: marks the element, selects its
    // lowest shown corps and switches the tripper controls on when it has one.
    void Form_Activate();

    void optSylcor_Click(int section);
    void optSyl_Click(int silo);
    // The operator's click on "ремонт": the current silo word's bit 7 and the
    // group written at once. False (nothing changed) before a silo was shown
    // in this opening, or without a group; a failed write is logged, the
    // mark stays in memory.
    bool chkRep_Click(bool ticked);

    void PosSet();
    void PosReSet();

    // Writes group `group` (0..35) to <ProjectBase>.syl; false, with one log
    // line, when it cannot.
    bool SaveSyl(int group);

    int Element() const { return element_; }
    int Group() const { return group_; }  // -1: the element has no group
    int Section() const { return section_; }
    int Silo() const { return silo_; }
    const SiloSystemView& View() const { return view_; }

private:
    EquipRecord& Eq() const;
    SiloSectionRecord* CurrentSection() const;
    void RefreshSiloButton(int j);
    void ShowSilo(int j);

    PlantContext& plant_;
    int element_ = 0;
    int group_ = -1;
    int section_ = 0;
    int silo_ = 0;
    QString siloNumberText_;
    bool siloShown_ = false;  // a silo was shown since the last load
    SiloSystemView view_;
};

// What prop_TrippingCar shows: rows 0..7 of the element's channel table.
struct TripperCarView
{
    struct Row
    {
        bool Present = false;
        QString Controller;
        QString Card;
        QString Channel;
        bool Phase = false;  // "=1?", shown on rows 2 and 5
    };
    std::array<Row, 8> Rows {};
    QString PositionController;
    QString PositionCard;
    QString TimeOut;
};

// Load of the tripper-car window: every row with a flag word is shown present
// and gets its present bit (bit 0) in memory.
TripperCarView LoadTripperCar(EquipRecord& eq);

}  // namespace granary
