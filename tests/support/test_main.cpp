// The main of every test program: runs the tests, then ends the application
// object a test made (test::TestApp, EnsureCoreApp) while the program still
// stands. Its end lets Qt finish what it runs on its own threads (a host-name
// lookup of a socket connecting by name, among others) before static
// destruction takes the ground from under them, as the station's own main
// does when its application goes out of scope.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    delete QCoreApplication::instance();
    return result;
}
