#pragma once
// The demonstration project's description (demo/elevator.txt) for tests that
// start the demonstration station.
#include <QString>

namespace granary::test {

// The text of demo/elevator.txt, empty when it cannot be read. The source
// tree comes from GRANARY_SOURCE_DIR (set by ctest), else from this file's place.
QString DemoDescription();

}  // namespace granary::test
