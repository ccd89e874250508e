/*
 * Checks and makes RSA signatures over SHA-256, and enciphers or deciphers salted AES-256-CBC
 * data, all through OpenSSL. The class reads its files whole and hands the bytes to the free
 * functions, which touch no files. For the cipher, DeriveKey turns pass phrase and salt into key
 * and IV, and RunCipher then works in either direction. A failed OpenSSL call comes out as false
 * or nullopt, without its reason.
 */
#include "util/signature_check.h"

#include "util/atomic_file.h"

#include <QFile>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <memory>

namespace granary {

namespace {

// These sizes and the round count belong to the file format: another value here makes existing
// files undecipherable.
constexpr int SaltBytes = 8;
constexpr int KeyBytes = 32;
constexpr int IvBytes = 16;
// What `openssl enc -pbkdf2` uses when no -iter is given.
constexpr int Pbkdf2Rounds = 10000;
const QByteArray SaltMagic = QByteArrayLiteral("Salted__");

// The deleters let unique_ptr free the OpenSSL objects on every early return.
struct BioFree
{
    void operator()(BIO* b) const { BIO_free(b); }
};
struct KeyFree
{
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdFree
{
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct CipherFree
{
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// An empty file gives an empty array, which callers must tell from nullopt, a file that could not
// be opened.
std::optional<QByteArray> ReadWhole(const QString& path)
{
    QFile file(path);
    if (!OpenPlainFile(file))
        return std::nullopt;
    return file.readAll();
}

// `keyAndIv` needs room for 48 bytes: 0 to 31 become the key, 32 to 47 the IV. The same pass
// phrase and salt give the same 48 bytes, which is how deciphering finds the key again.
bool DeriveKey(const QByteArray& passPhrase, const unsigned char* salt, unsigned char* keyAndIv)
{
    return PKCS5_PBKDF2_HMAC(passPhrase.constData(), static_cast<int>(passPhrase.size()), salt, SaltBytes,
               Pbkdf2Rounds, EVP_sha256(), KeyBytes + IvBytes, keyAndIv)
        == 1;
}

std::optional<QByteArray> RunCipher(const QByteArray& input, const unsigned char* keyAndIv, bool encrypt)
{
    std::unique_ptr<EVP_CIPHER_CTX, CipherFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, keyAndIv, keyAndIv + KeyBytes, encrypt ? 1 : 0)
            != 1)
        return std::nullopt;
    // One block of room beyond the input, because padding adds 1 to 16 bytes: 16 plain bytes
    // become 32.
    QByteArray out(input.size() + IvBytes, Qt::Uninitialized);
    int n = 0;
    int tail = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    // The final call adds the padding when enciphering; when deciphering it checks and strips it,
    // and a wrong pass phrase usually shows there.
    if (EVP_CipherUpdate(ctx.get(), dst, &n, reinterpret_cast<const unsigned char*>(input.constData()),
            static_cast<int>(input.size()))
            != 1
        || EVP_CipherFinal_ex(ctx.get(), dst + n, &tail) != 1)
        return std::nullopt;
    // Cut to what was written: 5 plain bytes give n = 0 and tail = 16, so the 21-byte buffer
    // shrinks to 16.
    out.resize(n + tail);
    return out;
}

}  // namespace

bool VerifySignature(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKeyPem)
{
    // The BIO reads the PEM text in place, without a copy, so the array must live as long as the
    // BIO.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(publicKeyPem.constData(), static_cast<int>(publicKeyPem.size())));
    if (!bio)
        return false;
    std::unique_ptr<EVP_PKEY, KeyFree> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    std::unique_ptr<EVP_MD_CTX, MdFree> ctx(EVP_MD_CTX_new());
    // Other key types, such as EC, are refused here even where the calls below would take them.
    if (!key || !ctx || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA)
        return false;
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
        return false;
    // Compared with 1 because a mismatch gives 0 and other errors may give a negative value, which
    // would count as true.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
               static_cast<size_t>(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()),
               static_cast<size_t>(data.size()))
        == 1;
}

std::optional<QByteArray> SignData(const QByteArray& data, const QByteArray& privateKeyPem)
{
    std::unique_ptr<BIO, BioFree> bio(
        BIO_new_mem_buf(privateKeyPem.constData(), static_cast<int>(privateKeyPem.size())));
    if (!bio)
        return std::nullopt;
    std::unique_ptr<EVP_PKEY, KeyFree> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    std::unique_ptr<EVP_MD_CTX, MdFree> ctx(EVP_MD_CTX_new());
    if (!key || !ctx || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA)
        return std::nullopt;
    size_t length = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    // With a null buffer the second call signs nothing and only reports the room needed, 256 bytes
    // for a 2048-bit key.
    if (EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), nullptr, &length, bytes, static_cast<size_t>(data.size())) != 1)
        return std::nullopt;
    QByteArray signature(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, bytes,
            static_cast<size_t>(data.size()))
        != 1)
        return std::nullopt;
    // The signing call sets `length` to the bytes really written, which may be fewer than the room
    // reported.
    signature.resize(static_cast<qsizetype>(length));
    return signature;
}

std::optional<QByteArray> DecryptSalted(const QByteArray& file, const QByteArray& passPhrase)
{
    // The least size is 8 + 8 + 16 = 32 bytes, since even an empty text is padded to one whole
    // block.
    if (file.size() < SaltMagic.size() + SaltBytes + IvBytes || !file.startsWith(SaltMagic))
        return std::nullopt;
    unsigned char keyAndIv[KeyBytes + IvBytes];
    const auto* salt = reinterpret_cast<const unsigned char*>(file.constData() + SaltMagic.size());
    if (!DeriveKey(passPhrase, salt, keyAndIv))
        return std::nullopt;
    return RunCipher(file.mid(SaltMagic.size() + SaltBytes), keyAndIv, false);
}

std::optional<QByteArray> EncryptSalted(const QByteArray& plain, const QByteArray& passPhrase)
{
    unsigned char salt[SaltBytes];
    unsigned char keyAndIv[KeyBytes + IvBytes];
    // The salt goes into the file in the clear, because DecryptSalted needs it to derive the same
    // key.
    if (RAND_bytes(salt, SaltBytes) != 1 || !DeriveKey(passPhrase, salt, keyAndIv))
        return std::nullopt;
    const std::optional<QByteArray> body = RunCipher(plain, keyAndIv, true);
    if (!body)
        return std::nullopt;
    return SaltMagic + QByteArray(reinterpret_cast<const char*>(salt), SaltBytes) + *body;
}

OpenSslSignatureCheck::OpenSslSignatureCheck(QString publicKeyFile)
    : publicKeyFile_(std::move(publicKeyFile))
{
}

bool OpenSslSignatureCheck::VerifySign(const QString& dataFile, const QString& signatureFile)
{
    // The key file is read at each call, so a replaced key counts from the next check on.
    const std::optional<QByteArray> key = ReadWhole(publicKeyFile_);
    const std::optional<QByteArray> data = ReadWhole(dataFile);
    const std::optional<QByteArray> signature = ReadWhole(signatureFile);
    if (!key || !data || !signature)
        return false;
    return VerifySignature(*data, *signature, *key);
}

std::optional<QByteArray> OpenSslSignatureCheck::DecryptFile(
    const QByteArray& passPhrase, const QString& file, int maxChars)
{
    const std::optional<QByteArray> data = ReadWhole(file);
    if (!data)
        return std::nullopt;
    // The whole file is deciphered before the cut, so the padding is checked even when the end of
    // the text is dropped. A negative limit gives an empty text, not nullopt.
    std::optional<QByteArray> plain = DecryptSalted(*data, passPhrase);
    // The reader keeps a fixed buffer; a longer text is cut, never trusted.
    if (plain && plain->size() > maxChars)
        plain->truncate(std::max(maxChars, 0));
    return plain;
}

}  // namespace granary
