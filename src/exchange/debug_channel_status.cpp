#include "exchange/debug_channel_status.h"

#include "model/images.h"
#include "util/atomic_file.h"
#include "util/file_lookup.h"

#include <QFile>
#include <QtEndian>

namespace granary {

void SaveDebugChannelStatus(const QString& sharedFolder, const Images& images, int controllerIndex, int cardIndex)
{
    // A card above 16 would land in the next controller's records.
    if (sharedFolder.isEmpty() || controllerIndex < 0 || controllerIndex >= ImageControllers || cardIndex < 0
        || cardIndex >= DebugChannelCards)
        return;
    const QString path = JoinPath(sharedFolder, QStringLiteral("debug_canal_status.bin"));
    if (path.isEmpty())
        return;
    // Other stations read the file while it is written: one whole record, in
    // place. Records before this one that no station wrote yet read as zero words.
    const qint64 offset = (qint64(controllerIndex) * DebugChannelCards + cardIndex) * 4;
    QByteArray record(4, '\0');
    qToLittleEndian(images.InputWords.At(controllerIndex, cardIndex), record.data());
    WriteFileParts(path, { { offset, record } });
}

}  // namespace granary
