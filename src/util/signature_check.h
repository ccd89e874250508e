#pragma once
// Signed and enciphered data files. The signature is RSA over SHA-256 of the
// whole data file, as `openssl dgst -sha256 -sign key.pem` writes it; the
// cipher is AES-256-CBC with a key drawn from a pass phrase by PBKDF2
// (SHA-256, 10000 rounds, 8-byte salt), in the "Salted__" layout that
// `openssl enc -aes-256-cbc -pbkdf2` writes and reads.
#include <QByteArray>
#include <QString>
#include <optional>

namespace granary {

class SignatureCheck
{
public:
    virtual ~SignatureCheck() = default;
    // True only when the signature file signs the data file exactly.
    virtual bool VerifySign(const QString& dataFile, const QString& signatureFile) = 0;
    // The deciphered file, cut to maxChars bytes; nullopt when the file
    // cannot be read or does not decipher with the pass phrase.
    virtual std::optional<QByteArray> DecryptFile(const QByteArray& passPhrase, const QString& file, int maxChars) = 0;
};

// The OpenSSL implementation; the public key is a PEM file.
class OpenSslSignatureCheck : public SignatureCheck
{
public:
    explicit OpenSslSignatureCheck(QString publicKeyFile);
    bool VerifySign(const QString& dataFile, const QString& signatureFile) override;
    std::optional<QByteArray> DecryptFile(const QByteArray& passPhrase, const QString& file, int maxChars) override;

private:
    QString publicKeyFile_;
};

// The primitives, on bytes.
bool VerifySignature(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKeyPem);
std::optional<QByteArray> SignData(const QByteArray& data, const QByteArray& privateKeyPem);
std::optional<QByteArray> DecryptSalted(const QByteArray& file, const QByteArray& passPhrase);
// A fresh random salt each time.
std::optional<QByteArray> EncryptSalted(const QByteArray& plain, const QByteArray& passPhrase);

}  // namespace granary
