#pragma once
// Qt's own texts in Russian: the standard buttons of a message box ("Да",
// "Нет"), a text box's context menu, the file dialogs. The operator texts of
// the station are Russian already; without this the boxes around them would
// answer in English.
#include <QLibraryInfo>
#include <QString>

class QCoreApplication;
class QTranslator;

namespace granary {

// Loads qtbase_ru from `folder` (Qt's translations folder unless given) and
// installs it on `app`, which owns it. When the file is missing or unreadable
// one log line says so, nothing is installed and Qt's texts stay English: the
// station starts all the same. Returns the installed translator or nullptr.
QTranslator* InstallQtTranslation(
    QCoreApplication& app, const QString& folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));

}  // namespace granary
