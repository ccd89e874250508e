/*
 * Fills the bit lookup tables of StartupTables, for 32-bit words in either bit order and for
 * routes.
 */
#include "model/settings.h"

namespace granary {

void InitBitMasks(StartupTables& tables, bool litlEndian)
{
    for (int k = 0; k < 32; ++k) {
        quint32 mask;
        // Without litlEndian, k = 0 gives 0x80 and k = 9 gives 0x40 << 8 = 0x4000.
        if (litlEndian) {
            mask = 1u << k;
        } else {
            // byte k / 8 of the word, bit 7 - k % 8 of that byte
            mask = (0x80u >> (k % 8)) << (8 * (k / 8));
        }
        tables.BitMasks[k] = static_cast<qint32>(mask);
        tables.BitMasksInv[k] = static_cast<qint32>(~mask);
    }
    for (int k = 32; k < 64; ++k) {
        tables.BitMasks[k] = 0;
        tables.BitMasksInv[k] = 0;
    }
}

void EnableRealTimeDebug(StartupTables& tables)
{
    tables.SpeedFactor = 1;
}

void InitRouteBits(StartupTables& tables)
{
    // Entries from 30 up keep this zero.
    tables.RouteBits.fill(0);
    for (int k = 0; k < 30; ++k)
        tables.RouteBits[k] = qint32 { 1 } << k;
}

}  // namespace granary
