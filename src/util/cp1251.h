#pragma once
// The Windows Cyrillic code page (cp1251): every file and frame carries text in it.
#include <QByteArray>
#include <QString>

namespace granary {

// Characters without a cp1251 byte become '?'.
QByteArray ToCp1251(const QString& text);
QString FromCp1251(const QByteArray& bytes);
QString FromCp1251(const char* data, qsizetype size);
char ToCp1251Char(QChar c);
QChar FromCp1251Char(unsigned char b);

}  // namespace granary
