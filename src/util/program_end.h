#pragma once
// Ending the program: closes what was registered (logs, ports), then leaves.
// Callers must return at once after End(): with an event loop running, End()
// comes back and the loop ends only when control reaches it again; a test
// double only records the call and comes back too.
#include <functional>
#include <vector>

namespace granary {

class ProgramEnd
{
public:
    virtual ~ProgramEnd() = default;
    virtual void End(int exitCode = 0) = 0;
    virtual bool Ended() const = 0;

    void AddCloser(std::function<void()> closer) { closers_.push_back(std::move(closer)); }
    // The exit code of the end whose closers run (0 before any end): a closer
    // tells a normal end from a fatal one by it.
    int EndingCode() const { return endingCode_; }

protected:
    void RunClosers(int exitCode);

private:
    std::vector<std::function<void()>> closers_;
    int endingCode_ = 0;
};

// Runs the closers once, then quits the event loop (QCoreApplication::exit)
// when one runs in this thread, else exits the process (std::exit). A second
// End() does nothing.
class ProcessProgramEnd : public ProgramEnd
{
public:
    void End(int exitCode = 0) override;
    bool Ended() const override { return ended_; }

private:
    bool ended_ = false;
};

}  // namespace granary
