/*
 * Loads the Russian catalogue and registers it with the application object, which must therefore
 * exist before the call.
 */
#include "controls/qt_translation.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTranslator>

namespace granary {

namespace {

Q_LOGGING_CATEGORY(lcTranslation, "granary.translation")

}  // namespace

QTranslator* InstallQtTranslation(QCoreApplication& app, const QString& folder)
{
    auto* translator = new QTranslator(&app);
    const QString name = QStringLiteral("qtbase_ru");
    if (!translator->load(name, folder)) {
        qCWarning(lcTranslation).noquote()
            << QStringLiteral("no %1 translation in %2: Qt's own texts stay English").arg(name, folder);
        // Freed by hand, since its parent would otherwise hold the empty translator until the
        // application ends.
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

}  // namespace granary
