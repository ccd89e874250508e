/*
 * Reads the settings password from an enciphered, signed file pair and can also write such a pair.
 * Reading takes the configuration from password.ini, checks the signature over the enciphered
 * bytes, deciphers them and cuts the password out of the text. Writing runs the same steps
 * backwards, so marker, terminator, length limit and encoding have to stay the same on both sides.
 * A result carries either a password or the reason why there is none.
 */
#include "startup/settings_password.h"

#include "util/atomic_file.h"
#include "util/cp1251.h"
#include "util/file_lookup.h"
#include "util/ini_file.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcSettingsPassword, "granary.settings_password")

constexpr int MaxTextChars = 500;
// Reader and writer share this text; changing it makes password files written earlier unreadable.
const QString Marker = QStringLiteral("Password = ");

QString DataFolder(const QString& programFolder)
{
    return JoinPath(programFolder, QStringLiteral("DATA"));
}

// The name is matched without regard to case, and a folder with that name does not count as a
// file.
bool Exists(const QString& path)
{
    return QFileInfo(FindFileCaseInsensitive(path)).isFile();
}

}  // namespace

SettingsPasswordConfig ReadSettingsPasswordConfig(const QString& programFolder)
{
    const QString ini = FindFileCaseInsensitive(JoinPath(DataFolder(programFolder), QStringLiteral("password.ini")));
    const QString section = QStringLiteral("SETTINGS_PASSWORD");
    CIniFile file;
    // An empty or missing key keeps the value the stations were delivered with.
    auto read = [&](const char* key, const QString& delivered) {
        const QString value = file.GetIniString(ini, section, QString::fromLatin1(key));
        return value.isEmpty() ? delivered : value;
    };
    SettingsPasswordConfig config;
    // The phrase is used as cp1251 bytes, so the files must have been enciphered with the same
    // bytes.
    config.PassPhrase = ToCp1251(read("PassPhrase", QStringLiteral("merastin47")));
    config.Fallback = read("Fallback", QStringLiteral("VAKR"));
    const QString key = read("PublicKey", QStringLiteral("DATA/Password.pem"));
    config.PublicKeyFile = ProjectPath(programFolder, programFolder, key);
    return config;
}

SettingsPassword ReadSettingsPassword(
    const QString& programFolder, const SettingsPasswordConfig& config, SignatureCheck& check)
{
    const QString data = FindFileCaseInsensitive(JoinPath(DataFolder(programFolder), QStringLiteral("Password.dat")));
    const QString signature
        = FindFileCaseInsensitive(JoinPath(DataFolder(programFolder), QStringLiteral("Password.sha1")));
    SettingsPassword result;
    // The fallback applies only if both files are missing. With just one of them present the check
    // below still runs.
    if (!Exists(data) && !Exists(signature)) {
        result.status = SettingsPassword::NoFiles;
        result.password = config.Fallback;
        return result;
    }
    // A station that has password files never falls back: a file that does
    // not check out has been tampered with or broken.
    if (!check.VerifySign(data, signature)) {
        result.reason = QStringLiteral("the signature of Password.dat does not match Password.sha1");
        return result;
    }
    // The signature covers the enciphered file, so it is checked before anything is deciphered.
    const std::optional<QByteArray> plain = check.DecryptFile(config.PassPhrase, data, MaxTextChars);
    if (!plain) {
        result.reason = QStringLiteral("Password.dat does not decipher with the configured pass phrase");
        return result;
    }
    // In cp1251 a character is one byte, so cutting the bytes also limits the characters.
    const QString text = FromCp1251(plain->left(MaxTextChars));
    const qsizetype at = text.indexOf(Marker);
    if (at < 0) {
        result.reason = QStringLiteral("Password.dat holds no \"Password = \"");
        return result;
    }
    // The password runs from the marker to the first semicolon, or to the end of the text if there
    // is none. "Password = abc;" has an 11-character marker and gives "abc"; with nothing before
    // the semicolon the password is empty but still counts as read.
    QString password = text.mid(at + Marker.size());
    const qsizetype end = password.indexOf(QLatin1Char(';'));
    if (end >= 0)
        password.truncate(end);
    result.status = SettingsPassword::Read;
    result.password = password;
    return result;
}

// The configuration is read anew at each call, and the key file it names is used for the check.
SettingsPassword ReadSettingsPassword(const QString& programFolder)
{
    const SettingsPasswordConfig config = ReadSettingsPasswordConfig(programFolder);
    OpenSslSignatureCheck check(config.PublicKeyFile);
    SettingsPassword result = ReadSettingsPassword(programFolder, config, check);
    // One line per reading: each is one operator's try with the password.
    if (result.status == SettingsPassword::Refused)
        qCWarning(lcSettingsPassword).noquote() << "settings password refused:" << result.reason;
    return result;
}

bool WriteSettingsPasswordFiles(const QString& dataFolder, const QString& password, const QByteArray& passPhrase,
    const QByteArray& privateKeyPem, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // The reader stops at the first semicolon, so a password containing one would come back
    // shortened.
    if (password.contains(QLatin1Char(';')))
        return fail(QStringLiteral("the password cannot hold \";\""));
    const QByteArray text = ToCp1251(Marker + password + QLatin1Char(';'));
    // The limit includes the marker and the semicolon, 12 bytes together, which leaves 488
    // characters for the password.
    if (text.size() > MaxTextChars)
        return fail(QStringLiteral("the password is too long"));
    const std::optional<QByteArray> cipher = EncryptSalted(text, passPhrase);
    if (!cipher)
        return fail(QStringLiteral("the text could not be enciphered"));
    // The enciphered bytes are signed, not the text, because the reader verifies Password.dat as
    // it lies on disk.
    const std::optional<QByteArray> signature = SignData(*cipher, privateKeyPem);
    if (!signature)
        return fail(QStringLiteral("the private key is no RSA key in PEM form"));
    if (!ReplaceFileAtomically(JoinPath(dataFolder, QStringLiteral("Password.dat")), *cipher)
        || !ReplaceFileAtomically(JoinPath(dataFolder, QStringLiteral("Password.sha1")), *signature))
        return fail(QStringLiteral("the files could not be written in ") + dataFolder);
    return true;
}

}  // namespace granary
