#pragma once
// Display records of the mimic elements: what the scan and the routes decided
// each element shows. The mimic paints from these records; nothing here
// touches a widget.
#include <QPoint>
#include <QRect>
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace granary {

struct MimicElementRecord;
struct MimicElements;
struct PlantContext;

// The frame drawn behind an element whose sensor is in repair (twips).
struct RepairMarkerRecord
{
    bool Loaded = false;
    bool Visible = false;
    bool Behind = false;  // at the back of the drawing order
    QRect Twips;
    friend bool operator==(const RepairMarkerRecord&, const RepairMarkerRecord&) = default;
};

struct ElementDisplayRecord
{
    // Picture state the element is drawn in (1 = normal picture; 4 repair of a
    // flap, 5 repair of a gate); 0 until first drawn.
    qint16 PictureState = 0;
    // Tool tip of a machine's picture: its trimmed name once it was switched on.
    QString ToolTip;
    // Back colours (VB colours, -1 = the template's) of the state shapes: the
    // shape of a gate or pipe position in entry 0; a flap's first (upper or
    // left) end mark in entry 0 and its second in entry 1.
    std::array<qint32, 2> ShapeColor { -1, -1 };
    // Three-position flap: linFlap3Left, shpFlap3Left, linFlap3Right,
    // shpFlap3Right, linFlap3Down, shpFlap3Down shown.
    std::array<bool, 6> Flap3Visible {};
    // State or level picture loaded into the element's picture box (absolute
    // path); "" while the element shows the picture it was created with.
    QString Picture;
    // The state picture the element was last asked to show ("работа_л.bmp"),
    // whether or not the element's folder holds that file: a station without
    // the file is shown the mimic's own picture of that name.
    QString StatePicture;
    // Hidden by the scan (hidden gates and the picture that goes with them).
    bool Hidden = false;
    // Back colour (VB colour, -1 = the template's) of the element's own box: a
    // machine's picture box, a fan's text box, a pulse button, a text field's
    // label; and the border colour of a fan's two shapes.
    qint32 BackColor = -1;
    qint32 BorderColor = -1;
    RepairMarkerRecord RepairMarker;
    // Text of a value element's label or box (labAnalog, labText, labScale,
    // txtPutValue); null until the scan first writes it (the template's text).
    QString Caption;
    // Value of a regulator's spinner (UpDownPer).
    qint32 SpinnerValue = 0;
    // A silo's spinner takes input (ShowSiloState disables it for unknown states).
    bool SpinnerEnabled = true;
    // The selected element's own inputs: a pulse element's spinner and
    // button (its period box stays closed), a set-value box.
    bool InputsEnabled = false;
    // Fill of a bunker with a measuring system: corners in pixels of its
    // box and their colour (VB colour); empty for none.
    std::vector<QPoint> FillPolygon;
    qint32 FillColor = 0;
    // Back colour (VB colour, -1 = as BackColor) of a pulse panel's value box
    // alone: grey while its set value is changed and not yet sent.
    qint32 TextBackColor = -1;
    // An inverter's read-back ("500 Гц") for its frequency box (txtFreq), and
    // a count that grows with every new value, so the box takes each once
    // and the operator's own entries stand until the next.
    QString FreqText;
    quint32 FreqTextSerial = 0;
    friend bool operator==(const ElementDisplayRecord&, const ElementDisplayRecord&) = default;
};

// One frame of the selection and search marks (twips of the mimic).
struct SelectionMark
{
    bool Visible = false;
    QRect Twips;
    friend bool operator==(const SelectionMark&, const SelectionMark&) = default;
};

struct SelectionMarks
{
    SelectionMark Selection;  // shpSquare: the current element
    SelectionMark Search;  // ShapeSearch: the element the search found
    std::array<SelectionMark, 4> Single;  // shpSquare1..4: route start and end points, keyboard marks
    std::vector<SelectionMark> Keyboard;  // shpSquare5(1..): the keyboard handler's marks
    // The element Single[0] was last placed around, 0 = none: a window that
    // marked an element takes the mark away only while it is still its own.
    qint16 Square1Equip = 0;
    friend bool operator==(const SelectionMarks&, const SelectionMarks&) = default;
};

inline constexpr int MimicElementLimit = 1024;  // slots 0..1023, the largest plan

struct MimicDisplay
{
    std::vector<ElementDisplayRecord> Elements;
    // Line mode each mimic line was last drawn in by a route (line index
    // 0-based), 0 until drawn; and the links drawn by the latest route drawing
    // of a plant with a line lamp panel.
    std::vector<qint16> LineModes;
    QString LineLinkList;
    // The line lamps switched by route drawings on the lamp-panel plant:
    // "out1,out2,value;" per line drawn grey or green.
    QString RouteLampText;
    // Frames around the selected, found and marked elements.
    SelectionMarks Marks;
    // The elements as the plan load created them (sizes and places); the
    // station sets it, tests may leave it empty.
    MimicElements* Layout = nullptr;
    // Called when the first change after the last TakeChanged arrives, so a
    // window repaints once per batch of changes instead of polling. Installed
    // by the window that paints the records.
    std::function<void()> OnChange;
    // Where the widget of an object that keeps its own on the mimic (a
    // process device's panel) stands, in twips; nothing for any other
    // element, whose control is its record in Layout. The marks that frame
    // an element frame this widget. Installed by the station, which makes
    // the objects.
    std::function<std::optional<QRect>(int index)> ObjectWidget;

    // The record of element `index` for writing, made on first use; nullptr
    // outside 0..1023. Every writer comes through here, so the element is
    // noted as possibly changed.
    ElementDisplayRecord* Element(int index)
    {
        if (index < 0 || index >= MimicElementLimit)
            return nullptr;
        if (static_cast<size_t>(index) >= Elements.size())
            Elements.resize(static_cast<size_t>(index) + 1);
        MarkChanged(index);
        return &Elements[static_cast<size_t>(index)];
    }
    // The record for reading; nullptr when it was never written.
    const ElementDisplayRecord* Find(int index) const
    {
        if (index < 0 || static_cast<size_t>(index) >= Elements.size())
            return nullptr;
        return &Elements[static_cast<size_t>(index)];
    }
    // Notes that the element's record or its control in Layout may have changed.
    void MarkChanged(int index);
    // Notes that mimic line colours or the selection marks may have changed.
    void MarkLinesChanged();
    // The elements noted since the last call, each once, and whether the
    // lines were; clears both.
    std::vector<int> TakeChanged(bool* lines = nullptr);

private:
    void Notify();
    std::vector<quint8> changedFlags_;
    std::vector<int> changed_;
    bool linesChanged_ = false;
};

// Where the control of element `index` stands on the mimic (twips): the
// object's own widget when it keeps one, else the element's control `e`.
QRect ControlTwips(const MimicDisplay& mimic, const MimicElementRecord& e, int index);

// Draws equipment item `index` in picture state `state`.
void ShowEquipState(PlantContext& plant, int index, int state);

}  // namespace granary
