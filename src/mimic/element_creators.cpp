#include "mimic/element_creators.h"

#include "model/equip_kinds.h"
#include "model/equip_record.h"
#include "util/file_lookup.h"
#include "util/text_trim.h"
#include "util/vb_color.h"

#include <QRegularExpression>

namespace granary {

namespace {

// Sizes (twips) and back colours of the element templates on the main
// window: a new element takes them where the slot gives no size.
struct Template
{
    int width;
    int height;
    qint32 backColor;  // -1: the system colour of the control
};

constexpr Template Flap1Template { 220, 350, VbRgb(224, 224, 224) };
constexpr Template FlapTemplate { 350, 220, VbRgb(224, 224, 224) };
constexpr Template GateTemplate { 220, 210, VbRgb(192, 192, 192) };
constexpr Template TubeTemplate { 220, 210, VbRgb(192, 192, 192) };
constexpr Template TubeGTemplate { 105, 135, VbRgb(192, 192, 192) };
constexpr Template Flap3Template { 585, 285, VbRgb(192, 192, 192) };
constexpr Template VentTemplate { 510, 495, -1 };
constexpr Template SiloTemplate { 768, 255, -1 };
constexpr Template AnalogTemplate { 915, 435, VbRgb(255, 255, 192) };
constexpr Template TextTemplate { 1335, 255, VbRgb(255, 255, 192) };
constexpr Template ScaleLabelTemplate { 1320, 240, -1 };
constexpr Template PutValueTemplate { 885, 315, -1 };
constexpr Template OnOffTemplate { 915, 735, -1 };
constexpr Template GrainTankTemplate { 525, 705, VbRgb(192, 192, 192) };
constexpr Template PictureTemplate { 708, 312, VbRgb(141, 210, 115) };

// Value texts are shown in the slot's font size when it is 8 points or more.
qint16 ValueFontSize(const EquipRecord& slot)
{
    return slot.NoSwitchOff >= 8 ? qint16(slot.NoSwitchOff) : qint16(11);
}

// Loads the element: visible, in front, at the position, template look.
MimicElementRecord* Load(MimicElements& plant, MimicElementKind kind, int index, qint32 left, qint32 top, int width,
    int height, qint32 backColor)
{
    MimicElementRecord* e = plant.Element(index);
    if (!e)
        return nullptr;
    *e = MimicElementRecord {};
    e->Kind = kind;
    e->Twips = QRect(left, top, width, height);
    e->Visible = true;
    e->Stacking = 0;
    e->BackColor = backColor;
    return e;
}

MimicElementRecord* LoadTemplate(
    MimicElements& plant, MimicElementKind kind, int index, qint32 left, qint32 top, const Template& t)
{
    return Load(plant, kind, index, left, top, t.width, t.height, t.backColor);
}

// The slot's size where it is above 0, else the template's.
int SizeOr(qint16 slotSize, int templateSize)
{
    return slotSize > 0 ? slotSize : templateSize;
}

}  // namespace

void CreateFlap1Widget(MimicElements& plant, const EquipRecord&, int index, qint32 left, qint32 top)
{
    LoadTemplate(plant, MimicElementKind::Flap1, index, left, top, Flap1Template);
}

void CreateFlapWidget(MimicElements& plant, const EquipRecord&, int index, qint32 left, qint32 top)
{
    LoadTemplate(plant, MimicElementKind::Flap, index, left, top, FlapTemplate);
}

void CreateGateWidget(MimicElements& plant, const EquipRecord&, int index, qint32 left, qint32 top)
{
    LoadTemplate(plant, MimicElementKind::Gate, index, left, top, GateTemplate);
}

void CreateVentWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top)
{
    // The fan frame is as wide as the slot says (the template's width when it
    // says 0) and keeps the template's height.
    const int width = slot.PicWidth != 0 ? slot.PicWidth : VentTemplate.width;
    Load(plant, MimicElementKind::Vent, index, left, top, width, VentTemplate.height, VentTemplate.backColor);
}

void CreateTubeWidget(MimicElements& plant, const EquipRecord&, int index, qint32 left, qint32 top)
{
    LoadTemplate(plant, MimicElementKind::Tube, index, left, top, TubeTemplate);
}

void CreateFlap3Widget(MimicElements& plant, const EquipRecord&, int index, qint32 left, qint32 top)
{
    LoadTemplate(plant, MimicElementKind::Flap3, index, left, top, Flap3Template);
}

void CreateAnalogWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top)
{
    if (MimicElementRecord* e
        = Load(plant, MimicElementKind::Analog, index, left, top, SizeOr(slot.PicWidth, AnalogTemplate.width),
            SizeOr(slot.PicHeight, AnalogTemplate.height), AnalogTemplate.backColor))
        e->FontSize = ValueFontSize(slot);
}

void CreateTubeGWidget(MimicElements& plant, const EquipRecord&, int index, qint32 left, qint32 top)
{
    LoadTemplate(plant, MimicElementKind::TubeG, index, left, top, TubeGTemplate);
}

void CreateTextWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top)
{
    if (MimicElementRecord* e
        = Load(plant, MimicElementKind::Text, index, left, top, SizeOr(slot.PicWidth, TextTemplate.width),
            SizeOr(slot.PicHeight, TextTemplate.height), TextTemplate.backColor))
        e->FontSize = ValueFontSize(slot);
}

// The pulse frames are laid out from their value boxes and spinner; until the
// mimic lays them out they take the slot's size.
void CreatePulseWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top)
{
    Load(plant, MimicElementKind::Pulse, index, left, top, slot.PicWidth, slot.PicHeight, -1);
}

void CreatePulseFreqWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top)
{
    Load(plant, MimicElementKind::PulseFreq, index, left, top, slot.PicWidth, slot.PicHeight, -1);
}

void CreatePulseAutoWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top)
{
    Load(plant, MimicElementKind::PulseAuto, index, left, top, slot.PicWidth, slot.PicHeight, -1);
}

void CreateScaleWidget(MimicElements& plant, const EquipRecord&, int index, qint32 left, qint32 top)
{
    // The frame always takes its label's template size.
    LoadTemplate(plant, MimicElementKind::Scale, index, left, top, ScaleLabelTemplate);
}

void CreatePutValueWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top)
{
    if (MimicElementRecord* e
        = Load(plant, MimicElementKind::PutValue, index, left, top, SizeOr(slot.PicWidth, PutValueTemplate.width),
            SizeOr(slot.PicHeight, PutValueTemplate.height), PutValueTemplate.backColor))
        e->FontSize = ValueFontSize(slot);
}

void CreateGrainTankWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top)
{
    Load(plant, MimicElementKind::GrainTank, index, left, top, SizeOr(slot.PicWidth, GrainTankTemplate.width),
        SizeOr(slot.PicHeight, GrainTankTemplate.height), GrainTankTemplate.backColor);
}

void CreateControlWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top)
{
    // The button takes the slot's size as it is, 0 included, and the name as its caption.
    if (MimicElementRecord* e
        = Load(plant, MimicElementKind::Control, index, left, top, slot.PicWidth, slot.PicHeight, -1))
        e->Caption = TrimPlanText(slot.Name);
}

void CreateOnOffWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top)
{
    if (MimicElementRecord* e = LoadTemplate(plant, MimicElementKind::OnOff, index, left, top, OnOffTemplate))
        e->ToolTip = TrimPlanText(slot.Name);
}

void PlacePictureImage(
    MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top, const QString& picturePath)
{
    MimicElementRecord* e = Load(plant, MimicElementKind::PictureImage, index, left, top, slot.PicWidth, slot.PicHeight,
        PictureTemplate.backColor);
    if (!e)
        return;
    // Created at the back; the plan's stacking is applied afterwards.
    e->Stacking = 1;
    e->PictureName = TrimPlanText(slot.PictureFile);
    e->PicturePath = picturePath;
    // The clock position only tells the main window where its clock goes.
    e->Visible = slot.PictureType != PictureKind::MimicClock;
}

void PlacePictureBox(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top)
{
    if (MimicElementRecord* e = Load(plant, MimicElementKind::PictureBox, index, left, top, slot.PicWidth,
            slot.PicHeight, VbRgb(192, 192, 192))) {
        e->Stacking = 1;
        e->ForeColor = VbBlack;
    }
}

void PlaceSiloWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top, qint16 flags)
{
    const int width = slot.PicWidth != 0 ? slot.PicWidth : SiloTemplate.width;
    if (MimicElementRecord* e
        = Load(plant, MimicElementKind::Silo, index, left, top, width, SiloTemplate.height, SiloTemplate.backColor))
        e->Flags = flags;
}

void PlaceObjectWidget(
    MimicElements& plant, MimicElementKind kind, const EquipRecord& slot, int index, qint32 left, qint32 top)
{
    if (MimicElementRecord* e = Load(plant, kind, index, left, top, slot.PicWidth, slot.PicHeight, -1))
        e->Stacking = -1;
}

void DrawEquipCaptionFont(MimicElements& plant, const EquipRecord& slot, int index)
{
    MimicElementRecord* e = plant.Element(index);
    if (!e || !e->Exists() || slot.PictureType == PictureKind::MeasuredBunker)
        return;
    if (slot.CaptionFontSize != 0) {
        e->FontSize = slot.CaptionFontSize;
        e->Bold = slot.CaptionBold != 0;
        e->FontName = TrimPlanText(slot.CaptionFont);
        if (slot.CaptionColor > 0)
            e->ForeColor = slot.CaptionColor;
    } else {
        e->FontSize = 7;
        e->Bold = true;
    }
    e->Caption = TrimPlanText(slot.TechNum);
}

void DrawGrainTankText(MimicElements& plant, const EquipRecord& slot, int index)
{
    MimicElementRecord* e = plant.Element(index);
    if (!e || !e->Exists())
        return;
    e->FontSize = 10;
    e->Bold = true;
    e->Caption = TrimPlanText(slot.TechNum);
}

std::optional<QString> PictureFilePath(const QString& bmpFolder, const QString& pictureName)
{
    const QString name = TrimPlanText(pictureName);
    // The old program glued the picture folder and the stored name together,
    // so names carry their own separators; empty parts are those separators.
    const QStringList parts = name.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    if (parts.isEmpty() || bmpFolder.isEmpty())
        return std::nullopt;
    QString path = bmpFolder;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    for (const QString& part : parts) {
        if (!IsSafeFileName(part) || part.contains(QLatin1Char(':')))
            return std::nullopt;
        path = JoinPath(path, part);
        if (path.isEmpty())
            return std::nullopt;
    }
    return path;
}

}  // namespace granary
