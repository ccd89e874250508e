#pragma once
// The windows a widget test finds on screen, and the deletion of the ones it
// closed (a closed window that deletes itself waits for the event loop).
#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace granary::test {

// The first shown top-level window of type W, or nullptr.
template <typename W> W* TopLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<W*>(w); window && window->isVisible())
            return window;
    return nullptr;
}

inline void Settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace granary::test
