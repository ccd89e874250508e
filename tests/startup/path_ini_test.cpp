/*
 * Checks how path.ini is turned into the six folders of FolderSettings. Read writes the given
 * lines as path.ini in a temporary station folder and has ReadPathIni fill folders from it.
 * Folders and Defaults return the actual and the fallback values as lists in one order, so a whole
 * result is compared at once. Drive and network paths are expected to end up below the station
 * folder.
 */
#include "startup/path_ini.h"

#include "support/temp_station.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

using test::TempStation;

// The order matters: the tests index this list by section, and Folders, Defaults and the expected
// lists follow the same order.
const QStringList Headers = {
    QStringLiteral("[ПУТЬ_К_БАЗЕ_ДАННЫХ]"),
    QStringLiteral("[ПУТЬ_К_BMP_файлам]"),
    QStringLiteral("[ПУТЬ_К_АРХИВАМ]"),
    QStringLiteral("[ПУТЬ_К_log_файлам]"),
    QStringLiteral("[ПУТЬ_К_ФАЙЛУ_С_ПАРОЛЯМИ]"),
    QStringLiteral("[ПУТЬ_К_ФАЙЛУ_КОММУТАТОРУ]"),
};

class PathIniTest : public ::testing::Test
{
protected:
    QStringList Folders() const
    {
        return { folders.DataPath, folders.BmpPath, folders.ArchivePath, folders.LogPath, folders.PasswordPath,
            folders.CommutPath };
    }
    // The BMP folder is the one default without a closing slash.
    QStringList Defaults() const
    {
        const QString p = station.Path();
        return { p + "/DATA/", p, p + "/ARJ/", p + "/ARJ/", p + "/", p + "/DATA/" };
    }
    void Read(const QStringList& lines)
    {
        ASSERT_TRUE(station.WriteLines(QStringLiteral("path.ini"), lines));
        ReadPathIni(station.Path(), folders);
    }

    TempStation station;
    FolderSettings folders;
};

TEST_F(PathIniTest, NoFileGivesDefaults)
{
    ReadPathIni(station.Path(), folders);
    EXPECT_EQ(Folders(), Defaults());
    EXPECT_FALSE(folders.BmpPath.endsWith('/'));
}

TEST_F(PathIniTest, AllSixFoldersAreMappedIntoTheProgramFolder)
{
    Read({ Headers[0], QStringLiteral("C:\\ELEV\\DATA\\"), Headers[1], QStringLiteral("C:\\ELEV\\BMP"), Headers[2],
        QStringLiteral("ARJ2\\"), Headers[3], QStringLiteral("\\LOGS\\"), Headers[4], QStringLiteral("D:\\"),
        Headers[5], QStringLiteral("C:\\SHARE\\") });
    const QString p = station.Path();
    EXPECT_EQ(Folders(),
        QStringList({ p + "/ELEV/DATA/", p + "/ELEV/BMP", p + "/ARJ2/", p + "/LOGS/", p + "/", p + "/SHARE/" }));
}

TEST_F(PathIniTest, AFaultySectionGivesDefaultsFromThereOn)
{
    const QString p = station.Path();
    struct Case
    {
        const char* name;
        QStringList lines;
        int fromFile;  // sections read from the file
    };
    // In the second case the three sections after the lower-case header are well formed, yet they
    // fall back to defaults too, so fromFile is 2.
    const Case cases[] = {
        { "first two only", { Headers[0], "C:\\D1\\", Headers[1], "C:\\B1" }, 2 },
        { "third header in lower case",
            { Headers[0], "C:\\D1\\", Headers[1], "C:\\B1", Headers[2].toLower(), "C:\\A\\", Headers[3], "C:\\L\\",
                Headers[4], "C:\\P\\", Headers[5], "C:\\S\\" },
            2 },
        { "header with a trailing blank", { Headers[0] + " ", "C:\\D1\\" }, 0 },
        { "header without its value line", { Headers[0], "C:\\D1\\", Headers[1] }, 1 },
        { "empty file", {}, 0 },
    };
    const QStringList fromFile = { p + "/D1/", p + "/B1" };
    for (const Case& c : cases) {
        // Cleared so that a folder read in the case before cannot pass for a result of this one.
        folders = {};
        Read(c.lines);
        QStringList expected = Defaults();
        for (int k = 0; k < c.fromFile; ++k)
            expected[k] = fromFile[k];
        EXPECT_EQ(Folders(), expected) << c.name;
    }
}

TEST_F(PathIniTest, NetworkMarkerIsRemovedOnlyFromLongerValues)
{
    // "$\\" followed by a network path: the marker goes, the path remains
    // (a share is taken inside the program folder like a drive path)
    Read({ Headers[0], QStringLiteral("$\\\\\\\\srv\\share\\"), Headers[1], QStringLiteral("$\\\\") });
    EXPECT_EQ(folders.DataPath, station.Path() + "/srv/share/");
    // This value is the three-character marker with nothing behind it, so the $ stays.
    EXPECT_TRUE(folders.BmpPath.contains(QLatin1Char('$'))) << folders.BmpPath.toStdString();
}

}  // namespace
}  // namespace granary
