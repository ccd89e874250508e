#include "startup/start_conditions.h"

#include "util/ini_file.h"
#include "util/file_lookup.h"
#include "util/program_end.h"
#include "util/vb.h"

#include <QFileInfo>

namespace granary {

namespace {

const QString Section = QStringLiteral("STARTCONDITION");

// Reads prefix1, prefix2, ... into `list` up to and including the first empty
// value, never past the end of the list. Returns the number of non-empty values.
int ReadNumberedKeys(const CIniFile& ini, const QString& file, const QString& prefix, QStringList& list)
{
    int read = 0;
    for (int n = 1; n <= list.size(); ++n) {
        const QString value = ini.GetIniString(file, Section, prefix + QString::number(n));
        list[n - 1] = value;
        if (value.isEmpty())
            break;
        ++read;
    }
    return read;
}

}  // namespace

bool ReadStartConditions(const QString& programFolder, StartConditions& conditions)
{
    conditions = StartConditions {};
    const QString file = FindFileCaseInsensitive(programFolder + QStringLiteral("/DATA/zizazoz_e.ini"));
    if (!QFileInfo(file).isFile())
        return false;
    CIniFile ini;
    if (!ini.GetIniBool(file, Section, QStringLiteral("StartSendsEnable")))
        return false;
    // A count that is no number, or does not fit 16 bits, is a configuration
    // fault; it asks nothing rather than stopping the start-up half way.
    const std::optional<double> count = ParseNumber(ini.GetIniString(file, Section, QStringLiteral("NumStartSends")));
    const std::optional<qint16> num = count ? CInt(*count) : std::nullopt;
    if (!num || *num <= 0)
        return false;
    conditions.NumStartSends = *num;
    // The list holds one entry more than there are questions: room for the
    // empty value that ends the reading.
    conditions.Caps = QStringList(qsizetype(*num) + 1, QString());
    conditions.Sends = conditions.Caps;
    if (ReadNumberedKeys(ini, file, QStringLiteral("Cap"), conditions.Caps) > 0
        && ReadNumberedKeys(ini, file, QStringLiteral("Send"), conditions.Sends) > 0)
        return true;
    conditions.Caps.clear();
    conditions.Sends.clear();
    return false;
}

QString StartQuestionText(const QString& send)
{
    QString message;
    for (QString part : send.split(QLatin1Char('&'))) {
        if (part.contains(QLatin1Char('#'))) {
            part.remove(QLatin1Char('#'));
            message += QLatin1Char('\n');
        }
        message += part + QLatin1Char('\n');
    }
    return message;
}

bool AskStartConditions(const QString& programFolder, DialogService& dialogs, ProgramEnd& programEnd)
{
    StartConditions conditions;
    if (!ReadStartConditions(programFolder, conditions))
        return true;
    for (int k = 0; k < conditions.NumStartSends; ++k) {
        const QString& send = conditions.Sends.at(k);
        if (send.isEmpty())
            continue;
        const QString& cap = conditions.Caps.at(k);
        QString title = cap;  // an empty "Cap" gives the program's title
        if (MsgBoxTopmost(dialogs, StartQuestionText(send), title, MsgBoxStyle::YesNo | MsgBoxStyle::Question)
            == static_cast<qint32>(DialogResult::No)) {
            programEnd.End(0);
            return false;
        }
    }
    return true;
}

}  // namespace granary
