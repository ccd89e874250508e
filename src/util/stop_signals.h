#pragma once
// The signals that ask a program to stop (SIGTERM from a service manager or a
// system shutdown, SIGINT from Ctrl+C, SIGHUP from a closed terminal) are
// taken from the event loop: the handler only writes a byte into a pipe, and
// the loop's reading of it calls the action, where anything may be done.
// SIGINT or SIGHUP that the program was started with ignored stays ignored;
// SIGTERM is always caught.
//
// SIGXFSZ, which a file grown past the process's size limit would end the
// program with, is ignored meanwhile: the write fails as on a full disk.
#include <QPointer>
#include <QSocketNotifier>

#include <functional>

namespace granary {

class StopSignals
{
public:
    // Catches the signals from now on; one that arrives before Listen() waits
    // for it. One object at a time per process.
    StopSignals();
    // The signals' earlier actions come back.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool IsValid() const { return valid_; }

    // `onStop` runs in the application's event loop (the application object
    // must exist; its end ends the listening) whenever stop signals have
    // come, never outside a running loop; signals that came together call
    // it once.
    void Listen(std::function<void()> onStop);

private:
    void ReadPending();

    bool valid_ = false;
    std::function<void()> onStop_;
    QPointer<QSocketNotifier> notifier_;
};

}  // namespace granary
