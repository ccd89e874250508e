#pragma once
// What an operator does on the demonstration main window to compose, join
// and stop routes (the workplace buttons, the route toolbar, the mimic's
// picks and silo boxes, the start and stop window, the join question), and
// what the plant shows of a route's items.
#include "model/tables.h"
#include "plant/element_modes.h"
#include "plant/plant_context.h"
#include "routes/sequencing/route_lists.h"
#include "startup/station.h"
#include "support/demo_main_window.h"
#include "support/event_wait.h"
#include "ui/main/demo_route_runs.h"
#include "ui/main/element_menus.h"
#include "ui/main/general_window.h"
#include "ui/main/route_toolbar_ui.h"
#include "ui/main/status_area.h"
#include "ui/main/workplace_toolbar.h"
#include "ui/operator/send_question_ui.h"
#include "ui/operator/start_stop_ui.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

#include <set>

namespace granary::test {

class RouteOperatorSteps : public DemoRouteRunTest
{
protected:
    qint16 Run(int i) const { return station->tables.EquipState[size_t(i)].RunState; }
    // Lets `seconds` of station time pass, five ticks of the main timer each.
    void RunSeconds(int seconds)
    {
        for (int k = 0; k < seconds * 5; ++k)
            Tick();
    }

    // Whether a bell of the project's bell list rings: its output bit set in
    // the controller image.
    bool BellsRing() const
    {
        const Tables& t = station->tables;
        for (const ByteAddrRecord& bell : t.Bells.BellCollTable) {
            if (bell.Flags == 0 || bell.Channel < 1 || bell.Channel > 32
                || !t.Images.InputWords.Contains(bell.Controller - 1, bell.Card - 1))
                continue;
            if ((t.Images.InputWords(bell.Controller - 1, bell.Card - 1)
                    & station->settings.BitMasks[size_t(bell.Channel - 1)])
                != 0)
                return true;
        }
        return false;
    }
    // Whether the route toolbar shows button `key` enabled now.
    bool Offered(const char* key)
    {
        bar->Refresh();
        const QToolButton* b = bar->Button(QString::fromLatin1(key));
        return b && b->isVisible() && b->isEnabled();
    }
    // Whether the start button of workplace n is down.
    bool WorkplaceDown(int n) const
    {
        const QToolButton* b = window->WorkplaceToolbar()->Button(3 * n - 2);
        return b && b->isChecked();
    }
    // ВЫБОР on the route on the toolbar and the two points picked, unless
    // the route is composed already (the workplace of a route with one
    // variant composes it).
    void Select(int n, int start, int end)
    {
        if (Route(n).Selected == 1)
            return;
        Press("tbr1Select");
        Pick(start);
        Pick(end);
    }
    // The silo numbers typed in the boxes of the route's two points; none
    // for a point that is not a silo.
    void TypeSiloNumbers(int start, int end, const QString& begSilo, const QString& endSilo)
    {
        if (!begSilo.isEmpty())
            TypeSiloNumber(start, begSilo);
        if (!endSilo.isEmpty())
            TypeSiloNumber(end, endSilo);
    }
    // СТОП on the route toolbar, answered "ДА" when it asks; whether it asked.
    bool StopAnsweredIfAsked()
    {
        EXPECT_TRUE(Offered("tbr1Stop"));
        return Offered("tbr1Stop") && ClickAnsweredYes(bar->Button(QStringLiteral("tbr1Stop")));
    }
    // The stop button of workplace n, the immediate stop answered "ДА".
    void ImmediateStopAnsweredYes(int n)
    {
        QToolButton* stop = window->WorkplaceToolbar()->Button(3 * n - 1);
        ASSERT_NE(stop, nullptr);
        ASSERT_TRUE(stop->isVisible() && stop->isEnabled()) << n;
        EXPECT_TRUE(ClickAnsweredYes(stop)) << "no question for the immediate stop of route " << n;
    }
    // The question route building opened (whether to join a route whose
    // machines another route holds), awaited shown; null when none came.
    // The toolbar's window is looked up afresh after every wait: one that is
    // closing as the question comes (the rebuild's, just answered) is
    // deleted while it is awaited, and is not the question.
    frmSend* JoinQuestion()
    {
        const auto shown = [this]() -> frmSend* {
            frmSend* question = bar->SendWindow();
            return question && question->isVisible() ? question : nullptr;
        };
        const auto exposed = [&] {
            const QPointer<frmSend> question = shown();
            return question && question->windowHandle() && question->windowHandle()->isExposed();
        };
        if (!QTest::qWaitFor([&] { return shown() != nullptr; }, EventWaitMs))
            return nullptr;
        if (!QTest::qWaitFor(exposed, EventWaitMs))
            return nullptr;
        return shown();
    }
    // "ДА" or "НЕТ" clicked on the question window, awaited closed.
    void Answer(frmSend* question, bool yes)
    {
        ASSERT_NE(question, nullptr);
        QPushButton* button = yes ? question->cmdYES() : question->cmdNO();
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return !bar->SendWindow() || !bar->SendWindow()->isVisible(); }, EventWaitMs));
    }
    // The items of route n's lists: its machines, fans, flaps, gates and silos.
    std::set<int> RouteItems(int n) const
    {
        std::set<int> items;
        for (const int list : { RouteListSel::Equipment, RouteListSel::SourceSilos, RouteListSel::StartOrder,
                 RouteListSel::AspList }) {
            const RouteListRecord* l = SelectRouteList(station->tables, n - 1, list, true);
            for (int k = 0; l && k < l->ItemCount(); ++k)
                items.insert(station->tables.CodeIndex(l->Items[size_t(k)]));
        }
        return items;
    }
    // The machines and fans of route n's lists that run.
    std::set<int> RunningMachines(int n) const
    {
        std::set<int> machines;
        for (const int i : RouteItems(n))
            if (ModeTraits(Eq(i).Mode).switchedMachine && Runs(i))
                machines.insert(i);
        return machines;
    }
};

}  // namespace granary::test
