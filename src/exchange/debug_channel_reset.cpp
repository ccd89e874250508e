/*
 * Replaces the shared channel file with a block of zero bytes, whatever size or content it had
 * before.
 */
#include "exchange/debug_channel_reset.h"

#include "exchange/debug_channel_status.h"
#include "util/atomic_file.h"
#include "util/file_lookup.h"

#include <QByteArray>

namespace granary {

bool ResetDebugChannelStatus(const QString& sharedFolder)
{
    if (sharedFolder.isEmpty())
        return false;
    constexpr int Controllers = 32;
    // 32 controllers * 16 cards * 4 bytes = 2048 bytes.
    const QByteArray zeros(Controllers * DebugChannelCards * 4, '\0');
    return ReplaceFileAtomically(
        FindFileCaseInsensitive(sharedFolder + QStringLiteral("debug_canal_status.bin")), zeros);
}

}  // namespace granary
