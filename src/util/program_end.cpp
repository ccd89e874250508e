#include "util/program_end.h"

#include "util/atomic_file.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdlib>

namespace granary {

void ProgramEnd::RunClosers(int exitCode)
{
    endingCode_ = exitCode;
    // Taken out first: a closer that ends the program again finds nothing left to run.
    std::vector<std::function<void()>> closers;
    closers.swap(closers_);
    for (auto& closer : closers) {
        if (closer)
            closer();
    }
}

void ProcessProgramEnd::End(int exitCode)
{
    if (ended_)
        return;
    ended_ = true;
    RunClosers(exitCode);
    // What the closers wrote (the exit entries) and what still waits for a
    // file held by another goes out now, or is told as lost.
    FinishWaitingWrites(EndWaitForWrites);
    QCoreApplication* app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread() && QThread::currentThread()->loopLevel() > 0) {
        // The loop ends when control gets back to it; the caller returns at once.
        QCoreApplication::exit(exitCode);
        return;
    }
    std::exit(exitCode);
}

}  // namespace granary
