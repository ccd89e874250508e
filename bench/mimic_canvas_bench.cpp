// Full repaint of the mimic of the largest plan (1023 slots) offscreen: every
// element family, captions, state pictures of our own and connecting lines.
// The operator sees a smooth mimic when a full repaint stays within one
// frame (16 ms).
#include "mimic/display_record.h"
#include "mimic/element_creators.h"
#include "mimic/element_display.h"
#include "model/equip_record.h"
#include "ui/main/mimic_canvas.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace granary;

QApplication* App()
{
    static int argc = 1;
    static char name[] = "mimic_canvas_bench";
    static char* argv[] = { name, nullptr };
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return &app;
}

// 1023 elements on a grid of 33 columns, half of them machine pictures in
// changing states, the rest spread over the other families; a line between
// every two neighbouring pictures.
struct Plant
{
    Plant()
    {
        elements.Size(1023);
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(QColor(90, 140, 200));
        const QString file = dir.filePath(QStringLiteral("machine.bmp"));
        picture.save(file);
        const char* states[] = { "норма.bmp", "работа.bmp", "авария.bmp", "ремонт.bmp", "работа_л.bmp" };
        for (int i = 1; i <= 1023; ++i) {
            const qint32 left = ((i - 1) % 33) * 1200 + 150;
            const qint32 top = ((i - 1) / 33) * 900 + 150;
            EquipRecord slot;
            slot.PicWidth = 900;
            slot.PicHeight = 450;
            slot.TechNum = QStringLiteral("Н%1").arg(i);
            slot.Name = slot.TechNum;
            switch (i % 8) {
            case 0:
                CreateGateWidget(elements, slot, i, left, top);
                break;
            case 1:
                CreateVentWidget(elements, slot, i, left, top);
                elements.Element(i)->Caption = slot.TechNum;
                break;
            case 2:
                PlaceSiloWidget(elements, slot, i, left, top, 1);
                break;
            case 3:
                CreateAnalogWidget(elements, slot, i, left, top);
                display.Element(i)->Caption = QStringLiteral("12,5");
                break;
            default:
                PlacePictureImage(elements, slot, i, left, top, file);
                DrawEquipCaptionFont(elements, slot, i);
                display.Element(i)->StatePicture = QString::fromUtf8(states[i % 5]);
                break;
            }
            if (i > 1 && (i - 1) % 33 != 0)
                elements.Segments.push_back(
                    { i, 1, QPointF(left - 300, top + 225), QPointF(left, top + 225), 0x808080 });
        }
    }
    QTemporaryDir dir;
    MimicElements elements;
    MimicDisplay display;
};

void BM_FullRepaint1023(benchmark::State& state)
{
    App();
    Plant plant;
    MimicCanvas canvas(plant.elements);
    canvas.AttachDisplay(plant.display);
    canvas.FitToElements();
    QImage target(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter warm(&target);  // pictures are drawn once, then kept
        canvas.Paint(warm, canvas.rect());
    }
    for (auto _ : state) {
        QPainter painter(&target);
        canvas.Paint(painter, canvas.rect());
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["elements"] = plant.elements.Created();
    state.counters["width_px"] = canvas.width();
    state.counters["height_px"] = canvas.height();
}
BENCHMARK(BM_FullRepaint1023)->Unit(benchmark::kMillisecond);

// One element changes state: what the repaint of its area costs.
void BM_OneElementRepaint(benchmark::State& state)
{
    App();
    Plant plant;
    MimicCanvas canvas(plant.elements);
    canvas.AttachDisplay(plant.display);
    canvas.FitToElements();
    QImage target(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter warm(&target);
        canvas.Paint(warm, canvas.rect());
    }
    const QRect area = canvas.ElementArea(500);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.setClipRect(area);
        canvas.Paint(painter, area);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_OneElementRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
