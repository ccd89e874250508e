// Writes a station's settings-password files.
//
//   granary-settings-password --station DIR --private-key KEY.pem
//                             [--pass-phrase-file FILE]
//
// The password is read from standard input (one line), the pass phrase from
// FILE (first line; default: the station's DATA/password.ini setting). The
// files DATA/Password.dat and DATA/Password.sha1 of the station are replaced.
#include "startup/settings_password.h"
#include "util/file_lookup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

// Exit code 2 means bad options or an unreadable input file, 1 that writing the password files
// failed. The key and pass phrase files are opened before standard input is read, so a wrong path
// is reported before a password is asked for.
int main(int argc, char* argv[])
{
    using namespace granary;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("granary-settings-password"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes DATA/Password.dat and DATA/Password.sha1 of a station; the password comes on standard input."));
    parser.addHelpOption();
    const QCommandLineOption station(QStringLiteral("station"), QStringLiteral("Station folder."), QStringLiteral("DIR"),
        QStringLiteral("."));
    const QCommandLineOption key(
        QStringLiteral("private-key"), QStringLiteral("RSA private key (PEM) that signs."), QStringLiteral("KEY"));
    const QCommandLineOption phrase(QStringLiteral("pass-phrase-file"),
        QStringLiteral("File whose first line is the pass phrase."), QStringLiteral("FILE"));
    parser.addOption(station);
    parser.addOption(key);
    parser.addOption(phrase);
    parser.process(app);
    // The parser treats each option as optional, and unlike the station folder the key has no
    // default, so its absence is checked here.
    if (!parser.isSet(key)) {
        std::fprintf(stderr, "granary-settings-password: --private-key is required\n");
        return 2;
    }
    QFile keyFile(parser.value(key));
    if (!keyFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "granary-settings-password: cannot read %s\n", qPrintable(parser.value(key)));
        return 2;
    }
    const QString folder = parser.value(station);
    // The station's own setting is loaded first and stays in force unless the option replaces it.
    QByteArray passPhrase = ReadSettingsPasswordConfig(folder).PassPhrase;
    if (parser.isSet(phrase)) {
        QFile phraseFile(parser.value(phrase));
        if (!phraseFile.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "granary-settings-password: cannot read %s\n", qPrintable(parser.value(phrase)));
            return 2;
        }
        // Trimming removes the line end and also blanks at both ends, so a pass phrase from a file
        // cannot start or end with a space. The bytes are not decoded, and an empty file gives an
        // empty pass phrase.
        passPhrase = phraseFile.readLine().trimmed();
    }
    QTextStream in(stdin);
    // Only the line end is dropped here; blanks around the password stay part of it. Empty input
    // is passed on as an empty password.
    const QString password = in.readLine();
    QString error;
    // The key's content is read only now, from the file opened above, so keyFile must stay open
    // until this call.
    if (!WriteSettingsPasswordFiles(JoinPath(folder, QStringLiteral("DATA")), password, passPhrase, keyFile.readAll(),
            &error)) {
        std::fprintf(stderr, "granary-settings-password: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
