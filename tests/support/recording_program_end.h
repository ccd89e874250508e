#pragma once
// Ending the program in a test: runs the closers as the real service does,
// records the call and its exit code, and returns without leaving.
#include "util/program_end.h"

#include <optional>

namespace granary::test {

class RecordingProgramEnd : public ProgramEnd
{
public:
    void End(int exitCode = 0) override;
    bool Ended() const override { return calls_ > 0; }

    int Calls() const { return calls_; }
    // Exit code of the first End() call; nullopt before it.
    std::optional<int> ExitCode() const { return exitCode_; }

private:
    int calls_ = 0;
    std::optional<int> exitCode_;
};

}  // namespace granary::test
