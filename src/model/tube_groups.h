#pragma once
// Rotary pipes 1..24 and the elements of their positions, grouped at start-up
// from the technological numbers "pipe.position"; the scan keeps each pipe's
// position.
#include <QtGlobal>
#include <array>

namespace granary {

inline constexpr int TubeGroupCount = 24;  // rotary pipes 1..24
inline constexpr int TubePositions = 24;  // positions of one pipe

struct TubeGroupRecord
{
    qint16 Count = 0;  // positions found for the pipe
    qint16 State = 0;  // position at which the pipe stands, 0 = none; kept by the scan
    std::array<qint16, TubePositions> Positions {};  // slot of the element for position p + 1, 0 = none
};

using TubeGroupTable = std::array<TubeGroupRecord, TubeGroupCount>;

}  // namespace granary
