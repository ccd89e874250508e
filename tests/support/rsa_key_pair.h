#pragma once
// A fresh RSA key pair in PEM form, for tests that sign files the station
// checks (the settings password files, signed data files).
#include <QByteArray>

namespace granary::test {

struct KeyPair
{
    QByteArray privatePem;
    QByteArray publicPem;
};

// 2048 bits; both texts empty when the key could not be made.
KeyPair MakeKeyPair();

}  // namespace granary::test
