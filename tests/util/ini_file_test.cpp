/*
 * Checks the ini reader and writer against a real file, DATA/opts.ini in a temporary station
 * folder, comparing both the values returned and the raw bytes left on disk. CIniFile is given the
 * path on each call. It changes the file either through an explicit write or through a read whose
 * write-back flag is set, which stores the default. Byte comparisons pin down line breaks,
 * spacing, key spelling and code page, which a value check would miss. The closing test runs
 * IniText through the same calls in step with the file, so a rule changed in one of them must be
 * changed in the other.
 */
#include "util/ini_file.h"

#include "support/temp_station.h"
#include "util/cp1251.h"

#include <gtest/gtest.h>

namespace granary {
namespace {

using test::TempStation;

// DATA is made before each test because the writer does not create folders, but opts.ini is not,
// so a test that skips Write starts with no file. GoogleTest builds a new fixture object for every
// test, so station and ini carry nothing over in memory.
class IniFileTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(station.MakeDir(QStringLiteral("DATA"))); }
    QString Path() const { return station.FilePath(QStringLiteral("DATA/opts.ini")); }
    // ASSERT_TRUE returns from this helper only; after a failed write the test is marked as failed
    // but its body goes on.
    void Write(const QByteArray& bytes) { ASSERT_TRUE(station.WriteBytes(QStringLiteral("DATA/opts.ini"), bytes)); }
    QByteArray Bytes() const { return station.ReadBytes(QStringLiteral("DATA/opts.ini")); }

    TempStation station;
    CIniFile ini;
};

TEST_F(IniFileTest, ReadsWithPrivateProfileRules)
{
    // Encoded as cp1251 because the Cyrillic key is looked up in the bytes of the file. Blanks
    // around a key and its value are dropped, while quotes are removed and keep the blanks inside
    // them.
    Write(ToCp1251(QStringLiteral("; comment line\r\n"
                                  "top=outside any section\r\n"
                                  "[General]\r\n"
                                  "  Name  =  two words  \r\n"
                                  ";Hidden=1\r\n"
                                  "Quoted=\" padded \"\r\n"
                                  "Empty=\r\n"
                                  "Текст=Пшеница\r\n"
                                  "[ Other ]\r\n"
                                  "Name=second\r\n"
                                  "[general]\r\n"
                                  "Late=in a repeated section\r\n")));
    struct Case
    {
        const char* section;
        QString key;
        QString expected;
    };
    // Section and key match in any letter case, Cyrillic included, and "[ Other ]" is found as
    // "other". "Hidden" sits on a comment line and "top" stands before the first section, so both
    // read as absent. A null and an empty QString compare equal, so an empty value and a missing
    // key look the same here.
    const Case cases[] = {
        { "GENERAL", QStringLiteral("name"), QStringLiteral("two words") },
        { "general", QStringLiteral("Hidden"), QString() },
        { "General", QStringLiteral("Quoted"), QStringLiteral(" padded ") },
        { "General", QStringLiteral("Empty"), QString() },
        { "General", QStringLiteral("ТЕКСТ"), QStringLiteral("Пшеница") },
        { "other", QStringLiteral("Name"), QStringLiteral("second") },
        { "General", QStringLiteral("top"), QString() },
        { "General", QStringLiteral("Late"), QString() },  // only the first section of a name counts
        { "Missing", QStringLiteral("Name"), QString() },
    };
    // Sections pass through QLatin1String, so the table can hold only Latin-1 section names; keys
    // are QStrings and may be Cyrillic.
    for (const Case& c : cases)
        EXPECT_EQ(ini.GetIniString(Path(), QLatin1String(c.section), c.key), c.expected)
            << c.section << "/" << c.key.toStdString();
}

TEST_F(IniFileTest, MissingFileReadsAsEmptyAndIsNotCreatedWithoutWriteBack)
{
    // A default given without the write-back flag is ignored, so the result is empty or false
    // rather than "dflt" or true.
    EXPECT_EQ(ini.GetIniString(Path(), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("dflt")), QString());
    EXPECT_FALSE(ini.GetIniBool(Path(), QStringLiteral("S"), QStringLiteral("K"), true));
    EXPECT_FALSE(station.Exists(QStringLiteral("DATA/opts.ini")));
}

TEST_F(IniFileTest, DefaultIsUsedOnlyWithWriteBack)
{
    const QByteArray original = "[S]\r\nA=1\r\n";
    Write(original);
    EXPECT_EQ(ini.GetIniString(Path(), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("dflt")), QString());
    // The byte comparison shows that a read without write-back leaves the file alone.
    EXPECT_EQ(Bytes(), original);

    // The last argument turns write-back on: the default is returned and also appended to [S],
    // with the CR LF breaks of the existing lines.
    EXPECT_EQ(ini.GetIniString(Path(), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("dflt"), true),
        QStringLiteral("dflt"));
    EXPECT_EQ(Bytes(), QByteArray("[S]\r\nA=1\r\nK=dflt\r\n"));
    // the key now exists, so a second read gives it without writing again
    EXPECT_EQ(ini.GetIniString(Path(), QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("dflt"));
}

TEST_F(IniFileTest, WriteBackCreatesFileSectionAndKeyAndKeepsTheRest)
{
    // file created
    EXPECT_EQ(ini.GetIniString(Path(), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), true),
        QStringLiteral("v"));
    // With no earlier lines to follow, a new file gets CR LF breaks.
    EXPECT_EQ(Bytes(), QByteArray("[S]\r\nK=v\r\n"));

    // key added at the end of its own section, not after the next one;
    // comments, blank lines and spelling elsewhere stay byte for byte
    Write("; head\r\n[A]\r\nx = 1 \r\n\r\n[B]\r\ny=2\r\n; tail");
    // Section "a" matches [A]. The new line goes after the last line with content, so the blank
    // line before [B] still separates the two sections.
    EXPECT_TRUE(ini.WriteIniString(Path(), QStringLiteral("a"), QStringLiteral("New"), QStringLiteral("3")));
    EXPECT_EQ(Bytes(), QByteArray("; head\r\n[A]\r\nx = 1 \r\nNew=3\r\n\r\n[B]\r\ny=2\r\n; tail"));

    // section added at the end, after a last line without its break
    EXPECT_TRUE(ini.WriteIniString(Path(), QStringLiteral("C"), QStringLiteral("z"), QStringLiteral("4")));
    // "; tail" had no line break, so one is added first; otherwise the header would be joined to
    // the comment and no section would start there.
    EXPECT_EQ(Bytes(), QByteArray("; head\r\n[A]\r\nx = 1 \r\nNew=3\r\n\r\n[B]\r\ny=2\r\n; tail\r\n[C]\r\nz=4\r\n"));

    // an existing key is replaced in place
    EXPECT_TRUE(ini.WriteIniString(Path(), QStringLiteral("B"), QStringLiteral("Y"), QStringLiteral("20")));
    // The whole line is rewritten, so the key takes the caller's spelling: "y=2" becomes "Y=20".
    EXPECT_EQ(Bytes(), QByteArray("; head\r\n[A]\r\nx = 1 \r\nNew=3\r\n\r\n[B]\r\nY=20\r\n; tail\r\n[C]\r\nz=4\r\n"));
}

TEST_F(IniFileTest, LastLineEndingInABareCarriageReturn)
{
    // The lone CR is completed to CR LF instead of getting a full break after it, which would
    // leave "\r\r\n". The same has to hold when a key is added to the last section and when a new
    // section follows.
    Write("[A]\r\nx=1\r");
    EXPECT_TRUE(ini.WriteIniString(Path(), QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("2")));
    EXPECT_EQ(Bytes(), QByteArray("[A]\r\nx=1\r\ny=2\r\n"));
    Write("[A]\r\nx=1\r");
    EXPECT_TRUE(ini.WriteIniString(Path(), QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("2")));
    EXPECT_EQ(Bytes(), QByteArray("[A]\r\nx=1\r\n[B]\r\ny=2\r\n"));
    // The CR is no part of the value: x reads as "1".
    EXPECT_EQ(ini.GetIniString(Path(), QStringLiteral("A"), QStringLiteral("x")), QStringLiteral("1"));
}

TEST_F(IniFileTest, EmptyValueIsOverwrittenByTheDefault)
{
    // A key with nothing after the equals sign counts as missing for write-back, so its line is
    // filled in place and no second K is added.
    Write("[S]\nK=\nL=keep\n");
    EXPECT_EQ(ini.GetIniString(Path(), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("dflt"), true),
        QStringLiteral("dflt"));
    EXPECT_EQ(Bytes(), QByteArray("[S]\nK=dflt\nL=keep\n"));  // the file's own line breaks are kept
}

TEST_F(IniFileTest, BooleansReadAsWordsOrNumbers)
{
    Write("[B]\nt=true\nf=FALSE\none=1\nzero=0\nyes=yes\nhalf=0.5\nneg=-2\nempty=\n");
    struct Case
    {
        const char* key;
        bool expected;
    };
    // The words match in any letter case, and any other text has to be a number other than zero.
    // 0.5 is true, so the number is not cut to a whole one first; "yes" is neither word nor number
    // and reads as false.
    const Case cases[] = { { "t", true }, { "f", false }, { "one", true }, { "zero", false }, { "yes", false },
        { "half", true }, { "neg", true }, { "empty", false }, { "missing", false } };
    for (const Case& c : cases)
        EXPECT_EQ(ini.GetIniBool(Path(), QStringLiteral("B"), QLatin1String(c.key)), c.expected) << c.key;
}

TEST_F(IniFileTest, BoolDefaultNeedsWriteBackAndIsStoredAsWord)
{
    Write("[B]\n");
    // The fourth argument is the default and the fifth is write-back. Without write-back a default
    // of true still reads as false, and the file stays as it was.
    EXPECT_FALSE(ini.GetIniBool(Path(), QStringLiteral("B"), QStringLiteral("k"), true, false));
    EXPECT_EQ(Bytes(), QByteArray("[B]\n"));
    EXPECT_TRUE(ini.GetIniBool(Path(), QStringLiteral("B"), QStringLiteral("k"), true, true));
    // The boolean is stored as the word "True", which the boolean reader accepts in any letter
    // case.
    EXPECT_EQ(ini.GetIniString(Path(), QStringLiteral("B"), QStringLiteral("k")), QStringLiteral("True"));
    EXPECT_TRUE(ini.WriteIniBool(Path(), QStringLiteral("B"), QStringLiteral("k"), false));
    EXPECT_EQ(Bytes(), QByteArray("[B]\nk=False\n"));
}

TEST_F(IniFileTest, LongValuesAreCutTo259Characters)
{
    // An overlong value is shortened, not refused: 300 characters on disk give 259 back.
    const QByteArray value(300, 'x');
    Write("[S]\r\nK=" + value + "\r\n");
    EXPECT_EQ(ini.GetIniString(Path(), QStringLiteral("S"), QStringLiteral("K")), QString(259, QLatin1Char('x')));
}

TEST_F(IniFileTest, CyrillicIsStoredInCp1251)
{
    // No file exists yet, so this write creates file, section and key at once. The lookup below
    // uses the other letter case to show that case folding covers Cyrillic too.
    EXPECT_TRUE(ini.WriteIniString(Path(), QStringLiteral("Раздел"), QStringLiteral("Ключ"), QStringLiteral("Ячмень")));
    EXPECT_EQ(Bytes(), ToCp1251(QStringLiteral("[Раздел]\r\nКлюч=Ячмень\r\n")));
    EXPECT_EQ(ini.GetIniString(Path(), QStringLiteral("РАЗДЕЛ"), QStringLiteral("ключ")), QStringLiteral("Ячмень"));
}

TEST_F(IniFileTest, WritesThatCannotSucceedReportFalse)
{
    // Neither folder of this path exists, and the writer does not make them.
    const QString noFolder = station.FilePath(QStringLiteral("missing/dir/x.ini"));
    EXPECT_FALSE(ini.WriteIniString(noFolder, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")));
    // A section or key that is empty, or only blanks, is refused, since the line written could not
    // be found again by name.
    EXPECT_FALSE(ini.WriteIniString(Path(), QString(), QStringLiteral("K"), QStringLiteral("v")));
    EXPECT_FALSE(ini.WriteIniString(Path(), QStringLiteral("S"), QStringLiteral(" "), QStringLiteral("v")));
}

TEST_F(IniFileTest, LineBreakInAValueCannotPlantAKey)
{
    // CR and LF each become one space, which is why two spaces stand before "Admin=1" in the
    // stored value. The text stays on one line, so no key Admin comes into being.
    EXPECT_TRUE(ini.WriteIniString(Path(), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("a\r\nAdmin=1")));
    EXPECT_EQ(ini.GetIniString(Path(), QStringLiteral("S"), QStringLiteral("Admin")), QString());
    EXPECT_EQ(ini.GetIniString(Path(), QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("a  Admin=1"));
}

// The in-memory text follows the same rules as the file: every read gives the
// same value and every write leaves the same bytes.
TEST_F(IniFileTest, TextInMemoryMatchesTheFile)
{
    // The texts cover the places where two implementations could drift apart: empty text, a last
    // line without its break, a repeated section, quotes, Cyrillic names, and a line of 300
    // characters with no equals sign.
    const QByteArray texts[] = {
        "",
        "[S]\r\nA=1\r\n",
        "[S]\nA=1",  // no break after the last line
        "[S]\r\nA=1\r",  // a bare CR ends the last line
        "top=1\r\n[ s ]\r\n;K=hidden\r\nK = \" quoted \"\r\n\r\n[S]\r\nLate=2\r\n[Other]\r\nK=3\r\n",
        ToCp1251(QStringLiteral("[Раздел]\r\nКлюч=Ячмень\r\nEmpty=\r\n")),
        "[B]\nk=yes\nn=-0.5\n" + QByteArray(300, 'x'),
    };
    // The last two pairs have an empty section and a blank key, which writes refuse; both sides
    // must then return false and leave their bytes alone. "New" exists in none of the texts and
    // makes both sides add a section.
    const QString keys[][2] = { { "S", "A" }, { "s", "K" }, { "S", "Late" }, { "Other", "k" }, { "раздел", "КЛЮЧ" },
        { "Раздел", "Empty" }, { "B", "k" }, { "B", "n" }, { "New", "Key" }, { "", "A" }, { "S", " " } };
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.toStdString());
        Write(text);
        IniText memory(text);
        // The plain reads run before the loop below, because that loop changes the text.
        for (const auto& [section, key] : keys) {
            EXPECT_EQ(memory.GetIniString(section, key), ini.GetIniString(Path(), section, key));
            EXPECT_EQ(memory.GetIniBool(section, key), ini.GetIniBool(Path(), section, key));
        }
        // Changes pile up: each pair works on the text left by the pairs before it. The bytes are
        // compared after the write-back and again after the later writes, so a difference shows up
        // close to the call that caused it.
        for (const auto& [section, key] : keys) {
            EXPECT_EQ(memory.GetIniString(section, key, QStringLiteral("dflt"), true),
                ini.GetIniString(Path(), section, key, QStringLiteral("dflt"), true));
            EXPECT_EQ(memory.Bytes(), Bytes());
            // The line break in the value checks that both sides replace it in the same way.
            EXPECT_EQ(memory.WriteIniString(section, key, QStringLiteral("v\r\nX=1")),
                ini.WriteIniString(Path(), section, key, QStringLiteral("v\r\nX=1")));
            EXPECT_EQ(memory.GetIniBool(section, QStringLiteral("Flag"), true, true),
                ini.GetIniBool(Path(), section, QStringLiteral("Flag"), true, true));
            EXPECT_EQ(memory.WriteIniBool(section, key, false), ini.WriteIniBool(Path(), section, key, false));
            EXPECT_EQ(memory.Bytes(), Bytes());
        }
    }
}

}  // namespace
}  // namespace granary
