#pragma once
// The settings password: a password kept outside the program, in the signed
// and enciphered file DATA/Password.dat (signature DATA/Password.sha1), that
// unlocks the settings only a commissioning engineer may change.
//
// Its settings (DATA/password.ini, section [SETTINGS_PASSWORD]): PassPhrase
// deciphers the file, PublicKey names the PEM file that checks the signature
// (relative to the program folder), Fallback is the password of a station
// that was never given a password file.
#include "util/signature_check.h"

#include <QString>
#include <memory>

namespace granary {

struct SettingsPasswordConfig
{
    QByteArray PassPhrase;
    QString Fallback;
    QString PublicKeyFile;  // absolute
};

// Missing keys take the values the stations were delivered with.
SettingsPasswordConfig ReadSettingsPasswordConfig(const QString& programFolder);

struct SettingsPassword
{
    enum Status {
        Read,  // the file gave the password
        NoFiles,  // neither file exists: the fallback stands
        Refused,  // tampered or broken: nothing is accepted
    };
    Status status = Refused;
    QString password;  // Read: the password; NoFiles: the fallback
    QString reason;  // Refused: why, for the log (never a secret)

    // Exact comparison, blanks and letter case count.
    bool Accepts(const QString& typed) const { return status != Refused && typed == password; }
};

// Reads the password files of the program folder. The deciphered text is at
// most 500 characters; the password follows "Password = " and ends at the
// next ";" or at the end of the text.
SettingsPassword ReadSettingsPassword(
    const QString& programFolder, const SettingsPasswordConfig& config, SignatureCheck& check);
// With the settings of the program folder and the OpenSSL check.
SettingsPassword ReadSettingsPassword(const QString& programFolder);

// Writes Password.dat and Password.sha1 into `dataFolder` from a password,
// the pass phrase and an RSA private key (PEM). False with `error` set when
// the key cannot sign or a file cannot be written.
bool WriteSettingsPasswordFiles(const QString& dataFolder, const QString& password, const QByteArray& passPhrase,
    const QByteArray& privateKeyPem, QString* error);

}  // namespace granary
