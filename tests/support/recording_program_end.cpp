#include "support/recording_program_end.h"

namespace granary::test {

void RecordingProgramEnd::End(int exitCode)
{
    ++calls_;
    if (!exitCode_)
        exitCode_ = exitCode;
    RunClosers(exitCode);  // runs each closer once: later calls find none left
}

}  // namespace granary::test
