// The step-by-step setup of the tool length compensation: the tool in the spindle and its
// length, how the length reference is found, the sensor position, the reference itself and
// clamping device 1, each measured with the manual control.
#include "machine/ClampingDevices.h"
#include "machine/MKantenT.h"
#include "machine/MachineDriver.h"
#include "machine/MachineJob.h"
#include "platform/DefaultRecords.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/Rounding.h"
#include "state/ErrorCodes.h"

#include <cstdio>
#include <memory>
#include <string>

namespace vumo {

namespace {

// Joins the message records from..to into one dialog text, both ends included, so Lines(1569,
// 1572) reads four records. The separator goes in only once the text holds something, so the text
// never starts with a break that this loop added. With from greater than to the result is empty.
std::string Lines(int16_t from, int16_t to) {
    std::string text;
    for (int16_t n = from; n <= to; ++n) {
        if (!text.empty()) text += "\r";
        text += std::string(GetText(n, -40).view()); // one message record a line
    }
    return text;
}

// 1 next, 2 back, 3 or 0 end.
int16_t StepChoice(int16_t title, const std::string& text) {
    // Starts at 0, which Follow treats as the end of the setup.
    int16_t result = 0;
    ShowChoiceDialog(GetText(title, -40), text, GetText(1566, -20), Str255("OK"),
                     GetText(1567, -20), Str255("LOESCHEN"), GetText(609, -20), Str255("Abbruch"),
                     0, 0, result);
    return result;
}

// Shared by the steps of one run. S refers to the caller's settings, so what a step stores is kept
// even if a later step ends the setup. Step is 0 for the end, 1 to 6 for the steps and 7 for the
// closing message. ParkFlag is 0 or 128 and is added to the mask when the sensor and the reference
// are measured.
struct TSetup {
    TMachineSettings& S;
    int Step = 1;
    uint8_t ParkFlag = 0;
};

// A choice dialog's answer: next goes on, back one step, anything else ends.
bool Follow(TSetup& t, int16_t answer) {
    // Step stays as it is here, because the caller still has its work to do and raises the number
    // itself.
    if (answer == 1) return true;
    // Back from step 1 gives 0 and so ends the setup as well.
    t.Step = answer == 2 ? t.Step - 1 : 0;
    return false;
}

// Asks only while WorkAreaZ is below 150 and the flag is not set yet. Answer 1 sets the flag;
// answer 2 goes on without it, so the next step that calls this asks again. Other answers set Step
// to 0, which the caller must test before it measures.
void WorkAreaHeightCheck(TSetup& t) {
    if (t.ParkFlag != 0 || !(t.S.WorkAreaZ < 150)) return;
    int16_t result = 0;
    ShowChoiceDialog(GetText(1926, -40), Lines(1927, 1928), GetText(100, -20), Str255("OK"),
                     GetText(101, -20), Str255("LOESCHEN"), GetText(609, -20), Str255("Abbruch"), 0,
                     0, result);
    if (result == 1)
        t.ParkFlag = 128;
    else if (result != 2)
        t.Step = 0;
}

// Gives 0 when there is no entry for the reference tool, so a measured height then counts without
// a tool length.
float SelectedToolLength(const TMachineSettings& s) {
    const TMachineToolEntry* tool = MachineTool(s, s.ReferenceTool);
    return tool ? tool->Length : 0.0f;
}

// A position from the machine by hand; false when the operator did not accept one.
bool Take(TSetup& t, int16_t title, uint8_t mask, uint8_t probeMode, bool pause, float& x, float& y,
          float& z) {
    auto job = std::make_unique<TMachineJob>();
    float a = 0;
    // Cleared first so that an older code is not read as a refusal, and cleared again below so
    // that a refusal here does not stay pending. x, y and z are changed in place, so callers pass
    // copies and store them only on true.
    PendingErrorCode = Code(ErrorCode::None);
    CallManualControl(GetText(title, -30), Str255(), mask, probeMode, x, y, z, a, t.S, *job, pause);
    FreeMachineJob(*job);
    const bool accepted = PendingErrorCode == 0;
    PendingErrorCode = Code(ErrorCode::None);
    return accepted;
}

uint8_t ProbeMode(TMachineSettings& s) {
    return IsYes(s.WorkpieceProbe) && MachineSupports(s, MachineProbing) ? 1 : 0;
}

// Repeats its dialog until the length is above 0.001. The length field starts at 0 and not at the
// stored length, so it has to be typed each time.
void StepTool(TSetup& t) {
    if (!Follow(t, StepChoice(1568, Lines(1569, 1572)))) return;
    for (;;) {
        enum Item : int { kTool, kLength, kItemCount };
        TDialogItem items[20];
        SetDialogItem(items[kTool], GetText(934, -39), 'I', t.S.ReferenceTool, 1, 99, 2, 0);
        SetDialogItem(items[kLength], GetText(943, -39), 'S', 0, 0, 9999, 9, 3);
        ParamDialogHelp(GetText(1568, -30), items, kItemCount, Str255("WERKZEUGANTAST"), 0, 0);
        if (DialogEndCode(items) == EndCancel) {
            --t.Step;
            return;
        }
        // The clamp after rounding keeps the index tool - 1 within 0..98: 2.5 is rounded to 2, and
        // 0 is raised to 1.
        const int16_t tool =
            static_cast<int16_t>(std::clamp<double>(RoundHalfEven(items[kTool].value), 1, 99));
        t.S.ReferenceTool = tool;
        t.S.ToolInSpindle = tool;
        t.S.Tools[tool - 1].Length = items[kLength].value;
        if (t.S.Tools[tool - 1].Length > 0.001f) break;
        ShowInfo(GetText(1238, -40) + "\r" + GetText(1573, -40));
    }
    ++t.Step;
}

void StepMethod(TSetup& t) {
    if (!Follow(t, StepChoice(1574, Lines(1575, 1578)))) return;
    enum Item : int { kToolLengthMethod, kItemCount };
    TDialogItem items[20];
    SetDialogItem(items[kToolLengthMethod], GetText(933, -39), 'A', t.S.ToolLengthMethod, 1, 3, 20,
                  0);
    items[kToolLengthMethod].list = std::make_unique<TDropDownList>();
    for (int i = 0; i < 3; ++i)
        items[kToolLengthMethod].list->entries[i] =
            ShortString<20>(GetText(static_cast<int16_t>(1579 + i), -20).view());
    ShowParamDialog(GetText(1574, -30), items, kItemCount);
    if (DialogEndCode(items) == EndCancel) {
        --t.Step;
        return;
    }
    t.S.ToolLengthMethod = static_cast<uint8_t>(
        std::clamp<double>(RoundHalfEven(items[kToolLengthMethod].value), 1, 3));
    ++t.Step;
}

void StepSensor(TSetup& t) {
    // Method 3 takes a typed reference in the next step, so no sensor position is needed.
    if (t.S.ToolLengthMethod == 3) {
        ++t.Step;
        return;
    }
    if (!Follow(t, StepChoice(1582, Lines(1583, 1587)))) return;
    WorkAreaHeightCheck(t);
    if (t.Step == 0) return;
    // With the start height cleared first, a refused position leaves it at 0, while X and Y keep
    // their stored values.
    t.S.SensorStartZ = 0;
    float x = t.S.SensorX, y = t.S.SensorY, z = 0;
    // The top bit of 119 is clear, so adding 128 only sets that bit: 247, which still fits a byte.
    if (Take(t, 942, static_cast<uint8_t>(119 + t.ParkFlag), ProbeMode(t.S), true, x, y, z))
        t.S.SensorX = x, t.S.SensorY = y, t.S.SensorStartZ = z;
    ++t.Step;
}

// With method 3 the reference is typed in; otherwise it is measured on the machine and then shown
// for confirmation.
void StepReference(TSetup& t) {
    if (t.S.ToolLengthMethod == 3) {
        if (!Follow(t, StepChoice(1592, Lines(1593, 1596)))) return;
        enum Item : int { kLengthReference, kItemCount };
        TDialogItem items[20];
        SetDialogItem(items[kLengthReference], GetText(941, -39), 'S', t.S.LengthReference, 0, 999,
                      9, 3);
        ShowParamDialog(GetText(1592, -30), items, kItemCount);
        if (DialogEndCode(items) == EndCancel) {
            --t.Step;
            return;
        }
        t.S.LengthReference = items[kLengthReference].value;
        ++t.Step;
        return;
    }
    std::string text = Lines(1588, 1590);
    if (t.S.MachineType == MachineLangMcg) text += "\r" + std::string(GetText(1591, -40).view());
    if (!Follow(t, StepChoice(1592, text))) return;
    WorkAreaHeightCheck(t);
    if (t.Step == 0) return;
    const uint8_t mode =
        t.S.ToolLengthMethod == 1 && MachineSupports(t.S, MachineMeasuresTools) ? 2 : 0;
    float x = t.S.SensorX, y = t.S.SensorY, z = 0;
    // The reference is the measured height plus the length of the tool: z 120 with a tool of 35.5
    // gives 155.5. A z of 0 or less keeps the old reference.
    if (Take(t, 932, static_cast<uint8_t>(116 + t.ParkFlag), mode, true, x, y, z)) {
        t.S.SensorX = x, t.S.SensorY = y;
        if (z > 0) t.S.LengthReference = z + SelectedToolLength(t.S);
    }
    char value[32];
    std::snprintf(value, sizeof value, "%.3f", static_cast<double>(t.S.LengthReference));
    const std::string confirm = std::string(GetText(2152, -40).view()) + "\r" +
                                std::string(GetText(2153, -40).view()) + " " + value + "mm " +
                                std::string(GetText(2154, -40).view());
    // Follow is not used here: answer 2 leaves Step unchanged, so the main loop runs this same
    // step again for a new measurement.
    const int16_t answer = StepChoice(1592, confirm);
    if (answer == 1)
        ++t.Step;
    else if (answer != 2)
        t.Step = 0;
}

// Device 1 is entry 0. Its Z includes the tool length like the length reference, and a refused
// position leaves the device unchanged but still moves on.
void StepDevice(TSetup& t) {
    if (!Follow(t, StepChoice(1597, Lines(1598, 1600)))) return;
    TClampingDevice& device = t.S.Devices[0];
    float x = device.X, y = device.Y, z = 0;
    if (Take(t, 1597, 119, ProbeMode(t.S), false, x, y, z)) {
        device.X = x, device.Y = y;
        if (z > 0) device.Z = z + SelectedToolLength(t.S);
    }
    ++t.Step;
}

} // namespace

void RunToolLengthProbingSetup(TMachineSettings& s) {
    MachineError = 0;
    if (s.MachineType != MachineMimaki && s.MachineType != MachineLangMcg) {
        ShowInfo(GetText(1604, -40) + "\r" + GetText(1605, -40));
        return;
    }
    TSetup t{s};
    while (t.Step != 0 && MachineError == 0) {
        switch (t.Step) {
        case 1:
            // Follow has already set Step when it returns false, so the other branch does nothing;
            // void gives both branches one type.
            Follow(t, StepChoice(1559, Lines(1560, 1565))) ? void(++t.Step) : void();
            break;
        case 2:
            StepTool(t);
            break;
        case 3:
            StepMethod(t);
            break;
        case 4:
            StepSensor(t);
            break;
        case 5:
            StepReference(t);
            break;
        case 6:
            StepDevice(t);
            break;
        // Step 6 raises Step to 7, which lands here for the closing message and ends the loop.
        default:
            ShowInfo(GetText(1601, -40) + "\r" + GetText(1602, -40) + "\r" + GetText(1603, -40));
            t.Step = 0;
            break;
        }
    }
    // Written however the loop ended, since the steps have already changed s directly.
    WriteMachineSettings(s);
    CloseMachineStatusPanel(s);
    if (MachineError != 0) ShowError(GetText(38, -40));
}

} // namespace vumo
