#pragma once
// What the main window's load reads before the project is read, and the texts
// of its life that a test checks without the window: the [COMMON] keys of
// controllers.ini, the number of frequency inverters, the caption with the
// program's version, and the exit question.
#include <QSize>
#include <QString>

namespace granary {

class Station;
struct Settings;

struct MainWindowCommon
{
    // Mimic size in pixels ("Size", width "x" height); invalid when missing
    // or not two numbers.
    QSize size;
    qint16 ProtocolGate = 0;  // which gate operation window the gate menu opens
    QString BarCodeMode;  // "BarCode" as written
    // [RemoteServer]: the address the remote command server listens on and
    // the client addresses it accepts (comma-separated).
    QString RemoteBindAddress = QStringLiteral("127.0.0.1");
    QString RemoteAllowedPeers = QStringLiteral("127.0.0.1");
};

MainWindowCommon ReadMainWindowCommon(const QString& programFolder);

// "BarCode" reads as true as the word True (any case) or a number other than 0.
bool ReadsAsTrue(const QString& text);
// "BarCode" reads as false only as the number 0 or the word False; an empty
// or unreadable value counts as true.
bool ReadsAsFalse(const QString& text);

// DATA/frequency.ini [FREQUENCY] countFrequencys, when `count` is still 0;
// a missing file or a value that is no number leaves it.
void ReadFrequencyCount(const QString& programFolder, qint16& count);

// The caption: the title from control.ini ("ЗЕРНООЧ" for dorv2, "РАЗМОЛ" for
// dorv3), six blanks and "(версия x.y.z )".
QString MainWindowTitle(const Settings& settings, const QString& version);

// "ВЫХОД ИЗ ПРОГРАММЫ МОЖЕТ ПРИВЕСТИ К НАРУШЕНИЮ РАБОТЫ МАРШРУТОВ!", CR LF,
// "ВЫХОДИТЬ ИЗ ПРОГРАММЫ?".
QString ExitQuestion();

// The steps of the load that need no window: the inverter count, the remote
// command server (opened on its address, with its tables) and the [COMMON] keys. Returns what the window needs of [COMMON].
MainWindowCommon LoadMainWindowTables(Station& station);

}  // namespace granary
