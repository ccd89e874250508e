#pragma once
// The mimic's own state pictures: one for every picture name the state
// displays ask for ("норма.bmp" ... "звонок.bmp", the "_л"/"_п" direction
// pictures, "уровень0.bmp" ... "уровень7.bmp", "закрыто.bmp", "открыто.bmp",
// "неопределено.bmp"). They are drawn here with QPainter, at the size they
// are shown, and stand in for a file the station's picture folder lacks.
#include <QImage>
#include <QString>
#include <QStringList>

namespace granary {

// Every picture name the set draws.
QStringList MimicPictureNames();
// True when `name` (compared without case) is one of them.
bool IsMimicPictureName(const QString& name);
// The picture `name` drawn at `size` pixels; a null image for a name outside the set.
QImage DrawMimicPicture(const QString& name, QSize size);

// The picture of a silo-selection element: three silos side by side on a
// light panel, 58 x 21 pixels; the mimic stretches it over the element.
inline constexpr int SiloSelectionPictureWidth = 58;
inline constexpr int SiloSelectionPictureHeight = 21;
QImage DrawSiloSelectionPicture();

}  // namespace granary
