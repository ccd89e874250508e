#include "mimic/element_creators.h"

#include "model/equip_kinds.h"
#include "model/equip_record.h"
#include "plant/pulse_view.h"
#include "plant/text_field_view.h"
#include "util/file_lookup.h"
#include "util/text_trim.h"
#include "util/vb_color.h"

#include "util/vb.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <iterator>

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
constexpr int TextLabelWidth = 1080;
constexpr double SiloTextHeight = 228;
constexpr Template ScaleLabelTemplate { 1320, 240, -1 };
constexpr Template PutValueTemplate { 885, 315, -1 };
constexpr Template OnOffTemplate { 915, 735, -1 };
constexpr Template GrainTankTemplate { 525, 705, VbRgb(192, 192, 192) };
constexpr Template PictureTemplate { 708, 312, VbRgb(141, 210, 115) };

constexpr double VentTextHeight = 144;

// Value texts are shown in the slot's font size when it is 8 points or more.
qint16 ValueFontSize(const EquipRecord& slot)
{
    return ValueTextView(slot).FontPoints() >= 8 ? qint16(ValueTextView(slot).FontPoints()) : qint16(11);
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

namespace {

MimicPart Shape(MimicPartKind kind, MimicPartRole role, double left, double top, double width, double height,
    qint32 backColor = -1)
{
    MimicPart p;
    p.Kind = kind;
    p.Role = role;
    p.Twips = QRectF(left, top, width, height);
    p.BackColor = backColor;
    return p;
}

constexpr qint32 Black = VbRgb(0, 0, 0);
constexpr qint32 LightGreyColor = VbRgb(192, 192, 192);
constexpr qint32 GreenColor = VbRgb(0, 255, 0);

// Template sizes of the pulse element's children (twips).
constexpr double PerBoxWidth = 495;
constexpr double PerBoxHeight = 285;
constexpr double PulseSpinnerWidth = 240;
constexpr double PulseButtonWidth = 300;
constexpr double AutoHandSize = 135;
constexpr int PulseFrameHeight = 600;

struct PulseRow
{
    MimicElementKind kind;
    bool freqBox;  // second value box under the first
    bool buddy;  // spinner shows its value in the first value box
    double spinnerLeft;
    double widen;  // the first value box grows by this
};

// Common steps of the pulse creators: frame, value boxes, spinner, button.
// Returns the element, or nullptr outside the table.
MimicElementRecord* BuildPulse(MimicElements& plant, const PulseRow& row, int index, qint32 left, qint32 top)
{
    MimicElementRecord* e = Load(plant, row.kind, index, left, top, 0, PulseFrameHeight, -1);
    if (!e)
        return nullptr;
    const double perWidth = PerBoxWidth + row.widen;
    e->Parts.push_back(Shape(MimicPartKind::TextBox, MimicPartRole::Text, 0, 0, perWidth, PerBoxHeight));
    if (row.freqBox)
        e->Parts.push_back(
            Shape(MimicPartKind::TextBox, MimicPartRole::Text2, 0, PerBoxHeight, PerBoxWidth, PerBoxHeight));
    e->Parts.push_back(Shape(
        MimicPartKind::Spinner, MimicPartRole::Spinner, row.spinnerLeft, 0, PulseSpinnerWidth, PerBoxHeight));
    e->Parts.push_back(Shape(MimicPartKind::Button, MimicPartRole::Button, row.spinnerLeft + PulseSpinnerWidth, 0,
        PulseButtonWidth, PerBoxHeight));
    e->SpinBuddy = row.buddy;
    // S: the three controls side by side, the value box already widened.
    e->Twips.setWidth(int(PulseSpinnerWidth + PulseButtonWidth + perWidth));
    return e;
}

}  // namespace

void CreateFlap1Widget(MimicElements& plant, const EquipRecord&, int index, qint32 left, qint32 top)
{
    if (MimicElementRecord* e = LoadTemplate(plant, MimicElementKind::Flap1, index, left, top, Flap1Template)) {
        e->Parts.push_back(Shape(MimicPartKind::Circle, MimicPartRole::Shape1, 25, -55, 175, 220, Black));
        e->Parts.push_back(Shape(MimicPartKind::Circle, MimicPartRole::Shape2, -15, 175, 175, 220, Black));
    }
}

void CreateFlapWidget(MimicElements& plant, const EquipRecord&, int index, qint32 left, qint32 top)
{
    if (MimicElementRecord* e = LoadTemplate(plant, MimicElementKind::Flap, index, left, top, FlapTemplate)) {
        e->Parts.push_back(Shape(MimicPartKind::Circle, MimicPartRole::Shape1, 0, 0, 175, 220, VbRgb(64, 64, 64)));
        // The element's right mark stands at 160, further out than the template's 110.
        e->Parts.push_back(Shape(MimicPartKind::Circle, MimicPartRole::Shape2, 160, 0, 175, 220, Black));
    }
}

void CreateGateWidget(MimicElements& plant, const EquipRecord&, int index, qint32 left, qint32 top)
{
    if (MimicElementRecord* e = LoadTemplate(plant, MimicElementKind::Gate, index, left, top, GateTemplate))
        e->Parts.push_back(Shape(MimicPartKind::Circle, MimicPartRole::Shape1, 0, 0, 195, 225, GreenColor));
}

VentGeometry ComputeVentGeometry(double width, double textBoxHeight)
{
    VentGeometry g;
    const float w = float(width);
    float h = float(textBoxHeight) / 2;
    if (w < h)
        h = w - 20;
    // Half the chord of the fan circle at distance h from its centre; a fan
    // too narrow for its text box has no chord and shows no text box.
    const double square = double(w / 2) * double(w / 2) - double(h) * double(h);
    const float c = square > 0 ? float(std::sqrt(square)) : 0.0f;
    g.Inset = qint16(RoundHalfEven(double(w / 2 - c)));
    g.TextBox = QRectF(double(w / 20 + g.Inset), double(w / 2 - float(textBoxHeight) / 2), double(2 * c - w / 10),
        textBoxHeight);
    g.Outlet = QRectF(double(w - w / 5 - 20), 0, double(w / 5), double(w / 2));
    return g;
}

void CreateVentWidget(MimicElements& plant, EquipRecord& slot, int index, qint32 left, qint32 top)
{
    // A fan of width 0 takes the template frame's width and keeps it as its
    // width and height.
    double w = slot.PicWidth;
    if (slot.PicWidth == 0) {
        w = VentTemplate.width;
        slot.PicWidth = qint16(VentTemplate.width);
        slot.PicHeight = qint16(VentTemplate.width);
    }
    const VentGeometry g = ComputeVentGeometry(w, VentTextHeight);
    slot.PicParam = g.Inset;
    MimicElementRecord* e
        = Load(plant, MimicElementKind::Vent, index, left, top, int(w), VentTemplate.height, VentTemplate.backColor);
    if (!e)
        return;
    MimicPart text = Shape(MimicPartKind::TextBox, MimicPartRole::Text, g.TextBox.x(), g.TextBox.y(),
        g.TextBox.width(), g.TextBox.height(), LightGreyColor);
    text.Visible = g.TextBox.width() > 0;
    // Painted in this order: the circle, the outlet over it, the text box on top.
    e->Parts.push_back(Shape(MimicPartKind::Circle, MimicPartRole::Shape1, 0, 0, w, 450, LightGreyColor));
    e->Parts.push_back(Shape(MimicPartKind::Rectangle, MimicPartRole::Shape2, g.Outlet.x(), g.Outlet.y(),
        g.Outlet.width(), g.Outlet.height(), LightGreyColor));
    e->Parts.push_back(text);
}

void CreateTubeWidget(MimicElements& plant, const EquipRecord&, int index, qint32 left, qint32 top)
{
    if (MimicElementRecord* e = LoadTemplate(plant, MimicElementKind::Tube, index, left, top, TubeTemplate))
        e->Parts.push_back(Shape(MimicPartKind::Circle, MimicPartRole::Shape1, 0, 0, 195, 220, LightGreyColor));
}

void CreateFlap3Widget(MimicElements& plant, const EquipRecord&, int index, qint32 left, qint32 top)
{
    MimicElementRecord* e = LoadTemplate(plant, MimicElementKind::Flap3, index, left, top, Flap3Template);
    if (!e)
        return;
    const double w = Flap3Template.width;
    const double h = Flap3Template.height;
    auto line = [&](qint8 slot, QPointF from, QPointF to, qint16 width) {
        MimicPart p;
        p.Kind = MimicPartKind::Line;
        p.Role = MimicPartRole::Flap3;
        p.From = from;
        p.To = to;
        p.LineWidth = width;
        p.BackColor = GreenColor;
        p.Slot = slot;
        p.Visible = false;  // the scan shows the pair of the flap's position
        return p;
    };
    auto mark = [&](qint8 slot, double l, double t, double size, double height) {
        MimicPart p = Shape(MimicPartKind::Circle, MimicPartRole::Flap3, l, t, size, height, GreenColor);
        p.Slot = slot;
        return p;
    };
    // Slots in the order of the scan's visibility table: line and mark of the
    // left, right and down positions; the lines run just below the top.
    e->Parts.push_back(line(0, QPointF(0, 6 + 8), QPointF(w / 2, 6 + 8), 6));
    e->Parts.push_back(mark(1, 0, -105.0 / 2, 105, 225));
    e->Parts.push_back(line(2, QPointF(w / 2, 6 + 8), QPointF(w, 6 + 8), 6));
    e->Parts.push_back(mark(3, w - 105, 0, 105, 105));
    e->Parts.push_back(line(4, QPointF(w / 2, 0), QPointF(w / 2, h), 4));
    e->Parts.push_back(mark(5, w / 2 - 105.0 / 2, h - 105, 105, 105));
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
    if (MimicElementRecord* e = LoadTemplate(plant, MimicElementKind::TubeG, index, left, top, TubeGTemplate))
        e->Parts.push_back(Shape(MimicPartKind::Square, MimicPartRole::Shape1, 0, 0, 105, 165, LightGreyColor));
}

void CreateTextWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top)
{
    MimicElementRecord* e
        = Load(plant, MimicElementKind::Text, index, left, top, SizeOr(slot.PicWidth, TextTemplate.width),
            SizeOr(slot.PicHeight, TextTemplate.height), -1);
    if (!e)
        return;
    e->FontSize = ValueFontSize(slot);
    e->Parts.push_back(Shape(MimicPartKind::Label, MimicPartRole::Text, 0, 0, SizeOr(slot.PicWidth, TextLabelWidth),
        SizeOr(slot.PicHeight, TextTemplate.height), TextTemplate.backColor));
}

void CreatePulseWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top)
{
    MimicElementRecord* e
        = BuildPulse(plant, { MimicElementKind::Pulse, false, true, 300, 100 }, index, left, top);
    if (!e)
        return;
    e->Twips.setHeight(int(PerBoxHeight + 50));
    // The sampler's period is kept in tenths of a second; the spinner shows
    // whole minutes, never fewer than 2.
    const float period = std::max(float(PulseView(slot).SamplerPeriod100ms()), 1200.0f);
    e->SpinValue = qint32(period / 600);
}

void CreatePulseFreqWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top)
{
    MimicElementRecord* e
        = BuildPulse(plant, { MimicElementKind::PulseFreq, true, true, 550, 400 }, index, left, top);
    if (!e)
        return;
    e->SpinMin = PulseView(slot).SpinnerMin();
    e->SpinMax = PulseView(slot).SpinnerMax();
    e->SpinStep = slot.Flags;
    e->Twips.setWidth(e->Twips.width() - 150);
}

double PulseAutoIncrement(int decimalPlaces)
{
    // Steps by decimal places 0..6 of the set value. A step that cannot move
    // the value (the table's 0 at 7) or a count of places beyond the table
    // moves it by 1.
    static constexpr double Steps[] = { 1, 0.5, 0.25, 0.1, 2, 5, 10 };
    if (decimalPlaces < 0 || decimalPlaces >= int(std::size(Steps)))
        return 1;
    return Steps[decimalPlaces];
}

double PulseStepValue(int decimalPlaces)
{
    static constexpr double Steps[] = { 1, 0.5, 0.25, 0.1 };
    if (decimalPlaces < 0 || decimalPlaces > 3)
        decimalPlaces = 0;
    return Steps[decimalPlaces];
}

namespace {

void CreatePulseStepWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top)
{
    MimicElementRecord* e
        = BuildPulse(plant, { MimicElementKind::PulseAuto, true, false, 500, 400 }, index, left, top);
    if (!e)
        return;
    // The main window moves the set value by this step on each spinner click.
    e->SpinStep = PulseStepValue(slot.AnalogFormat);
    e->SpinMin = PulseView(slot).SpinnerMin();
    e->SpinMax = PulseView(slot).SpinnerMax();
    // Only as wide as the widened value box: the spinner and the button lie
    // beyond it and are clipped.
    e->Twips.setWidth(int(PerBoxWidth + 400));
}

}  // namespace

void CreatePulseAutoWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top)
{
    if (slot.Flags == 5)
        return CreatePulseStepWidget(plant, slot, index, left, top);
    MimicElementRecord* e
        = BuildPulse(plant, { MimicElementKind::PulseAuto, true, true, 400, 100 }, index, left, top);
    if (!e)
        return;
    e->SpinStep = PulseAutoIncrement(slot.AnalogFormat);
    e->SpinMin = PulseView(slot).SpinnerMin();
    e->SpinMax = PulseView(slot).SpinnerMax();
    MimicPart hand = Shape(MimicPartKind::Rectangle, MimicPartRole::Indicator, 0, PulseFrameHeight - AutoHandSize,
        AutoHandSize, AutoHandSize, slot.AutoMode == -1 ? GreenColor : VbRgb(255, 0, 0));
    // The automatic/manual mark exists only for a converter that reports its mode.
    hand.Visible = slot.LinkedEquip > 0;
    e->Parts.push_back(hand);
}

void CreateScaleWidget(MimicElements& plant, const EquipRecord&, int index, qint32 left, qint32 top)
{
    // The frame always takes its label's template size.
    if (MimicElementRecord* e
        = LoadTemplate(plant, MimicElementKind::Scale, index, left, top, ScaleLabelTemplate))
        e->Parts.push_back(Shape(MimicPartKind::Label, MimicPartRole::Text, 0, 0, ScaleLabelTemplate.width,
            ScaleLabelTemplate.height));
}

void CreatePutValueWidget(MimicElements& plant, EquipRecord& slot, int index, qint32 left, qint32 top)
{
    // A size of 0 takes the template's and is kept in the slot.
    if (slot.PicWidth == 0)
        slot.PicWidth = qint16(PutValueTemplate.width);
    if (slot.PicHeight == 0)
        slot.PicHeight = qint16(PutValueTemplate.height);
    if (MimicElementRecord* e = Load(plant, MimicElementKind::PutValue, index, left, top, slot.PicWidth,
            slot.PicHeight, PutValueTemplate.backColor)) {
        e->FontSize = ValueFontSize(slot);
        e->Parts.push_back(Shape(MimicPartKind::TextBox, MimicPartRole::Text, 0, 0, slot.PicWidth, slot.PicHeight));
    }
}

void CreateGrainTankWidget(MimicElements& plant, EquipRecord& slot, int index, qint32 left, qint32 top)
{
    if (slot.PicWidth == 0)
        slot.PicWidth = qint16(GrainTankTemplate.width);
    if (slot.PicHeight == 0)
        slot.PicHeight = qint16(GrainTankTemplate.height);
    Load(plant, MimicElementKind::GrainTank, index, left, top, slot.PicWidth, slot.PicHeight,
        GrainTankTemplate.backColor);
}

void CreateControlWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top)
{
    // The button takes the slot's size as it is, 0 included, and the name as its caption.
    if (MimicElementRecord* e
        = Load(plant, MimicElementKind::Control, index, left, top, slot.PicWidth, slot.PicHeight, -1)) {
        e->Caption = TrimPlanText(slot.Name);
        e->Parts.push_back(Shape(MimicPartKind::Button, MimicPartRole::Button, 0, 0, slot.PicWidth, slot.PicHeight));
    }
}

void CreateOnOffWidget(MimicElements& plant, const EquipRecord& slot, int index, qint32 left, qint32 top)
{
    if (MimicElementRecord* e = LoadTemplate(plant, MimicElementKind::OnOff, index, left, top, OnOffTemplate)) {
        e->ToolTip = TrimPlanText(slot.Name);
        // The off button stands 10 twips right of the on button, both
        // reaching 10 twips over the frame's top left edge.
        e->Parts.push_back(Shape(MimicPartKind::Button, MimicPartRole::ButtonOn, -10, -10, 435, 465, GreenColor));
        e->Parts.push_back(
            Shape(MimicPartKind::Button, MimicPartRole::ButtonOff, -10 + 435 + 10, -10, 435, 465, VbRgb(255, 0, 0)));
    }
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

void PlaceSiloWidget(MimicElements& plant, EquipRecord& slot, int index, qint32 left, qint32 top, qint16 flags)
{
    float w = slot.PicWidth;
    if (w == 0) {
        w = float(SiloTemplate.width);
        slot.PicWidth = qint16(RoundHalfEven(double(w)));
    }
    MimicElementRecord* e
        = Load(plant, MimicElementKind::Silo, index, left, top, int(w), SiloTemplate.height, SiloTemplate.backColor);
    if (!e)
        return;
    e->Flags = flags;
    // The text box and the spinner share the width 60 : 40.
    const double a = double(0.6f * w);
    const double b = double(0.4f * w);
    MimicPart text = Shape(MimicPartKind::TextBox, MimicPartRole::Text, flags != 0 ? 0 : b, 0, a, SiloTextHeight);
    MimicPart spin = Shape(MimicPartKind::Spinner, MimicPartRole::Spinner, flags != 0 ? a : -15, 0, b, 255);
    e->Parts = { spin, text };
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
