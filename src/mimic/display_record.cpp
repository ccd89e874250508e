/*
 * Holds the table of mimic elements, one record per equipment slot, and names the control array
 * behind a kind. Size must run first, since it lays out the slots; the creators then fill them
 * through Element, and Created counts the filled ones.
 */
#include "mimic/display_record.h"

#include "util/twips.h"

#include <algorithm>

namespace granary {

QString MimicElementKindName(MimicElementKind kind)
{
    switch (kind) {
    case MimicElementKind::None:
        return {};
    case MimicElementKind::PictureImage:
    // Several kinds share one array name, here and for the pulse kinds, so a name cannot be turned
    // back into a kind.
    case MimicElementKind::PictureBox:
        return QStringLiteral("Picture1");
    case MimicElementKind::Flap1:
        return QStringLiteral("frmFlap1");
    case MimicElementKind::Flap:
        return QStringLiteral("frmFlap");
    case MimicElementKind::Gate:
        return QStringLiteral("frmGate");
    case MimicElementKind::Vent:
        return QStringLiteral("frmVent");
    case MimicElementKind::Tube:
        return QStringLiteral("frmTube");
    case MimicElementKind::Silo:
        return QStringLiteral("fraSyl");
    case MimicElementKind::Flap3:
        return QStringLiteral("fraFlap3");
    case MimicElementKind::Analog:
        return QStringLiteral("labAnalog");
    case MimicElementKind::TubeG:
        return QStringLiteral("fraTubeG");
    case MimicElementKind::Text:
        return QStringLiteral("fraText");
    case MimicElementKind::Pulse:
    case MimicElementKind::PulseFreq:
    case MimicElementKind::PulseAuto:
        return QStringLiteral("fraPulse");
    case MimicElementKind::Scale:
        return QStringLiteral("fraScale");
    case MimicElementKind::PutValue:
        return QStringLiteral("fraPutValue");
    case MimicElementKind::OnOff:
        return QStringLiteral("fraOnOff");
    case MimicElementKind::GrainTank:
        return QStringLiteral("picGrainTank");
    case MimicElementKind::Control:
        return QStringLiteral("fraControl");
    case MimicElementKind::SiloSelection:
        return QStringLiteral("SiloSelection");
    case MimicElementKind::GrainRegulator:
        return QStringLiteral("URZDevice");
    case MimicElementKind::Humidifier:
        return QStringLiteral("Humidifier");
    }
    // Reached only by a value outside the enumeration; with no default label, a compiler can warn
    // when a new kind lacks a case.
    return {};
}

QRect MimicElementRecord::Pixels() const
{
    // At 15 twips to a pixel a width of 585 becomes 39. Position and size are converted
    // separately, so the right edge follows from the converted values.
    return QRect(TwipsToPixels(Twips.x()), TwipsToPixels(Twips.y()), TwipsToPixels(Twips.width()),
        TwipsToPixels(Twips.height()));
}

void MimicElements::Size(int equipCount)
{
    // The extra record is the unused entry 0: a count of 3 gives slots 0 to 3, and a negative
    // count gives just entry 0. Pointers obtained from Element earlier are invalid after this.
    // Templates are left as they were.
    Elements.assign(size_t(std::max(equipCount, 0)) + 1, MimicElementRecord {});
    Segments.clear();
    ClockTop = 0;
    ClockLeft = 0;
}

MimicElementRecord* MimicElements::Element(int index)
{
    // Before Size has run the table is empty and every index gives nullptr; afterwards index 0 is
    // accepted although no equipment uses it.
    if (index < 0 || size_t(index) >= Elements.size())
        return nullptr;
    return &Elements[size_t(index)];
}

const MimicElementRecord* MimicElements::Element(int index) const
{
    if (index < 0 || size_t(index) >= Elements.size())
        return nullptr;
    return &Elements[size_t(index)];
}

int MimicElements::Created() const
{
    // Counts by kind, not by visibility, so the hidden picture that marks the clock position is
    // included.
    return int(std::count_if(Elements.begin(), Elements.end(), [](const MimicElementRecord& e) { return e.Exists(); }));
}

}  // namespace granary
