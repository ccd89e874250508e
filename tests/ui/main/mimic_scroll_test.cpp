// The scroll buttons shift elements, lines and marks; the bars move the
// mimic host.
#include "ui/main/mimic_scroll.h"

#include "mimic/display_record.h"
#include "mimic/element_display.h"
#include "mimic/line_links.h"
#include "mimic/selection_marks.h"
#include "plant/plant_context.h"
#include "startup/station.h"
#include "support/demo_description.h"
#include "support/demo_main_window.h"
#include "support/event_wait.h"
#include "support/plant_fixture.h"
#include "ui/main/general_window.h"
#include "ui/main/main_commands.h"
#include "ui/main/mimic_canvas.h"
#include "ui/main/operator_dialogs.h"
#include "ui/main/route_status_labels.h"
#include "ui/main/route_toolbar_ui.h"
#include "ui/main/workplace_toolbar.h"
#include "ui/operator/equip_search_ui.h"
#include "util/ole_date.h"
#include "util/twips.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace granary {
namespace {

TEST(MimicScroll, TwoRightPressesShiftEverythingLeftAndTwoLeftPressesRestoreIt)
{
    test::PlantFixture plant;
    MimicElements elements;
    elements.Size(plant.tables.EquipCount);
    plant.mimic.Layout = &elements;
    PlantContext ctx = plant.Context();
    // Elements of families with and without a frame of controls of their own.
    const qint16 modes[] = { 1, 4, 14, 15, 16, 17, 18, 71, 130, 131 };
    int index = 0;
    for (qint16 mode : modes) {
        ++index;
        EquipRecord& e = plant.AddItem(index, mode, 0);
        e.PosLeft = 3000 + index;
        e.PosTop = 600;
        MimicElementRecord& r = *elements.Element(index);
        r.Kind = MimicElementKind::Gate;
        r.Twips = QRect(e.PosLeft, e.PosTop, 300, 300);
    }
    MimicLineTable& lines = plant.tables.MimicLines;
    lines.Size(2);
    lines.Lines[0].PointCount = 3;
    lines.Points[0][1] = { 100, 200 };
    lines.Points[0][2] = { 1100, 200 };
    lines.Points[0][3] = { 1100, 900 };
    CreateAllLineLinks(elements, lines);
    const std::vector<MimicLineSegment> before = elements.Segments;
    // The selection frame around item 2, a repair frame shown around item 3
    // and one hidden at item 4.
    SelectionMarks& marks = plant.mimic.Marks;
    marks.Selection = { true, SelectionFrame(elements.Element(2)->Twips) };
    plant.mimic.Element(3)->RepairMarker = { true, true, true, QRect(2963, 560, 380, 380) };
    plant.mimic.Element(4)->RepairMarker = { true, false, true, QRect(2964, 560, 380, 380) };

    MimicScroll scroll;
    for (int k = 0; k < 2; ++k) {
        comRightScr_Click(scroll);
        ScrollMimic(ctx, scroll);
        ReMoveAllLineDt(lines, elements, scroll.MimicScrollX, scroll.MimicScrollY);
    }
    EXPECT_EQ(scroll.MimicScrollX, -1000);
    for (int i = 1; i <= index; ++i) {
        EXPECT_EQ(elements.Element(i)->Twips.topLeft(), QPoint(2000 + i, 600)) << "mode " << modes[i - 1];
    }
    ASSERT_EQ(elements.Segments.size(), 2u);
    EXPECT_EQ(elements.Segments[0].From, QPointF(-900, 200));
    EXPECT_EQ(elements.Segments[1].To, QPointF(100, 900));
    EXPECT_EQ(marks.Selection.Twips, SelectionFrame(elements.Element(2)->Twips));
    EXPECT_EQ(plant.mimic.Find(3)->RepairMarker.Twips, QRect(1963, 560, 380, 380));
    EXPECT_EQ(plant.mimic.Find(4)->RepairMarker.Twips, QRect(2964, 560, 380, 380));

    for (int k = 0; k < 2; ++k) {
        comLeftScr_Click(scroll);
        ScrollMimic(ctx, scroll);
        ReMoveAllLineDt(lines, elements, scroll.MimicScrollX, scroll.MimicScrollY);
    }
    for (int i = 1; i <= index; ++i)
        EXPECT_EQ(elements.Element(i)->Twips.left(), 3000 + i);
    EXPECT_EQ(elements.Segments, before);
    EXPECT_EQ(marks.Selection.Twips, SelectionFrame(elements.Element(2)->Twips));
    EXPECT_EQ(plant.mimic.Find(3)->RepairMarker.Twips, QRect(2963, 560, 380, 380));
    comUpScr_Click(scroll);
    comDownScr_Click(scroll);
    comDownScr_Click(scroll);
    EXPECT_EQ(scroll.MimicScrollY, 500);
}

// The scroll buttons on the demonstration station: the picture of every
// thing on the mimic comes back shifted by as much as the machines moved,
// and pressing the opposite button as often puts the mimic back exactly.
class MimicScrollButtons : public test::DemoRouteWindowTest
{
protected:
    // The demonstration station with a frame of each family it lacks
    // (control buttons, a value output, a read-only value, a control frame
    // and its counter) right of the silo selection, a sensor of conveyor 1
    // in repair, the route points shown around picked start and end points,
    // and a picture of the normal state, which a machine shows once its
    // state changes.
    QString Description() const override
    {
        const QString demo = test::DemoDescription();
        if (demo.isEmpty())
            return demo;
        return demo
            + QStringLiteral("\ncontrol \"[МАРШРУТОВ]\" \"4;0;;1\"\n"
                             "item 61 mode=15 kind=0 at=19950,900 name=\"Кнопки\"\n"
                             "item 62 mode=14 kind=0 at=19950,2100 name=\"Задание\"\n"
                             "item 68 mode=16 kind=0 at=19950,2700 name=\"Показание\"\n"
                             "item 64 mode=18 kind=0 at=19950,3300 size=600x300 name=\"Сброс\" linked=65\n"
                             "item 65 mode=11 kind=35 at=19950,3900 size=1500x255 name=\"Счётчик\" tech=\"т\"\n"
                             "sensor 2 0 kind=1 addr=1.2.27 flags=-32768 name=\"Сход ленты\"\n"
                             "picture норма.bmp size=120x10 colour=120,200,120\n");
    }

    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get())
                w->close();
        window.reset();
    }

    struct Thing
    {
        QString name;
        QRect area;  // pixels of the mimic
    };

    // What the mimic shows and where: every element with its panel and
    // repair frame, every line segment, every visible mark.
    std::vector<Thing> Things() const
    {
        const MimicCanvas& canvas = *window->Canvas();
        const MimicElements& layout = station->runtime.elements;
        std::vector<Thing> things;
        for (int i = 1; i <= station->tables.EquipCount; ++i) {
            const MimicElementRecord* e = layout.Element(i);
            if (!e || !e->Exists() || !e->Visible)
                continue;
            const EquipRecord& eq = station->tables.Equip[size_t(i)];
            things.push_back({ QStringLiteral("%1 (mode %2)").arg(eq.Name.trimmed()).arg(eq.Mode),
                canvas.ElementArea(i).adjusted(-2, -2, 2, 2) });
        }
        for (const MimicLineSegment& s : layout.Segments) {
            const QRectF pen = QRectF(s.From / TwipsPerPixel, s.To / TwipsPerPixel).normalized();
            things.push_back({ QStringLiteral("line %1 segment %2").arg(s.Line + 1).arg(s.Segment),
                pen.toAlignedRect().adjusted(-3, -3, 3, 3) });
        }
        const SelectionMarks& m = station->runtime.mimic.Marks;
        auto mark = [&things](const SelectionMark& s, const QString& name) {
            if (s.Visible)
                things.push_back({ name,
                    QRect(s.Twips.topLeft() / TwipsPerPixel, s.Twips.size() / TwipsPerPixel).adjusted(-3, -3, 3, 3) });
        };
        mark(m.Selection, QStringLiteral("selection frame"));
        mark(m.Search, QStringLiteral("search frame"));
        for (size_t k = 0; k < m.Single.size(); ++k)
            mark(m.Single[k], QStringLiteral("route mark %1").arg(k + 1));
        for (size_t k = 0; k < m.Keyboard.size(); ++k)
            mark(m.Keyboard[k], QStringLiteral("keyboard mark %1").arg(k + 1));
        return things;
    }

    QImage Picture() const { return window->picClient()->grab().toImage(); }

    // Where the widgets on the mimic stand: the frames' value boxes,
    // spinners and buttons and the clock label.
    std::vector<QRect> Inputs() const
    {
        std::vector<QRect> places;
        for (const QWidget* w : window->picClient()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                places.push_back(w->geometry());
        return places;
    }

    // `times` clicks on `button`, then the picked machine into repair and
    // back; the shift conveyor 1 moved by (pixels), once the widgets on the
    // mimic have followed it.
    QPoint Click(QToolButton* button, int times)
    {
        const QPoint machine = station->runtime.elements.Element(Conveyor1)->Pixels().topLeft();
        const std::vector<QRect> inputs = Inputs();
        for (int k = 0; k < times; ++k)
            QTest::mouseClick(button, Qt::LeftButton);
        RepairAndBack();
        const QPoint shift = station->runtime.elements.Element(Conveyor1)->Pixels().topLeft() - machine;
        std::vector<QRect> expected;
        for (const QRect& r : inputs)
            expected.push_back(r.translated(shift));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Inputs() == expected; }, test::EventWaitMs))
            << "the widgets on the mimic did not follow the shift";
        return shift;
    }

    // The picked machine into repair and out again (F7, F7): it shows its
    // pictures of the two states anew.
    void RepairAndBack()
    {
        QTest::keyClick(window->picClient(), Qt::Key_F7);
        QTest::keyClick(window->picClient(), Qt::Key_F7);
    }

    // The same picture but for the shading of round edges, which differs by
    // a few levels from one place to another.
    static bool Alike(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return false;
        const QImage x = a.convertToFormat(QImage::Format_RGB32);
        const QImage y = b.convertToFormat(QImage::Format_RGB32);
        for (int row = 0; row < x.height(); ++row) {
            for (int col = 0; col < x.width(); ++col) {
                const QRgb p = x.pixel(col, row);
                const QRgb q = y.pixel(col, row);
                if (std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8
                    || std::abs(qBlue(p) - qBlue(q)) > 8)
                    return false;
            }
        }
        return true;
    }

    // The things whose picture `before` does not show at `shift` in `after`,
    // by name; `compared` notes the things both pictures hold whole.
    static std::string Misplaced(const QImage& before, const QImage& after, const std::vector<Thing>& things,
        QPoint shift, std::vector<bool>& compared)
    {
        QStringList wrong;
        for (size_t k = 0; k < things.size(); ++k) {
            const QRect from = things[k].area & before.rect();
            const QRect to = from.translated(shift);
            if (from.isEmpty() || !after.rect().contains(to))
                continue;
            compared[k] = true;
            if (!Alike(before.copy(from), after.copy(to)))
                wrong << things[k].name;
        }
        return wrong.join(QStringLiteral(", ")).toStdString();
    }

    static constexpr int Conveyor1 = 2;
    static constexpr int Conveyor2 = 7;
};

TEST_F(MimicScrollButtons, EveryThingOnTheMimicMovesByTheMachinesShiftAndComesBack)
{
    const RouteStatusLabels* labels = InstallStatusArea();
    // A machine marked with key 1 while a route is composed, the start and end
    // of the silo selection picked (their route point marks), conveyor 2
    // picked last (the red frame) and the humidifier found by the search.
    OpenRoute(1);
    Press("tbr1Select");
    Pick(Conveyor1);
    QTest::keyClick(window->picClient(), Qt::Key_1);
    Press("tbr1Select");
    Pick(FindItem(QStringLiteral("Силкорпус 1 низ")));
    Pick(FindItem(QStringLiteral("Силкорпус 1")));
    Pick(Conveyor2);
    ASSERT_EQ(station->mimicSelection.CurEquipIndex, Conveyor2);
    RepairAndBack();
    SearchEquipNew* search = window->Dialogs()->ShowSearch();
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(search->txtTextIndex(), QString::number(FindItem(QStringLiteral("Увлажнитель 1"))));
    QTest::mouseClick(search->SearchButton(), Qt::LeftButton);
    search->close();
    window->picClient()->setFocus();
    // The first scans settle the flaps' positions and the regulator's set
    // value, which its spinner takes after the next repaint. The clock label
    // on the clock element shows the time the ticks reached only after the
    // bell timer has written it and the labels' refresh has put it up, both
    // on the wall clock: a picture is taken once it shows that time (the
    // station's clock stands still after the ticks).
    const QLabel* timeLabel = labels->lblTime();
    auto shown = [this, timeLabel] {
        const QString time = FormatTime(clock.Now().time());
        EXPECT_TRUE(QTest::qWaitFor(
            [timeLabel, &time] { return timeLabel->isVisible() && timeLabel->text() == time; }, test::EventWaitMs))
            << "the clock label shows " << timeLabel->text().toStdString() << ", not " << time.toStdString();
        QCoreApplication::processEvents();
        return Picture();
    };
    QImage settled;
    for (int k = 0; k < 10 && settled != shown(); ++k) {
        settled = Picture();
        Tick();
    }
    ASSERT_TRUE(settled == shown()) << "the mimic changes from scan to scan";
    const SelectionMarks& marks = station->runtime.mimic.Marks;
    ASSERT_TRUE(marks.Selection.Visible && marks.Search.Visible);
    ASSERT_TRUE(marks.Single[0].Visible && marks.Single[1].Visible && marks.Single[2].Visible);
    ASSERT_TRUE(station->runtime.mimic.Find(Conveyor1)->RepairMarker.Visible);

    // What stays where it is: the status area, the command buttons over the
    // mimic, the toolbars and the scroll buttons themselves.
    const QWidget* fixed[] = { window->Status(), window->Commands()->cmdMin(), window->Commands()->cmdReadSens(),
        window->RouteToolbar1(), window->WorkplaceToolbar(), window->comLeftScr(), window->comUpScr(),
        window->comDownScr(), window->comRightScr() };
    auto places = [&fixed, this] {
        std::vector<QRect> r;
        for (const QWidget* w : fixed)
            r.push_back(w ? QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()) : QRect());
        return r;
    };
    const std::vector<QRect> fixedPlaces = places();

    const std::vector<Thing> things = Things();
    const QImage start = Picture();
    struct Axis
    {
        const char* name;
        QToolButton* forward;  // moves the mimic right or down
        QToolButton* back;
        QPoint step;  // three clicks: 1500 twips, whole pixels
    } axes[] = {
        { "◄ ►", window->comLeftScr(), window->comRightScr(), QPoint(100, 0) },
        { "▼ ▲", window->comDownScr(), window->comUpScr(), QPoint(0, 100) },
    };
    for (const Axis& axis : axes) {
        SCOPED_TRACE(axis.name);
        std::vector<bool> compared(things.size(), false);
        // Each thing is seen whole on one side or the other of the mimic.
        QPoint shift = Click(axis.forward, 3);
        EXPECT_EQ(shift, axis.step);
        EXPECT_EQ(Misplaced(start, Picture(), things, shift, compared), "");
        shift = Click(axis.back, 6);
        EXPECT_EQ(shift, -2 * axis.step);
        EXPECT_EQ(Misplaced(start, Picture(), things, -axis.step, compared), "");
        for (size_t k = 0; k < things.size(); ++k)
            EXPECT_TRUE(compared[k]) << qPrintable(things[k].name) << " was not compared";
        // Back where it started, to the pixel.
        Click(axis.forward, 3);
        EXPECT_TRUE(Picture() == start);
        EXPECT_EQ(places(), fixedPlaces);
    }
}

TEST(MimicScroll, TheBarsMoveTheHostByTheirValueInPixels)
{
    // Thumb at 150 on a screen of 15 twips per pixel.
    EXPECT_EQ(PicClientPosition(QPoint(-300, 0), 1, true, 150, 15), QPoint(-300, -2250));
    EXPECT_EQ(PicClientPosition(QPoint(0, -450), 0, true, 20, 15), QPoint(-300, -450));
    // A hidden bar puts the host back at the corner, whatever the other bar did.
    EXPECT_EQ(PicClientPosition(QPoint(-300, -450), 0, false, 20, 15), QPoint(0, 0));
}

TEST(MimicScroll, BarRangesFollowTheMimicBeyondTheClientArea)
{
    struct Case
    {
        int mimic;
        int client;
        bool skip;
        bool visible;
        int max;
        int large;
    } cases[] = {
        { 800, 600, false, true, 200, 200 },
        { 800, 100, false, true, 700, 87 },
        { 800, 780, false, false, 0, 0 },
        { 800, 779, false, true, 21, 21 },
        { 800, 0, true, false, 0, 0 },  // minimized: nothing divides by zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client);
        const ScrollBarRange r = BarRangeFor(c.mimic, c.client);
        EXPECT_EQ(r.skip, c.skip);
        EXPECT_EQ(r.visible, c.visible);
        EXPECT_EQ(r.max, c.max);
        EXPECT_EQ(r.largeChange, c.large);
    }
}

}  // namespace
}  // namespace granary
