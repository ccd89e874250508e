// The mimic canvas: picking by element geometry, repainting only what
// changed, the mimic's own pictures, and the demonstration station's main
// window as a picture in the build folder.
#include "ui/main/general_window.h"
#include "ui/main/mimic_canvas.h"
#include "ui/main/mimic_pictures.h"
#include "ui/main/mnemo_window.h"

#include "mimic/display_record.h"
#include "mimic/element_creators.h"
#include "mimic/element_display.h"
#include "mimic/line_colours.h"
#include "mimic/line_links.h"
#include "model/equip_record.h"
#include "model/mimic_lines_table.h"
#include "model/tables.h"
#include "startup/proc_polling.h"
#include "startup/project_description.h"
#include "startup/station.h"
#include "support/demo_description.h"
#include "support/event_wait.h"
#include "support/plant_fixture.h"
#include "support/recording_program_end.h"
#include "support/scripted_dialogs.h"
#include "support/settable_clock.h"
#include "support/temp_station.h"
#include "support/test_app.h"
#include "util/vb_color.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace granary {
namespace {

// Three elements: a gate at (150, 150) px, a silo and an analog label, the
// label overlapping the gate and sent to the back.
struct SmallMimic
{
    SmallMimic()
    {
        test::TestApp();
        elements.Size(10);
        EquipRecord slot;
        CreateGateWidget(elements, slot, 1, 2250, 2250);
        PlaceSiloWidget(elements, slot, 2, 6000, 600, 1);
        CreateAnalogWidget(elements, slot, 3, 2100, 2100);
        elements.Element(3)->Stacking = 1;
        canvas = std::make_unique<MimicCanvas>(elements);
        canvas->AttachDisplay(display);
        canvas->FitToElements();
    }
    MimicElements elements;
    MimicDisplay display;
    std::unique_ptr<MimicCanvas> canvas;
};

TEST(MimicCanvas, PressOnAnElementNamesTheTopmostOne)
{
    SmallMimic m;
    QSignalSpy pressed(m.canvas.get(), &MimicCanvas::elementPressed);
    // The gate lies over the label sent to the back.
    QTest::mouseClick(m.canvas.get(), Qt::RightButton, Qt::ShiftModifier, QPoint(155, 155));
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed[0][0].toInt(), 1);
    EXPECT_EQ(pressed[0][1].value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(pressed[0][2].value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
    EXPECT_EQ(pressed[0][3].toPoint(), QPoint(155, 155));
    EXPECT_EQ(m.canvas->ElementAt(QPoint(141, 141)), 3);
    EXPECT_EQ(m.canvas->ElementAt(QPoint(1, 1)), 0);
    QTest::mouseClick(m.canvas.get(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(pressed.count(), 1);
    // A hidden element is not picked.
    m.display.Element(1)->Hidden = true;
    EXPECT_EQ(m.canvas->ElementAt(QPoint(155, 155)), 3);
}

TEST(MimicCanvas, OnlyChangedElementsAreRepainted)
{
    SmallMimic m;
    const size_t before = m.canvas->RepaintRequests().size();
    // Touched but unchanged: nothing to paint.
    m.display.Element(2);
    m.canvas->Flush();
    EXPECT_EQ(m.canvas->RepaintRequests().size(), before);

    m.display.Element(2)->BackColor = 255;
    // The change arrives through the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.canvas->RepaintRequests().size() > before; }, test::EventWaitMs));
    ASSERT_EQ(m.canvas->RepaintRequests().size(), before + 1);
    EXPECT_EQ(m.canvas->RepaintRequests().back(), m.canvas->ElementArea(2));
    EXPECT_FALSE(m.canvas->RepaintRequests().back().intersects(m.canvas->ElementArea(1)));

    // A route colours a line: only the segment's area.
    m.elements.Segments.push_back({ 0, 1, QPointF(0, 0), QPointF(1500, 0), 0 });
    m.display.MarkLinesChanged();
    m.canvas->Flush();
    m.elements.Segments[0].Color = 255;
    m.display.MarkLinesChanged();
    m.canvas->Flush();
    EXPECT_EQ(m.canvas->RepaintRequests().back(), QRect(-3, -3, 106, 6));
}

// Colouring a line brings it to the front, its segments moved to the end of
// the drawing order: on screen each segment shows its new colour wherever it
// lands, and lies over the lines it now comes after. The screen is what the
// canvas last flushed to its backing store.
TEST(MimicCanvas, ALineBroughtToTheFrontShowsItsColourAndLiesOverTheOthersOnScreen)
{
    const qint32 grey = VbRgb(128, 128, 128);
    const qint32 yellow = VbRgb(200, 200, 0);
    const qint32 red = VbRgb(255, 0, 0);
    const qint32 blue = VbRgb(0, 0, 255);
    struct Line
    {
        MimicPointRecord from;
        MimicPointRecord to;
        qint32 colour;
    };
    struct Probe
    {
        QPoint at;
        qint32 before;
        qint32 after;
    };
    struct Case
    {
        const char* name;
        std::vector<Line> lines;  // in twips: across at y 20 px and 40 px, down at x 60 px
        int line;
        qint32 colour;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        // Line 0 lands where line 1 was, in line 1's colour.
        { "recoloured", { { { 300, 300 }, { 1500, 300 }, yellow }, { { 300, 600 }, { 1500, 600 }, grey } }, 0, grey,
            { { QPoint(40, 20), yellow, grey }, { QPoint(40, 40), grey, grey } } },
        // Line 0 keeps its colour and comes over line 1 where they cross.
        { "same colour", { { { 300, 300 }, { 1500, 300 }, red }, { { 900, 150 }, { 900, 900 }, blue } }, 0, red,
            { { QPoint(60, 20), blue, red }, { QPoint(40, 20), red, red }, { QPoint(60, 50), blue, blue } } },
    };
    test::TestApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PlantFixture plant;
        MimicLineTable& table = plant.tables.MimicLines;
        plant.tables.MimicLineCount = qint16(c.lines.size());
        table.Size(plant.tables.MimicLineCount);
        for (size_t n = 0; n < c.lines.size(); ++n) {
            MimicLineRecord& line = table.Lines[n];
            line.PointCount = 2;
            line.ColorSet = 1;
            line.ColorR = quint8(c.lines[n].colour & 0xFF);
            line.ColorG = quint8((c.lines[n].colour >> 8) & 0xFF);
            line.ColorB = quint8((c.lines[n].colour >> 16) & 0xFF);
            table.Points[n][1] = c.lines[n].from;
            table.Points[n][2] = c.lines[n].to;
        }
        MimicElements elements;
        elements.Size(plant.tables.EquipCount);
        CreateAllLineLinks(elements, table);
        plant.mimic.Layout = &elements;
        PlantContext ctx = plant.Context();
        MimicCanvas canvas(elements);
        canvas.AttachDisplay(plant.mimic);
        canvas.FitToElements();
        canvas.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
        auto shows = [&](qint32 Probe::*colour) {
            const QImage screen = canvas.screen()->grabWindow(canvas.winId()).toImage();
            return !screen.isNull() && std::all_of(c.probes.begin(), c.probes.end(), [&](const Probe& p) {
                return screen.pixelColor(p.at).rgb() == ToQColor(p.*colour).rgb();
            });
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return shows(&Probe::before); }, test::EventWaitMs));

        ColorLineValue(ctx, c.line, c.colour);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shows(&Probe::after); }, test::EventWaitMs));
    }
}

TEST(MimicCanvas, SelectionFrameIsPaintedWhereItMoves)
{
    SmallMimic m;
    m.display.Marks.Selection = { true, QRect(1500, 1500, 1500, 1500) };
    m.display.MarkLinesChanged();
    m.canvas->Flush();
    EXPECT_EQ(m.canvas->RepaintRequests().back(), QRect(98, 98, 104, 104));
    QImage image(m.canvas->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    m.canvas->Paint(painter, m.canvas->rect());
    painter.end();
    EXPECT_EQ(image.pixelColor(101, 150), QColor(255, 0, 0));
    // Moving it repaints the old frame and the new one.
    const size_t before = m.canvas->RepaintRequests().size();
    m.display.Marks.Selection.Twips.moveLeft(3000);
    m.display.MarkLinesChanged();
    m.canvas->Flush();
    EXPECT_EQ(m.canvas->RepaintRequests().size(), before + 2);
}

TEST(MimicPictures, EveryStatePictureIsDrawn)
{
    test::TestApp();
    const QStringList names = MimicPictureNames();
    EXPECT_EQ(names.size(), 12 + 6 + 8 + 3);
    for (const QString& name : names) {
        const QImage image = DrawMimicPicture(name, QSize(40, 20));
        EXPECT_FALSE(image.isNull()) << qPrintable(name);
        EXPECT_EQ(image.size(), QSize(40, 20));
    }
    EXPECT_TRUE(IsMimicPictureName(QStringLiteral("РАБОТА_Л.BMP")));
    EXPECT_TRUE(DrawMimicPicture(QStringLiteral("выбор_л.bmp"), QSize(4, 4)).isNull());
    EXPECT_TRUE(DrawMimicPicture(QStringLiteral("уровень8.bmp"), QSize(4, 4)).isNull());
    // Different states look different.
    EXPECT_NE(DrawMimicPicture(QStringLiteral("авария.bmp"), QSize(8, 8)),
        DrawMimicPicture(QStringLiteral("норма.bmp"), QSize(8, 8)));
}

TEST(MimicPictures, TheRunningAndRouteMarksLeaveTheMiddleForTheMachinesName)
{
    test::TestApp();
    // A conveyor, an elevator and a square machine: the name is printed in the
    // middle, so the marks of a machine that runs (by a route, by hand, from
    // afar), that a route has taken or that a route prepares keep out of it,
    // and the middle shows the body colour alone.
    const QSize sizes[] = { QSize(150, 12), QSize(18, 260), QSize(30, 30) };
    const char* const names[] = { "работа.bmp", "ручной.bmp", "дистанц.bmp", "выбор.bmp", "подгот.bmp" };
    for (const QSize size : sizes) {
        for (const char* name : names) {
            const QImage image = DrawMimicPicture(QString::fromUtf8(name), size);
            ASSERT_FALSE(image.isNull()) << name;
            const QRect middle(QPoint(0, 0), QSize(size.width() * 2 / 5, size.height() * 2 / 5));
            const QRect at = middle.translated(image.rect().center() - middle.center());
            const QColor body = image.pixelColor(at.center());
            for (int y = at.top(); y <= at.bottom(); ++y)
                for (int x = at.left(); x <= at.right(); ++x)
                    ASSERT_EQ(image.pixelColor(x, y), body) << name << " " << size.width() << "x" << size.height()
                                                            << " at " << x << "," << y;
            // The mark is there, along the edge.
            EXPECT_NE(image, DrawMimicPicture(QStringLiteral("норма.bmp"), size)) << name;
        }
    }
}

TEST(MnemoWindow, ShowsTheMapOfTheItemAndClosesOnEsc)
{
    test::TestApp();
    Tables tables;
    tables.EquipCount = 3;
    tables.Equip.resize(4);
    tables.EquipState.resize(4);
    tables.MnemoMap.resize(4);
    tables.Equip[2].InUse = 1;
    tables.Equip[2].Mode = 6;
    tables.MnemoMap[2].Lamp[0] = { 1, 7, 1, 9 };
    prop_Mnemo window;
    window.Form_Load(tables, 2);
    window.show();
    EXPECT_TRUE(window.RowAt(0).chkContr->isChecked());
    EXPECT_EQ(window.RowAt(0).txtContr->text(), QStringLiteral("7"));
    EXPECT_FALSE(window.RowAt(0).txtContr->isEnabled());
    EXPECT_FALSE(window.RowAt(1).chkContr->isVisible());
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_TRUE(window.isVisible());
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

using test::DemoDescription;

TEST(MimicCanvas, DemonstrationMainWindowPicture)
{
    test::TestApp();
    StationProject project;
    test::TempStation folder;
    QString error;
    ASSERT_TRUE(ReadProjectDescription(DemoDescription(), project, &error)) << qPrintable(error);
    ASSERT_TRUE(WriteStationFolder(folder.Path(), project, &error)) << qPrintable(error);
    test::ScriptedDialogService dialogs;
    test::SettableClock clock;
    test::RecordingProgramEnd programEnd;
    auto station = std::make_unique<Station>(folder.Path(), dialogs, clock, programEnd);
    frmGeneral1 window(station->runtime.elements, programEnd);
    window.Canvas()->AttachDisplay(station->runtime.mimic);
    frmProcPolling startup(*station);
    ASSERT_TRUE(startup.Form_Load());
    for (int k = 0; k < 5; ++k)
        station->runtime.engine.Timer1Exec();
    window.ShowStation(station->settings.MainWindowCaption);
    window.resize(1300, 800);
    window.show();
    window.Canvas()->Flush();
    QCoreApplication::processEvents();

    // Every element the plan placed is painted somewhere on the canvas.
    int created = 0;
    for (size_t i = 1; i < station->runtime.elements.Elements.size(); ++i) {
        const MimicElementRecord& e = station->runtime.elements.Elements[i];
        if (!e.Exists() || !e.Visible)
            continue;
        ++created;
        EXPECT_TRUE(window.Canvas()->rect().contains(window.Canvas()->ElementArea(int(i)).center())) << i;
    }
    EXPECT_GT(created, 30);
    const QString png = QCoreApplication::applicationDirPath() + QStringLiteral("/frmGeneral1.png");
    EXPECT_TRUE(window.grab().save(png));
}

}  // namespace
}  // namespace granary
