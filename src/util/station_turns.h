#pragma once
// The turns the station's processes take on a file they write. The checked
// file writes (util/atomic_file.h) take them; nothing else need.
#include <QByteArray>

#include <chrono>
#include <sys/stat.h>
#include <sys/types.h>

namespace granary {

// How long the station's thread waits for a file that another station's
// turn or a file server's lease holds: the scan, the windows and the stop
// signals wait no longer for a file.
inline constexpr std::chrono::milliseconds FileWaitBound(50);

// A short random pause between two looks at a file held by another.
void PauseBetweenLooks(std::chrono::steady_clock::duration waited);

// How a turn on a file was had.
enum class Locked
{
    Yes,  // the station's turn is held (FileTurn::Held tells whether every station takes it)
    No,  // no turn to be had there: the write goes on without one
    Busy,  // another station has its turn: the write waits for a later tick
};

// The station's turn on a file, held while the object lives.
class FileTurn
{
public:
    FileTurn() = default;
    ~FileTurn() { Release(); }
    FileTurn(const FileTurn&) = delete;
    FileTurn& operator=(const FileTurn&) = delete;

    void Release();
    // The turn is held, and is one the stations of every account that may
    // write the folder take: none of them writes the file meanwhile. A turn
    // taken in a turn file that some of them cannot open keeps off only
    // those that can.
    bool Held() const { return held_; }

private:
    friend struct TurnTaking;
    int turns_ = -1;  // the turn file's description, or -1
    bool own_ = false;  // opened for this turn alone, closed with it
    bool held_ = false;
    off_t byte_ = 0;
};

// Takes the station's turn on the file open at `fd` (named `name`) into
// `turn`, waiting for another station's only briefly. Nothing is locked on
// the file itself: the turn is the write lock of its byte in the turn file
// of its folder, which only the accounts that may write the folder can open.
Locked TakeTurn(int fd, const QByteArray& name, FileTurn& turn);

}  // namespace granary
