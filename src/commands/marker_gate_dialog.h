#pragma once
// What frmProperty_GateMarker "ЗАДВИЖКА-МАРКЕРЫ" shows of a gate driven
// through PLC markers (kind 70). The window is a view: it fills its boxes
// from the record and locks them, and writes nothing.
#include <QString>
#include <QtGlobal>

#include <array>

namespace granary {

struct PlantContext;

// The number 0..15 of the one bit set in a command mask; a mask with no bit,
// with bit 0 alone or with more than one bit gives 0.
int MaskToBitNumber(qint16 mask);
// The mask of bit `bit` (0..15); any other number gives 0.
qint16 BitNumberToMask(int bit);

struct MarkerGateDialogView
{
    static constexpr int CommandRows = 5;
    // The command rows in box order: close, open, close by time, open by
    // time, stop (channel rows 0, 1, 4, 5, 6).
    static constexpr std::array<int, CommandRows> CommandChannelRow { 0, 1, 4, 5, 6 };

    QString Index;  // labIndex
    std::array<QString, CommandRows> ContrMark, Marker, Bit;  // txtContrMark, txtMarker, txtBit
    QString ContrDur, MarkDur;  // txtContrDur, txtMarkDur
    std::array<QString, 2> Contr, Mod, Chann;  // txtContr, txtMod, txtChann: closed, open
    std::array<bool, 2> Norm {};  // chkNorm
    QString NameEquip, TechName;  // txtNameEquip, txtTechName
    QString Sys;  // txtSys

    bool BegGate = false, ArmGate = false, HiLev = false, ArmContr = false, NoSwOff = false, NoClosed = false;
    bool SysTicked = false, SysEnableOpen = false, SysLifting = false;

    // What the load shows; the rest stays hidden as designed.
    bool ArmGateVisible = false;
    bool RecordShown = false;  // chkHiLev, chkArmContr, chkNoSwOff, chkNoClosed
    bool SysVisible = false;  // chkSys
    bool SysDetailsVisible = false;  // labSys, txtSys, chkSysEnableOpen, chkSysLifting
};

// The view of element `index`; an element whose marker settings were never
// applied shows nothing but its index.
MarkerGateDialogView ShowMarkerGate(const PlantContext& plant, int index);

}  // namespace granary
