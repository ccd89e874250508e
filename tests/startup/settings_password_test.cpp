/*
 * Checks how the settings password is stored in a station folder, read back and compared with what
 * is typed. The fixture writes the enciphered and signed files with a generated key pair, then
 * reads them through the station's own configuration and public key, so both directions meet only
 * in the files. A read ends as NoFiles, Read or Refused, and that status decides whether the
 * fallback, the stored password or nothing is accepted. A stub with a fixed deciphered text tests
 * the parsing apart from the cipher, and the last test calls the cipher and signature functions
 * directly.
 */
#include "support/rsa_key_pair.h"
#include "startup/settings_password.h"

#include "support/temp_station.h"
#include "util/signature_check.h"

#include <QFile>
#include <gtest/gtest.h>

namespace granary {
namespace {

using test::KeyPair;
using test::MakeKeyPair;

// The pair is made on the first call and shared by the tests of this process, because generating
// RSA keys is slow.
const KeyPair& Keys()
{
    static const KeyPair keys = MakeKeyPair();
    return keys;
}

// Answers with a fixed deciphered text, as a file would.
class FixedText : public SignatureCheck
{
public:
    explicit FixedText(QByteArray text)
        : text_(std::move(text))
    {
    }
    // The signature passes unconditionally, so the outcome depends on the text alone.
    bool VerifySign(const QString&, const QString&) override { return true; }
    std::optional<QByteArray> DecryptFile(const QByteArray&, const QString&, int maxChars) override
    {
        // The limit is honoured as a real reader would honour it. The over-long text at the end of
        // the parsing test relies on this cut.
        return text_.left(maxChars);
    }

private:
    QByteArray text_;
};

class SettingsPasswordTest : public ::testing::Test
{
protected:
    // The public key has to be in the folder before Read() checks a signature. The matching
    // private key is never written there, only handed to the writer.
    void SetUp() override
    {
        ASSERT_FALSE(Keys().privatePem.isEmpty());
        ASSERT_TRUE(station.WriteBytes(QStringLiteral("DATA/Password.pem"), Keys().publicPem));
    }
    SettingsPassword Read()
    {
        // The configuration is read anew on each call, so a password.ini written in the middle of
        // a test takes effect at the next Read().
        const SettingsPasswordConfig config = ReadSettingsPasswordConfig(station.Path());
        OpenSslSignatureCheck check(config.PublicKeyFile);
        return ReadSettingsPassword(station.Path(), config, check);
    }
    bool Write(const QString& password)
    {
        QString error;
        // The pass phrase comes from the same configuration that Read() uses. With a different one
        // the files could not be deciphered again.
        const bool ok = WriteSettingsPasswordFiles(station.FilePath(QStringLiteral("DATA")), password,
            ReadSettingsPasswordConfig(station.Path()).PassPhrase, Keys().privatePem, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return ok;
    }

    test::TempStation station;
};

TEST_F(SettingsPasswordTest, WithoutFilesOnlyTheFallbackIsAccepted)
{
    const SettingsPassword p = Read();
    EXPECT_EQ(p.status, SettingsPassword::NoFiles);
    EXPECT_TRUE(p.Accepts(QStringLiteral("VAKR")));
    // The fallback is compared with regard to case, and an empty entry does not match it.
    EXPECT_FALSE(p.Accepts(QStringLiteral("vakr")));
    EXPECT_FALSE(p.Accepts(QString()));
}

TEST_F(SettingsPasswordTest, FilesOfTheProjectsOwnWriterAreAccepted)
{
    ASSERT_TRUE(Write(QStringLiteral("Зерно 7")));
    const SettingsPassword p = Read();
    EXPECT_EQ(p.status, SettingsPassword::Read);
    EXPECT_TRUE(p.Accepts(QStringLiteral("Зерно 7")));
    EXPECT_FALSE(p.Accepts(QStringLiteral("Зерно 7 "))) << "an extra blank is refused";
    EXPECT_FALSE(p.Accepts(QStringLiteral("VAKR"))) << "the fallback is gone once files exist";
    EXPECT_FALSE(station.ReadBytes(QStringLiteral("DATA/Password.dat")).contains("Password")) << "enciphered";
}

TEST_F(SettingsPasswordTest, AFlippedByteRefusesEveryPassword)
{
    for (const char* file : { "DATA/Password.dat", "DATA/Password.sha1" }) {
        // Both files are written afresh in each round, which undoes the damage of the round
        // before, so just one file is wrong at a time.
        ASSERT_TRUE(Write(QStringLiteral("abc")));
        QByteArray bytes = station.ReadBytes(QString::fromLatin1(file));
        ASSERT_GT(bytes.size(), 20);
        // Exclusive-or with 1 changes the byte whatever it was, so the file is certain to differ.
        // The size check above keeps index 20 inside the array.
        bytes[20] = char(bytes[20] ^ 0x01);
        ASSERT_TRUE(station.WriteBytes(QString::fromLatin1(file), bytes));
        const SettingsPassword p = Read();
        EXPECT_EQ(p.status, SettingsPassword::Refused) << file;
        EXPECT_FALSE(p.reason.isEmpty()) << file;
        EXPECT_FALSE(p.Accepts(QStringLiteral("abc"))) << file;
        // Damaged files are not treated like absent ones: the fallback stays refused, so spoiling
        // a file does not bring it back.
        EXPECT_FALSE(p.Accepts(QStringLiteral("VAKR"))) << file;
        EXPECT_FALSE(p.Accepts(QString())) << file;
    }
    // One file missing: the other alone does not check out.
    ASSERT_TRUE(Write(QStringLiteral("abc")));
    QFile::remove(station.FilePath(QStringLiteral("DATA/Password.sha1")));
    EXPECT_EQ(Read().status, SettingsPassword::Refused);
}

TEST_F(SettingsPasswordTest, ThePasswordEndsAtTheSemicolonOrTheText)
{
    ASSERT_TRUE(Write(QStringLiteral("x")));  // both files present
    const SettingsPasswordConfig config = ReadSettingsPasswordConfig(station.Path());
    struct Case
    {
        const char* text;
        SettingsPassword::Status status;
        const char* password;
    };
    // The marker may stand anywhere in the text but is matched with regard to case. "Password =
    // abc;rest" gives abc, and without a semicolon the password runs to the end of the text.
    // "Password = ;" is a successful read of an empty password, not a refusal.
    const Case cases[] = {
        { "Password = abc;rest", SettingsPassword::Read, "abc" },
        { "head Password = abc", SettingsPassword::Read, "abc" },
        { "Password = ;", SettingsPassword::Read, "" },
        { "password = abc", SettingsPassword::Refused, "" },
    };
    for (const Case& c : cases) {
        FixedText check(QByteArray(c.text));
        const SettingsPassword p = ReadSettingsPassword(station.Path(), config, check);
        EXPECT_EQ(p.status, c.status) << c.text;
        if (c.status == SettingsPassword::Read) {
            EXPECT_EQ(p.password, QString::fromLatin1(c.password)) << c.text;
        }
    }
    // A text longer than the reader's buffer is cut, not trusted.
    FixedText longText(QByteArray(600, 'x') + "Password = late");
    // The 600 filler characters push the marker past the limit the reader asks for, so the stub's
    // cut text no longer holds it.
    EXPECT_EQ(ReadSettingsPassword(station.Path(), config, longText).status, SettingsPassword::Refused);
}

TEST_F(SettingsPasswordTest, SettingsCarryThePassPhraseAndFallback)
{
    ASSERT_TRUE(station.WriteLines(QStringLiteral("DATA/password.ini"),
        { QStringLiteral("[SETTINGS_PASSWORD]"), QStringLiteral("PassPhrase=other phrase"),
            QStringLiteral("Fallback=ZZZ") }));
    const SettingsPasswordConfig config = ReadSettingsPasswordConfig(station.Path());
    EXPECT_EQ(config.PassPhrase, QByteArray("other phrase"));
    // The new fallback works here because no password files exist yet. Once Write() has made them,
    // the stored password is what counts.
    EXPECT_TRUE(Read().Accepts(QStringLiteral("ZZZ")));
    ASSERT_TRUE(Write(QStringLiteral("abc")));
    EXPECT_TRUE(Read().Accepts(QStringLiteral("abc")));
}

TEST(SignatureCheck, CipherRoundTripsAndRefusesAWrongPhrase)
{
    const std::optional<QByteArray> sealed = EncryptSalted("Password = abc;", "merastin47");
    ASSERT_TRUE(sealed);
    EXPECT_TRUE(sealed->startsWith("Salted__"));
    EXPECT_EQ(DecryptSalted(*sealed, "merastin47"), QByteArray("Password = abc;"));
    const std::optional<QByteArray> wrong = DecryptSalted(*sealed, "merastin48");
    // Either outcome is allowed: a wrong phrase may be noticed, or it may yield some other text.
    // Only getting the original text back would be a failure.
    EXPECT_TRUE(!wrong || *wrong != QByteArray("Password = abc;"));
    // Input too short to decipher and text that is no key end in a failed result, not in an
    // exception.
    EXPECT_FALSE(DecryptSalted("short", "merastin47"));
    EXPECT_FALSE(SignData("data", "not a key"));
    EXPECT_FALSE(VerifySignature("data", "sig", "not a key"));
}

}  // namespace
}  // namespace granary
