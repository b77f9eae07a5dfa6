// Point input by the machine: the operator drives the tool to a point in the manual control
// window and accepts it; the point lands in a layer of the drawing as a one-point path, in
// coordinates relative to the current clamping device. Repeats until the operator cancels.
#include "machine/SetupPages.h"

#include "machine/MachineDriver.h"
#include "machine/ManualControl.h"
#include "machine/RunPanels.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "state/ErrorCodes.h"
#include "state/VecRecords.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"

namespace vumo {

namespace {

// Both references are written only when the dialog is accepted; after a cancel they keep the
// caller's values.
bool AskPointInputTarget(int16_t& layer, bool& takeZ) {
    enum Item : int { kLayer, kTakeZ, kItemCount };
    TDialogItem items[20];
    SetDialogItem(items[kLayer], GetText(1423, -39), 'I', 14, 0, LayerFiles.HighestLayer, 2);
    SetDialogItem(items[kTakeZ], GetText(2149, -39), 'B', 0, 0, 1, 5);
    uint8_t code = 0;
    ParamDialog(GetText(2148, -39), items, kItemCount, 5, 0, code);
    if (code == EndCancel) return false;
    layer = static_cast<int16_t>(items[kLayer].value);
    takeZ = items[kTakeZ].value == 1.0f;
    return true;
}

} // namespace

// The two records of a taken point, relative to the device and in the axes' directions.
void PointRecords(const TMachineSettings& s, float x, float y, float z, bool takeZ,
                  TVectorRecord (&out)[2]) {
    // The device offset is taken off first, then the sign is turned for an axis with a lower-case
    // letter: X 150 with the device at 100 gives 50, or -50 for 'x'. Without takeZ the height
    // stays 0.
    const TClampingDevice& d = CurrentClampingDevice(s);
    float px = x - d.X, py = y - d.Y, pz = takeZ ? z - d.Z : 0.0f;
    if (s.AxisLetters[0] == 'x') px = -px;
    if (s.AxisLetters[1] == 'y') py = -py;
    if (s.AxisLetters[2] == 'z') pz = -pz;
    out[0] = TVectorRecord{OpMove, px, py, 0};
    out[1] = TVectorRecord{static_cast<uint8_t>(takeZ ? OpLine3D : OpLine), px, py, pz};
}

void RunPointInput(TSetupContext& c) {
    TMachineSettings& s = c.s;
    // These types are refused before the dialog, the file or the machine is touched.
    switch (s.MachineType) {
    case MachineMimaki:
    case MachineUndefined:
    case MachineIso:
    case MachineVhf:
    case MachineGravograph:
    case MachineRoland3D:
        ShowError("Error MaschTyp!");
        return;
    default:
        break;
    }
    int16_t layer = 14;
    bool takeZ = false;
    if (!AskPointInputTarget(layer, takeZ)) return;
    const Str255 name = LayerFileName(layer);
    TFile f;
    if (!GuardedCall([&] {
            AssignFileChecked(f, name.view());
            if (!FileExistsChecked(name.view()))
                RewriteFileChecked(f, sizeof(TVectorRecord));
            else
                ResetFileChecked(f, sizeof(TVectorRecord), 2);
            // New points go behind the records already there, so points taken earlier stay in the
            // layer.
            if (PendingErrorCode == 0) SeekChecked(f, FileSizeChecked(f));
        }))
        return;
    const Str255 prompt(takeZ ? "Input XYZ" : "Input XY");
    float x = s.LastX, y = s.LastY, z = 0, a = 0;
    float lastX = x, lastY = y, lastZ = z;
    MachineError = 0;
    PendingErrorCode = Code(ErrorCode::None);
    {
        // Both switches are off only while the job starts, so that the start does not turn the
        // outputs on; the operator's values are back before s is stored.
        const char dust = s.DustExtraction, coolant = s.CoolantSpray;
        s.DustExtraction = s.CoolantSpray = 'N';
        StartMachineJob(s, c.job);
        s.DustExtraction = dust, s.CoolantSpray = coolant;
    }
    const uint8_t probe =
        static_cast<uint8_t>(ProbeKeepZ | (IsYes(s.WorkpieceProbe) ? ProbeJoystick : 0));
    while (MachineError == 0 && PendingErrorCode != Code(ErrorCode::Cancelled)) {
        ManualControlWindow(GetText(2148, -39), prompt, x, ManualX | ManualY | ManualZ | ManualA,
                            probe, s, a, z, y);
        // A position accepted twice in a row is stored once, and accepting the starting position
        // without moving stores nothing.
        if (PendingErrorCode != 0 || (x == lastX && y == lastY && z == lastZ)) continue;
        lastX = x, lastY = y, lastZ = z;
        TVectorRecord recs[2];
        PointRecords(s, x, y, z, takeZ, recs);
        uint16_t written = 0;
        BlockWriteChecked(f, recs, 2, written);
    }
    if (MachineError == 0) {
        // First to Z 0 at the last point; the park position is reached at that height, and only
        // then does Z change to IsoRetractHeight.
        MoveMachineAxes(s, true, x, y, 0);
        if (AskYesNo(GetText(1209, -39))) {
            MoveMachineAxes(s, true, s.ParkX, s.ParkY, 0);
            MoveMachineAxes(s, true, s.ParkX, s.ParkY, s.IsoRetractHeight);
            s.LastX = s.ParkX, s.LastY = s.ParkY;
        } else {
            s.LastX = x, s.LastY = y;
        }
        // LastX and LastY go into the stored settings, and the next point input starts from them.
        WriteMachineSettings(s);
    }
    // Reached after a machine error too, so the job is ended and the error reported in either
    // case.
    EndMachineJob(s);
    ReportMachineError();
    CloseFileChecked(f);
    // Comes after the close, when the new points are in the file.
    RefreshLayerCount(layer);
}

} // namespace vumo
