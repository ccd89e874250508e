/*
 * Runs the login and, once it is passed or not needed, the start-up itself. Form_Load and
 * CheckPassword both end in StartProgram, which loads the main window, runs the polling form's
 * start-up and then shows the window.
 */
#include "startup/input_password.h"

#include "startup/password_list.h"
#include "startup/station.h"
#include "util/file_lookup.h"
#include "util/program_end.h"

#include <QFileInfo>

namespace granary {

namespace {

const QString Prompt = QStringLiteral("ВВЕДИТЕ ПАРОЛЬ !");
const QString WrongPassword = QStringLiteral("Неверно набран пароль!");

}  // namespace

frmInputPassw::frmInputPassw(Station& station, StartupWindows windows)
    : station_(station)
    , windows_(std::move(windows))
    , label1_(Prompt)
{
}

bool frmInputPassw::Form_Load()
{
    // The list is looked for in the program folder: path.ini, which may name
    // another password folder, is read only by the start-up that follows.
    station_.settings.PasswordPath = station_.ProgramFolder() + QLatin1Char('/');
    listPath_ = FindFileCaseInsensitive(station_.settings.PasswordPath + QStringLiteral("pwl.pwl"));
    if (!QFileInfo(listPath_).isFile())
        return StartProgram();
    waiting_ = true;
    return true;
}

frmInputPassw::Check frmInputPassw::CheckPassword(const QString& typed)
{
    // listPath_ was set by Form_Load, which must have run before. A blank result leaves waiting_
    // set, so the operator can try again.
    const QString entry = FindUserPassword(listPath_, typed, PasswordListKey(station_.ProgramFolder()));
    if (entry.trimmed().isEmpty()) {
        label1_ = WrongPassword;
        return Check::Wrong;
    }
    // The operator is named before the program starts, so the start-up already finds the name in
    // the tables.
    station_.tables.Operator.Name = SplitPasswordEntry(entry).value(0);
    waiting_ = false;
    return StartProgram() ? Check::Started : Check::Ended;
}

bool frmInputPassw::StartProgram()
{
    if (windows_.loadMainWindow)
        windows_.loadMainWindow();
    // Loading the main window may itself end the program, in which case the start-up sequence must
    // not begin.
    if (station_.programEnd.Ended())
        return false;
    frmProcPolling polling(station_);
    polling.splash = windows_.splash;
    if (!polling.Form_Load())
        return false;
    if (windows_.showMainWindow)
        windows_.showMainWindow();
    if (windows_.started)
        windows_.started();
    return true;
}

}  // namespace granary
