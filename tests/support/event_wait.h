#pragma once
// The bound of a wait for something the code under test does on its own
// (a timer's tick, bytes on a line, a window's answer). A wait ends as soon
// as the thing happened, so the bound costs nothing when the code works; it
// is long so that a busy machine, which may leave a test program without a
// core for seconds, never reaches it.
namespace granary::test {

inline constexpr int EventWaitMs = 30000;

}  // namespace granary::test
