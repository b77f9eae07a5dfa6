// The picture mode: the workspace in which a bitonal picture is brought in (from a file or from an
// outside scan program), cleaned up and vectorised into the active layer. It runs the common
// workspace loop with one table of its own until the command word is 9998 or more.
#pragma once

#include "platform/CommandTable.h"
#include "platform/HDialogs.h"
#include "state/ShortString.h"

#include <cstdint>
#include <span>

namespace vumo {

// Command 9917: the workspace of the menu mode (17 from the main dispatcher).
void PictureModeWorkspace(int16_t menuMode);

// The workspace's switch: one row per command number. Every other number does nothing.
using TPictureModeRun = void (*)(uint16_t command);
std::span<const TCommandRow<TPictureModeRun>> PictureModeRows();
// Runs the command's row; false when the table holds none (the command is ignored).
bool RunPictureModeCommand(uint16_t command);

// The information panel: the scan bitmap's size (or that there is none), its resolution and the
// active layer.
void ScanInfoPairs(TLabelValue (&pairs)[7]);
void ShowScanInfoPanel();

// Command 8202: the scanner menu. Its entries, from 1: the path of the scan program when one is
// set (starts it and takes over what it leaves), and the choice of the program.
void ScannerCommand();
// The file choice of the scan program; a chosen path is written into parameter group 39.
void PickScanProgram();
// The name of the scan program's output that exists in the work folder ("HSCAN.PCX" before
// "HSCAN.BMP" before "HSCAN.TIF"); the name stays as it was when none exists.
void FindScanOutputFile(Str255& fileName);
// The scan program of group 39; a path that names no existing file is forgotten (and the group
// written back), so the menu never offers a program that is gone.
Str255 CurrentScanProgram();
// Deletes the outputs of an earlier scan, starts the program, waits for it while events are
// pumped and imports the picture it left; nothing is imported when it left none.
void RunScanProgram(const Str255& program);

} // namespace vumo
