/*
 * Looks up the demonstration texts in the source tree, reading the file anew at each call; a file
 * that does not open counts as empty text, in which no pattern matches, so the caller gets an
 * empty string and no error.
 */
#include "support/demo_description.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace granary::test {

namespace {

QString SourceFileText(const QString& relative)
{
    QString source = qEnvironmentVariable("GRANARY_SOURCE_DIR");
    if (source.isEmpty())  // run outside ctest: the source tree around this file
        source = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../.."));
    QFile file(source + QLatin1Char('/') + relative);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

QString DemoDescription()
{
    return SourceFileText(QStringLiteral("demo/elevator.txt"));
}

QString ReadmeDemoPassword(const QString& which)
{
    // Escaped, the caller's word is matched letter for letter; the group takes what stands between
    // the back quotes.
    const QRegularExpression named(QRegularExpression::escape(which) + QStringLiteral(" password `([^`]+)`"));
    return named.match(SourceFileText(QStringLiteral("README.md"))).captured(1);
}

QString ReadmeServiceCode()
{
    const QRegularExpression named(QStringLiteral("service code `([^`]+)`"));
    return named.match(SourceFileText(QStringLiteral("README.md"))).captured(1);
}

}  // namespace granary::test
