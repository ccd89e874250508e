#pragma once
// The mimic elements as the plan load creates them: one record per equipment
// slot saying which element the slot shows, where, how large, with which
// caption and picture. The main window paints from these records and the
// scan changes what they show; nothing here touches a widget.
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <vector>

namespace granary {

// The control an element is made of, by the creator that built it. The
// comment names the control array of the main window it stands for and the
// element mode (`Mode`) it belongs to.
enum class MimicElementKind : quint8 {
    None = 0,  // no element: empty slot, or skipped by the plan load
    PictureImage,  // Picture1 with a picture file (mode 1)
    PictureBox,  // Picture1 as a grey box (mode 1, kind 45)
    Flap1,  // frmFlap1 (2)
    Flap,  // frmFlap (3)
    Gate,  // frmGate (4)
    Vent,  // frmVent with its text box txtVent (5)
    Tube,  // frmTube (6)
    Silo,  // fraSyl with txtSyl and updSyl (7)
    Flap3,  // fraFlap3 (8)
    Analog,  // labAnalog (9)
    TubeG,  // fraTubeG (10)
    Text,  // fraText with labText (11)
    Pulse,  // fraPulse of a sampler (12, kind 36)
    PulseFreq,  // fraPulse of a regulator (12, kinds 42 and 43)
    PulseAuto,  // fraPulse of a frequency converter (12, kind 41)
    Scale,  // fraScale with labScale (13)
    PutValue,  // fraPutValue with txtPutValue (14 and 16)
    OnOff,  // fraOnOff with comOn and comOff (15)
    GrainTank,  // picGrainTank (17)
    Control,  // fraControl with cmdControl (18)
    SiloSelection,  // element of a silo-selection object (71)
    GrainRegulator,  // element of a grain-stream regulator (130)
    Humidifier,  // element of a humidifier (131)
};

// The control array name of a kind ("frmGate"); "" for None.
QString MimicElementKindName(MimicElementKind kind);

// A child control inside an element's frame: the shapes, lines, text boxes,
// spinners and buttons the element is made of. Positions are twips relative
// to the frame's inner top left corner (fractions kept: the fan's text box
// spans a computed chord); children are clipped at the frame's edges.
enum class MimicPartKind : quint8 {
    Circle,  // drawn with the smaller side as diameter, centred in its box
    Square,  // likewise with the smaller side as side
    Rectangle,
    Line,  // from From to To
    TextBox,
    Label,
    Spinner,
    Button,
};

// What the state display colours a part by (see ElementDisplayRecord).
enum class MimicPartRole : quint8 {
    Shape1,  // ShapeColor[0]: gate, pipe, flap's first mark, fan circle
    Shape2,  // ShapeColor[1]: flap's second mark, fan outlet
    Flap3,  // three-position flap marks and lines; Flap3Visible by Slot
    Text,  // back colour BackColor: fan text box, silo text box, value box
    Text2,  // second value box of a pulse element
    Spinner,
    Button,
    ButtonOn,
    ButtonOff,
    Indicator,  // automatic/manual mark of a frequency converter
};

struct MimicPart
{
    MimicPartKind Kind = MimicPartKind::Rectangle;
    MimicPartRole Role = MimicPartRole::Shape1;
    QRectF Twips;
    QPointF From, To;  // lines only
    qint32 BackColor = -1;  // template colour (VB colour), -1 the control's default
    qint16 LineWidth = 1;
    qint8 Slot = 0;  // index into Flap3Visible for the three-position flap
    bool Visible = true;
    friend bool operator==(const MimicPart&, const MimicPart&) = default;
};

struct MimicElementRecord
{
    MimicElementKind Kind = MimicElementKind::None;
    // The element's main control in twips of the mimic, as the plan gives
    // positions and sizes (15 twips to a pixel).
    QRect Twips;
    QString Caption;  // text shown on the element (picture caption, fan text box, "ЛОТ", button)
    QString ToolTip;
    QString PictureName;  // picture file as the plan names it, trimmed; "" for none
    QString PicturePath;  // the file found for it, absolute; "" for none
    bool Visible = false;
    bool Enabled = true;  // false: the value box takes no input (mode 16)
    // Place in the stacking order the plan asked for: -1 not applied,
    // 0 in front of the other controls, 1 behind them.
    qint8 Stacking = -1;
    // Caption or value font: name ("" = the control's own), size in points
    // (0 = the control's own), bold, and colour (VB colour, -1 = the control's own).
    QString FontName;
    qint16 FontSize = 0;
    bool Bold = false;
    qint32 ForeColor = -1;
    qint32 BackColor = -1;  // VB colour, -1 = the template's
    qint16 Flags = 0;  // silo: non-zero puts the text box on the left
    std::vector<MimicPart> Parts;
    // Spinner of a pulse element: range, start value and the step one click
    // moves the set value by (fractions for the finer decimal places).
    qint32 SpinMin = 0;
    qint32 SpinMax = 0;
    qint32 SpinValue = 0;
    double SpinStep = 0;
    bool SpinBuddy = false;  // the spinner's value is shown in the first value box

    friend bool operator==(const MimicElementRecord&, const MimicElementRecord&) = default;
    bool Exists() const { return Kind != MimicElementKind::None; }
    // The main control in pixels of the mimic.
    QRect Pixels() const;
};

// One segment of a connecting line of the mimic, in twips.
struct MimicLineSegment
{
    int Line = 0;  // line index (0-based)
    int Segment = 0;  // 1..8: joins points Segment and Segment + 1
    QPointF From;
    QPointF To;
    qint32 Color = 0;  // VB colour
    friend bool operator==(const MimicLineSegment&, const MimicLineSegment&) = default;
};

// The children of the element templates (member 0 of each control array) as
// the main window lays them out: child, its frame, position in twips.
struct TemplateChild
{
    QString Child;
    QString Frame;
    int Left = 0;
    int Top = 0;
};

struct WidgetTemplates
{
    std::vector<TemplateChild> Children;
    QString VentText;  // text of the fan template's text box
};

struct MimicElements
{
    WidgetTemplates Templates;
    // Element records by equipment index, 0..EquipCount; entry 0 is never used.
    std::vector<MimicElementRecord> Elements;
    std::vector<MimicLineSegment> Segments;
    // Position of the clock element (kind 4) in twips: where the main window
    // puts its clock label; (0, 0) when the plan has none.
    qint32 ClockTop = 0;
    qint32 ClockLeft = 0;

    // Drops every element and segment and makes room for slots 0..equipCount.
    void Size(int equipCount);
    // nullptr outside the table.
    MimicElementRecord* Element(int index);
    const MimicElementRecord* Element(int index) const;
    // Number of elements created.
    int Created() const;
};

}  // namespace granary
