// Qt's own texts through the translation the program installs at start: a
// text box's context menu reads Russian, and without the translation file
// the station still starts, in English, with one log line.
#include "controls/qt_translation.h"

#include "support/log_capture.h"
#include "support/test_app.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

#include <memory>

namespace granary {
namespace {

// The items of the menu a right click on a text box opens, without their
// accelerator marks and shortcuts.
QStringList ContextMenuOfATextBox()
{
    QLineEdit edit;
    edit.setText(QStringLiteral("Зерно"));
    edit.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&edit));
    // Through the window, as the platform delivers the click: it is the window
    // that turns a right click into the context menu request.
    QTest::mouseClick(edit.windowHandle(), Qt::RightButton, {}, edit.rect().center());
    QStringList texts;
    QMenu* menu = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
            menu = m;
    }
    if (!menu) {
        ADD_FAILURE() << "no context menu";
        return texts;
    }
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    }
    menu->close();
    delete menu;
    return texts;
}

TEST(QtTranslation, ATextBoxsContextMenuReadsRussian)
{
    QApplication* app = test::TestApp();
    // Deleted at the end, it leaves the application: the next test has Qt's English.
    const std::unique_ptr<QTranslator> russian(InstallQtTranslation(*app));
    ASSERT_NE(russian, nullptr) << "qtbase_ru is installed by tools/install-deps";
    EXPECT_EQ(ContextMenuOfATextBox(),
        (QStringList { "Отменить действие", "Повторить действие", "Вырезать", "Копировать", "Вставить", "Удалить",
            "Выделить всё" }));
}

TEST(QtTranslation, WithoutTheFileQtStaysEnglishAndOneLineSaysSo)
{
    QApplication* app = test::TestApp();
    QTemporaryDir empty;
    test::LogCapture log("granary.translation");
    const std::unique_ptr<QTranslator> none(InstallQtTranslation(*app, empty.path()));
    EXPECT_EQ(none, nullptr);
    ASSERT_EQ(log.Lines().size(), 1);
    EXPECT_TRUE(log.Lines()[0].contains(empty.path())) << qPrintable(log.Lines()[0]);
    EXPECT_EQ(ContextMenuOfATextBox(),
        (QStringList { "Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All" }));
}

}  // namespace
}  // namespace granary
