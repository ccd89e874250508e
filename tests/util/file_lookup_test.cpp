/*
 * Checks how paths written for a file system that ignores case, with drive letters and
 * backslashes, are resolved against real folders whose names keep their case. Each test builds a
 * small tree in a temporary station folder and compares the path found with the spelling on disk.
 * The last test covers bare file names, where anything that could lead out of the folder is
 * refused or rewritten.
 */
#include "util/file_lookup.h"

#include "support/temp_station.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

using test::TempStation;

TEST(FileLookup, CaseInsensitivePerComponent)
{
    TempStation st;
    ASSERT_TRUE(st.IsValid());
    ASSERT_TRUE(st.WriteText(QStringLiteral("Base/Data/Plan.PLN11"), QStringLiteral("x")));
    ASSERT_TRUE(st.WriteText(QStringLiteral("Base/Нория.txt"), QStringLiteral("y")));
    const QString root = st.Path();

    struct Case
    {
        QString asked;
        QString found;
    };
    // Each component is matched by itself, so one wrong case does not spoil the rest. Doubled and
    // trailing slashes drop out, and what has no match stays as asked.
    const Case cases[] = {
        { root + "/Base/Data/Plan.PLN11", root + "/Base/Data/Plan.PLN11" },  // exact
        { root + "/BASE/data/plan.pln11", root + "/Base/Data/Plan.PLN11" },
        { root + "/base/НОРИЯ.TXT", root + "/Base/Нория.txt" },  // Cyrillic letters fold too
        { root + "/base//DATA/", root + "/Base/Data" },
        { root + "/base/data/new.txt", root + "/Base/Data/new.txt" },  // folders found, new name kept
        { root + "/nothing/here", root + "/nothing/here" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindFileCaseInsensitive(c.asked), c.found) << c.asked.toStdString();
    EXPECT_EQ(FindFileCaseInsensitive(QString()), QString());
}

TEST(FileLookup, ProjectPath)
{
    TempStation st;
    ASSERT_TRUE(st.MakeDir(QStringLiteral("BASE/X")));
    ASSERT_TRUE(st.MakeDir(QStringLiteral("data")));
    // The two roots differ on purpose: rooted paths must land under prog and relative ones under
    // base.
    const QString prog = st.Path();
    const QString base = prog + "/data";

    struct Case
    {
        const char* raw;
        QString path;
    };
    // A drive letter or leading backslash is dropped and the rest hangs under prog, even for
    // D:BASE with no backslash after the colon. A network path keeps server and share as plain
    // folders. The ..\BASE\x case starts in prog/data, climbs to prog, and is then matched on disk
    // as BASE/X.
    const Case cases[] = {
        { "C:\\BASE\\X", prog + "/BASE/X" },
        { "c:\\base\\x\\", prog + "/BASE/X" },  // matched on disk ignoring case
        { "D:BASE\\X", prog + "/BASE/X" },
        { "\\BASE\\X", prog + "/BASE/X" },
        { "\\\\server\\share\\dir", prog + "/server/share/dir" },
        { "sub\\file.txt", base + "/sub/file.txt" },
        { "  sub\\file.txt  ", base + "/sub/file.txt" },
        { "..\\BASE\\x", prog + "/BASE/X" },
        { ".\\a\\.\\b", base + "/a/b" },
        { "", base },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectPath(prog, base, QString::fromUtf8(c.raw)), c.path) << c.raw;
    // With no base folder, relative paths fall back to prog.
    EXPECT_EQ(ProjectPath(prog, QString(), QStringLiteral("rel")), prog + "/rel");
}

TEST(FileLookup, JoinPathAndSafeNames)
{
    TempStation st;
    ASSERT_TRUE(st.WriteText(QStringLiteral("pics/Motor.bmp"), QString()));
    const QString pics = st.Path() + "/pics";
    EXPECT_EQ(JoinPath(pics, QStringLiteral("Motor.bmp")), pics + "/Motor.bmp");
    EXPECT_EQ(JoinPath(pics, QStringLiteral("MOTOR.BMP")), pics + "/Motor.bmp");
    EXPECT_EQ(JoinPath(pics, QStringLiteral("new.bmp")), pics + "/new.bmp");

    // Two dots in a row are refused anywhere in the name, so x..y fails although it holds no
    // separator.
    const char* refused[] = { "../etc/passwd", "a/b", "a\\b", "..", ".", "",
        ("a\x01"
         "b"),
        "x..y", "a\tb" };
    for (const char* name : refused) {
        EXPECT_FALSE(IsSafeFileName(QString::fromUtf8(name))) << name;
        // A refused name gives an empty path, which callers can test for, and not the folder
        // itself.
        EXPECT_TRUE(JoinPath(pics, QString::fromUtf8(name)).isEmpty()) << name;
        // Whatever goes in, even an empty name, the rewritten name must pass the check.
        EXPECT_TRUE(IsSafeFileName(SafeFileName(QString::fromUtf8(name)))) << name;
    }
    // Built from a QChar because a lone 0x85 byte is not valid UTF-8 and would not arrive as this
    // character.
    EXPECT_FALSE(IsSafeFileName(QString(QChar(0x85))));  // a C1 control character
    EXPECT_TRUE(IsSafeFileName(QStringLiteral("Нория 1.bmp")));
    EXPECT_TRUE(IsSafeFileName(QStringLiteral(".hidden")));

    // One underscore per replaced character: two for the dots and one for the slash make the
    // leading three.
    EXPECT_EQ(SafeFileName(QStringLiteral("../a/b\\c")), QStringLiteral("___a_b_c"));
    EXPECT_EQ(SafeFileName(QStringLiteral("x..y")), QStringLiteral("x__y"));
    EXPECT_EQ(SafeFileName(QString()), QStringLiteral("_"));
    EXPECT_EQ(SafeFileName(QStringLiteral("Нория 1")), QStringLiteral("Нория 1"));
}

}  // namespace
}  // namespace granary
