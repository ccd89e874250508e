#pragma once
// One QApplication for the whole test program (offscreen), made on first use
// and kept to the end of the tests: widget tests need it, and Qt allows one
// per process. The test programs' main (support/test_main.cpp) ends it.
#include <QApplication>

namespace granary::test {

inline QApplication* TestApp()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "util_tests";
    static char* argv[] = { name, nullptr };
    return new QApplication(argc, argv);  // ended by the test programs' main
}

}  // namespace granary::test
