#pragma once
// Connecting lines of the mimic (conveyor paths, pipes), kept apart from the
// equipment: one header per line and up to nine points each.
#include <QtGlobal>
#include <array>
#include <vector>

namespace granary {

inline constexpr int MimicLinePointSlots = 10;  // points 1..9; index 0 unused
inline constexpr int MimicLineMaxPoints = 9;

struct MimicLineRecord
{
    qint32 PointCount = 0;  // 1..9 points; 0 = no line in this record
    std::array<qint16, 4> LinkedLines {};  // line index + 1 of lines coloured with this one, 0 = none
    std::array<quint8, 6> Reserved1 {};
    quint8 ColorR = 0;
    quint8 ColorG = 0;
    quint8 ColorB = 0;
    quint8 ColorSet = 0;  // 0 = grey segments
    qint16 LinkValue1 = 0;
    qint16 LinkValue2 = 0;
    std::array<quint8, 8> Reserved2 {};
    quint8 LinkValue3 = 0;
    quint8 LinkKind = 0;
    std::array<quint8, 4> Reserved3 {};
};

struct MimicPointRecord
{
    float X = 0;  // mimic coordinates
    float Y = 0;
};

// Lines 0..MimicLineCount - 1 are loaded; entry MimicLineCount stays empty.
// MimicLineCount itself comes with the plan header.
struct MimicLineTable
{
    std::vector<MimicLineRecord> Lines;
    // Points 1..PointCount of line n in Points[n]; index 0 unused.
    std::vector<std::array<MimicPointRecord, MimicLinePointSlots>> Points;

    // Sizes the table for `mimicLineCount` lines, all empty (the plan load does this).
    void Size(qint16 mimicLineCount)
    {
        const size_t entries = static_cast<size_t>(qMax<qint16>(mimicLineCount, 0)) + 1;
        Lines.assign(entries, MimicLineRecord {});
        Points.assign(entries, {});
    }
};

}  // namespace granary
