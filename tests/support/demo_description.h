#pragma once
// The demonstration project's description (demo/elevator.txt) for tests that
// start the demonstration station, and the passwords README.md gives for it.
#include <QString>

namespace granary::test {

// The text of demo/elevator.txt, empty when it cannot be read. The source
// tree comes from GRANARY_SOURCE_DIR (set by ctest), else from this file's place.
QString DemoDescription();

// The demonstration password README.md names as "<which> password `...`"
// ("settings" or "chief"); empty when the README does not name it.
QString ReadmeDemoPassword(const QString& which);

// The service code README.md names as "service code `...`"; empty when it
// names none.
QString ReadmeServiceCode();

}  // namespace granary::test
