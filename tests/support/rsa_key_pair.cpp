/*
 * Makes an RSA key with OpenSSL, writes its private and public halves as PEM into memory buffers
 * and returns the texts.
 */
#include "support/rsa_key_pair.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace granary::test {

namespace {

QByteArray MemoryText(BIO* bio)
{
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    // The bytes belong to the BIO, so they are copied before it is freed.
    return QByteArray(data, static_cast<qsizetype>(n));
}

}  // namespace

KeyPair MakeKeyPair()
{
    KeyPair pair;
    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (!key)
        return pair;
    BIO* priv = BIO_new(BIO_s_mem());
    BIO* pub = BIO_new(BIO_s_mem());
    // No cipher and no passphrase: the private key is written unencrypted.
    PEM_write_bio_PrivateKey(priv, key, nullptr, nullptr, 0, nullptr, nullptr);
    PEM_write_bio_PUBKEY(pub, key);
    pair.privatePem = MemoryText(priv);
    pair.publicPem = MemoryText(pub);
    BIO_free(priv);
    BIO_free(pub);
    EVP_PKEY_free(key);
    return pair;
}

}  // namespace granary::test
