#include "exchange/dalsk_scale.h"

#include "link/byte_link.h"
#include "util/cp1251.h"
#include "util/vb.h"

#include <QStringList>

namespace granary {

namespace {

void TakeLine(DalskScale& scale, const QByteArray& line)
{
    // Fields are separated by single blanks: two blanks make an empty field.
    const QStringList fields = FromCp1251(line).split(QLatin1Char(' '));
    if (fields.size() < 2 || fields[0] != QLatin1String("SC") || !IsNumeric(fields[1]))
        return;
    if (fields[1] != scale.ScaleWeightText) {
        scale.ScaleWeightText = fields[1];
        scale.ScaleWeightNew = true;
    }
}

}  // namespace

void ReadScalePort(DalskScale& scale, ByteLink& port)
{
    TakeScaleBytes(scale, port.ReadAll());
}

void TakeScaleBytes(DalskScale& scale, const QByteArray& bytes)
{
    // Each CR ends one answer line, so two answers in one read are two
    // readings, and a LF after the CR only separates lines.
    for (char c : bytes) {
        if (c == '\r') {
            const QByteArray line = std::exchange(scale.ScaleLineBuffer, {});
            TakeLine(scale, line);
        } else if (c != '\n') {
            if (scale.ScaleLineBuffer.size() >= DalskScale::MaxLine)
                scale.ScaleLineBuffer.clear();
            scale.ScaleLineBuffer.append(c);
        }
    }
}

}  // namespace granary
