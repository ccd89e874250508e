#pragma once
// The turns the station's processes take on a file they write, and how long
// a write waits for the locks other programs hold on it. The checked file
// writes (util/atomic_file.h) take them; nothing else need.
#include <QByteArray>

#include <chrono>
#include <sys/stat.h>
#include <sys/types.h>

namespace granary {

// How long the station's thread waits for a file that another program
// holds (a file server's lease, another program's lock of the file): the
// scan, the windows and the stop signals wait no longer for a file.
inline constexpr std::chrono::milliseconds FileWaitBound(50);

// A short random pause between two looks at a file held by another.
void PauseBetweenLooks(std::chrono::steady_clock::duration waited);

// How a file's locks were had.
enum class Locked
{
    // The station's turn, or on a file system without turns the record lock
    // that stands for one (FileTurn::Held tells whether every station waits
    // for it).
    Yes,
    No,  // no turn to be had: the write goes on without one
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
    // A turn every station of the file waits for is held: the file's own
    // turn, or the turn file's or the flock turn (an earlier release's)
    // where no other program's lock stands on the file's own. Under
    // another program's lock that keeps the stations from the file's own
    // turn, a station of another account may have no turn it shares: what
    // was read of the file is then to be read again right before the write.
    bool Held() const { return held_; }

private:
    friend struct TurnTaking;
    int turns_ = -1;  // the turn file's description, or -1
    bool own_ = false;  // opened for this turn alone, closed with it
    bool held_ = false;
    off_t byte_ = 0;
};

// Takes the station's turn on the file of the open description `fd` into
// `turn`, and the file's own locks (flock, and the record lock for writing),
// waiting for other programs' locks only briefly. `fd` must be open for
// writing. Where the file system keeps no turns, the record lock stands for
// one. The file's own locks, its turn byte among them, go with the
// description; `turn` holds the turn file's.
Locked LockAgainstOthers(int fd, const QByteArray& name, FileTurn& turn);

}  // namespace granary
