// Tool changes: at the start of each tool section of a job, when a tool has cut its life
// distance, before the marks of a copy, and on the operator's command from the machine output
// menu. The spindle is paused, the old tool goes back into its magazine place and the new one
// is taken (automatic tool changer), or the machine parks and the operator changes the tool by
// hand; then the new tool's length is measured on the sensor, by hand, or taken from the table.
#include "machine/MachineDriver.h"
#include "machine/MachineRun.h"
#include "platform/D_Fenster.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/Rounding.h"
#include "platform/SharedDialogs.h"
#include "state/ModuleState.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vumo {

namespace {

// Until manual control comes with its jog window, the position at the sensor is typed: the
// operator brings the tool to the sensor and enters the Z that the machine shows there.
bool TypedPositionDialog(TMachineSettings&, const Str255& title, float& x, float& y, float& z,
                         int16_t) {
    // The enumerators are the positions of the fields in the items array, and kItemCount is the
    // number shown.
    enum Item : int { kX, kY, kZ, kItemCount };
    TDialogItem items[20];
    SetDialogItem(items[kX], Str255("X [mm]"), 'S', x, -9999.999f, 9999.999f, 9, 3);
    SetDialogItem(items[kY], Str255("Y [mm]"), 'S', y, -9999.999f, 9999.999f, 9, 3);
    SetDialogItem(items[kZ], Str255("Z [mm]"), 'S', z, -9999.999f, 9999.999f, 9, 3);
    ShowParamDialog(title, items, kItemCount);
    // A cancel leaves the caller's x, y and z as they were; all three are written back together
    // after any other ending.
    if (DialogEndCode(items) == EndCancel) return false;
    x = items[kX].value;
    y = items[kY].value;
    z = items[kZ].value;
    return true;
}

// When this is false, ChangeJobTool sends nothing and just does its bookkeeping at the end.
bool Sending(const TMachineRun& r) {
    return r.ToMachine;
}

Str255 MeasureTitle(int32_t tool) {
    return GetText(824, -39) + " " + Str255(std::to_string(tool)) + " " + GetText(825, -39);
}

// The length of a tool from the Z measured on the sensor: the reference minus that Z, stored in
// the tool's entry; when nothing was measured (the start Z came back) the stored length.
bool LengthFromMeasurement(TMachineSettings& s, int32_t tool, float measured, float& length) {
    // With a reference of 100 and a measured Z of 62.5 the length is 37.5. If the start Z came
    // back and the tool has no entry, length keeps what the caller put in: ChangeJobTool passes
    // the current tool length, ChangeToolCommand passes 0, which then fails the final test.
    TMachineToolEntry* entry = MachineTool(s, tool);
    if (measured != s.SensorStartZ) {
        length = s.LengthReference - measured;
        if (entry) entry->Length = length;
    } else if (entry) {
        length = entry->Length;
    }
    return length > 0;
}

// Takes x, y, z, whereas JobMachineMove takes z, y, x. Keep this in mind when carrying a move from
// the running job to a menu command or back.
void MoveRapid(TMachineSettings& s, float x, float y, float z) {
    MoveMachineAxes(s, true, x, y, z);
}

} // namespace

namespace {
TMachineRunUi DefaultRunUi() {
    TMachineRunUi ui;
    ui.PositionDialog = TypedPositionDialog;
    return ui;
}
} // namespace

// The position dialog can be replaced at run time and may be empty, so callers test it before use.
// A reset puts the typed dialog back.
TMachineRunUi MachineRunUi = DefaultRunUi();
VUMO_STATE_RESET(MachineRunUi, Program, ResetMachineRunUi);

void ResetMachineRunUi() {
    MachineRunUi = DefaultRunUi();
}

// ---- In a running job ------------------------------------------------------------------------

void ChangeJobTool(TMachineRun& r) {
    TMachineSettings& s = r.S;
    // Tool number 0 is treated as tool 1.
    if (r.NewTool == 0) r.NewTool = 1;
    // A vhf machine without tool length check gets no change step, yet the spindle speed is still
    // sent and the new tool still becomes the current one.
    const bool noChangeAtMachine = s.MachineType == MachineVhf && s.ToolLengthCheck == 0;
    if (Sending(r)) {
        // The position before the change, to which the machine returns after the tool has been
        // measured.
        const float backX = r.MachineX, backY = r.MachineY;
        if (r.NewTool != r.CurrentTool && !noChangeAtMachine) {
            const uint8_t type = s.MachineType;
            // These three types go through the full change with pause, measurement and return. The
            // others just receive the tool number.
            if (type == MachineMimaki || type == MachineLangMcg || type == MachineKuhlmann) {
                PauseMachine(s);
                if (type == MachineKuhlmann) SelectMachineTool(static_cast<int16_t>(r.NewTool), s);
                // Forgets the speed sent so far, so that the block further down switches the
                // spindle on again even when the new tool runs at the same speed.
                r.SpeedSent = false;
                r.Stats.SpindleSpeed = 0;
                // For tool numbers from 100 the operator just confirms. Setting the current tool
                // here makes the tests below skip ChangeToolInMachine, while the length is still
                // measured or looked up.
                if (r.NewTool >= 100) {
                    bool yes = false;
                    AskYesNo2Lines(GetText(1103, -39) + " " + Str255(std::to_string(r.NewTool)),
                                   GetText(15, -39), yes);
                    if (!yes) {
                        MachineError = MachineErrorCancelled;
                        AbortMachineJob(s);
                        return;
                    }
                    r.CurrentTool = r.NewTool;
                }
                // Method 1 measures on the sensor if the machine can and otherwise asks for the
                // position, as method 2 does. Method 3 takes the length from the tool table, and
                // any other value is an error.
                const uint8_t method = s.ToolLengthMethod;
                if (method == 1 || method == 2) {
                    if (r.NewTool != r.CurrentTool) ChangeToolInMachine(r);
                    if (MachineError) return;
                    float measured = 0;
                    if (method == 1 && MachineSupports(s, MachineMeasuresTools)) {
                        measured = MeasureToolLength(s);
                        // A negative result means that the measurement failed; the change stops
                        // before any length is stored.
                        if (measured < 0) {
                            MachineError = MachineErrorBadLength;
                            return;
                        }
                    } else {
                        float x = s.SensorX, y = s.SensorY;
                        // Starting from the sensor's start Z lets LengthFromMeasurement recognise
                        // an unchanged value and fall back to the stored length.
                        measured = s.SensorStartZ;
                        const int16_t mode = MachineSupports(s, MachineMeasuresTools) ? 2 : 0;
                        if (!MachineRunUi.PositionDialog ||
                            !MachineRunUi.PositionDialog(s, MeasureTitle(r.NewTool), x, y, measured,
                                                         mode)) {
                            // An error already set by the dialog is kept; a plain refusal counts
                            // as a cancel.
                            if (!MachineError) MachineError = MachineErrorCancelled;
                            return;
                        }
                        if (MachineError) return;
                        JobMachineMove(r, true, 0, y, x);
                    }
                    // Preset with the present length, which stays in force if nothing was measured
                    // and the tool has no entry.
                    float length = r.ToolLength;
                    if (!LengthFromMeasurement(s, r.NewTool, measured, length)) {
                        MachineError = MachineErrorBadLength;
                        return;
                    }
                    r.ToolLength = length;
                } else if (method == 3) {
                    if (r.NewTool != r.CurrentTool) ChangeToolInMachine(r);
                    if (MachineError) return;
                    if (const TMachineToolEntry* e = MachineTool(s, r.NewTool))
                        r.ToolLength = e->Length;
                } else {
                    MachineError = MachineErrorMethod;
                    return;
                }
                // Back to the remembered position at Z 0 before the machine resumes.
                JobMachineMove(r, true, 0, backY, backX);
                ResumeMachine(s);
            } else {
                SelectMachineTool(
                    static_cast<int16_t>(std::clamp<int32_t>(r.NewTool, -32768, 32767)), s);
            }
            // The settings hold the tool number in 16 bits, so a larger one is limited: 40000 is
            // stored as 32767.
            s.ToolInSpindle = static_cast<int16_t>(std::clamp<int32_t>(r.NewTool, -32768, 32767));
        }
        // After an error the bookkeeping below is skipped, so the change request stays set and the
        // distance counters keep their values.
        if (MachineError) return;
        // Limited before the cast, because converting a floating value outside the integer's range
        // is undefined. Comparing whole numbers also avoids sending a speed again for a tiny
        // difference: 17999.8 and 18000.1 both give 18000.
        const int32_t speed = static_cast<int32_t>(
            std::clamp<double>(RoundHalfEven(r.SpindleSpeed), -2147483647.0, 2147483647.0));
        if (IsYes(s.SpindleSwitching) && (!r.SpeedSent || speed != r.Stats.SpindleSpeed)) {
            SpindleOn(s);
            SetSpindleSpeed(s, r.SpindleSpeed);
            r.Stats.SpindleSpeed = speed;
            r.SpeedSent = true;
        }
    }
    // Reached by runs without a machine too, so the distance cut by a tool starts again from zero
    // at each completed change.
    r.ToolChangeRequest = false;
    r.CutDistance = 0;
    r.Stats.DoneLength = 0;
    r.Stats.Count = 0;
    r.CurrentTool = r.NewTool;
}

// Takes one of three ways: the magazine exchange when there is a tool changer, the operator's
// change when the tool shift is 0, or, with a shift, no parking and no window. It reports failure
// through MachineError, which callers test afterwards.
void ChangeToolInMachine(TMachineRun& r) {
    TMachineSettings& s = r.S;
    FeedRapid(r);
    // The count decides about the sideways shift further down. At 1 the zero point stays; from 2
    // on each change adds the shift once more, so with a shift of 50 the third change has moved it
    // by 100 in total.
    ++r.ToolChangesInRun;
    if (IsYes(s.ToolChanger)) {
        // Goes to Z 0 at the present place first, so that the travel to the magazine does not
        // start at cutting depth.
        JobMachineMove(r, true, 0, r.MachineY, r.MachineX);
        if (const TMachineToolEntry* old = MachineTool(s, r.CurrentTool); old && !MachineError)
            JobMachineMove(r, true, 0, old->ApproachY, old->ApproachX);
        // The old tool must be put away before the new one is fetched, since the spindle holds one
        // tool. An error at any step skips the remaining ones.
        if (!MachineError) ExchangeMagazineTool(r, r.CurrentTool, false);
        if (!MachineError) ExchangeMagazineTool(r, r.NewTool, true);
        if (const TMachineToolEntry* next = MachineTool(s, r.NewTool); next && !MachineError)
            JobMachineMove(r, true, 0, next->ApproachY, next->ApproachX);
        return;
    }
    if (s.ToolShift == 0) {
        JobMachineMove(r, true, 0, r.MachineY, r.MachineX);
        // The Kuhlmann is not sent to the park position here, whatever the park setting says.
        if (IsYes(s.ParkAtEnd) && s.MachineType != MachineKuhlmann)
            JobMachineMove(r, true, 0, s.ParkY, s.ParkX);
        if (MachineError) return;
        ShowToolChangeWindow(r, r.NewTool);
    }
    // Each further tool of the run cuts beside the one before.
    if (r.ToolChangesInRun >= 2) r.ZeroX += s.ToolShift;
    JobMachineMove(r, true, 0, r.MachineY, r.MachineX);
}

// Fetches a tool with clamp true and puts one back with clamp false. The path is the approach
// point at travel height, above the place, down to the place, the clamp action, then the same way
// back. A tool without an entry is skipped.
void ExchangeMagazineTool(TMachineRun& r, int32_t tool, bool clamp) {
    const TMachineToolEntry* e = MachineTool(r.S, tool);
    if (!e) return;
    const float h = r.S.MagazineTravelHeight;
    JobMachineMove(r, true, h, e->ApproachY, e->ApproachX);
    if (!MachineError) JobMachineMove(r, true, h, e->PlaceY, e->PlaceX);
    if (!MachineError) JobMachineMove(r, true, e->PlaceZ, e->PlaceY, e->PlaceX);
    // If a move failed, the tool may not be in its place, so the clamp is left alone.
    if (MachineError) return;
    if (clamp)
        ClampTool(r.S);
    else
        ReleaseToolClamp(r.S);
    if (!MachineError) JobMachineMove(r, true, h, e->PlaceY, e->PlaceX);
    if (!MachineError) JobMachineMove(r, true, h, e->ApproachY, e->ApproachX);
}

// Draws the new tool's profile in a popup, then shows the change message over it; the popup closes
// when the message returns.
void ShowToolChangeWindow(TMachineRun& r, int32_t tool) {
    TPopupWindow popup;
    // Centred on the screen with a width of 320: ScreenMaxX 1023 gives 511 - 160 = 351 to 671.
    popup.x1 = static_cast<int16_t>(Win.ScreenMaxX / 2 - 160);
    popup.x2 = static_cast<int16_t>(popup.x1 + 320);
    popup.y1 = 80;
    popup.y2 = static_cast<int16_t>(popup.y1 + 207);
    popup.lineCount = 13;
    OpenPopup(popup);
    DrawPopupFrame(popup, GetText(1784, -39));
    // The tool index counts from 1 and is limited to the job's list, so 0 shows the first tool and
    // an index past the end the last. The job must hold at least one tool, because an element is
    // read in any case.
    const TToolRecord& t = r.Job.Tools[static_cast<size_t>(
        std::clamp<int>(r.ToolIndex, 1, std::max<int>(1, static_cast<int>(r.Job.Tools.size()))) -
        1)];
    SharedDialogs.DrawToolProfile(
        static_cast<int16_t>(popup.x1 + 10), static_cast<int16_t>(popup.y1 + 30),
        static_cast<int16_t>(popup.x2 - 10), static_cast<int16_t>(popup.y2 - 10), t, 0);
    ShowToolChangeMessage(tool, r.S);
    ClosePopup(popup);
}

void ShowToolChangeMessage(int32_t tool, const TMachineSettings& s) {
    if (s.MachineType == MachineKuhlmann) return;
    ShowInfo(GetText(821, -39) + "\r\n" + GetText(822, -39) + " " + Str255(std::to_string(tool)) +
             "\r\n" + GetText(823, -39));
}

// ---- Commands of the machine output menu -------------------------------------------------------

bool AskToolNumber(int16_t& tool, int16_t minimum, const TMachineSettings& s) {
    enum Item : int { kTool, kItemCount };
    TDialogItem items[20];
    // The field starts with the tool in the spindle, which the label also shows in brackets.
    // Callers choose the lowest number: 1 where a real tool is needed, 0 where an empty spindle
    // may be entered.
    SetDialogItem(items[kTool],
                  GetText(1257, -39) + "(" + Str255(std::to_string(s.ToolInSpindle)) + ")", 'I',
                  static_cast<float>(s.ToolInSpindle), minimum, 99, 2, 0);
    ShowParamDialog(GetText(1784, -39), items, kItemCount);
    if (DialogEndCode(items) == EndCancel) return false;
    // The number is rounded and limited once more before the cast, so the caller gets a whole
    // number from the minimum to 99. A cancel leaves the caller's number unchanged.
    tool = static_cast<int16_t>(std::clamp<double>(RoundHalfEven(items[kTool].value), minimum, 99));
    return true;
}

// The same path as ExchangeMagazineTool, for menu commands that have settings but no running job.
void ExchangeMagazineToolDirect(TMachineSettings& s, int32_t place, bool clamp) {
    const TMachineToolEntry* e = MachineTool(s, place);
    if (!e) return;
    const float h = s.MagazineTravelHeight;
    MoveRapid(s, e->ApproachX, e->ApproachY, h);
    MoveRapid(s, e->PlaceX, e->PlaceY, h);
    MoveRapid(s, e->PlaceX, e->PlaceY, e->PlaceZ);
    if (clamp)
        ClampTool(s);
    else
        ReleaseToolClamp(s);
    MoveRapid(s, e->PlaceX, e->PlaceY, h);
    MoveRapid(s, e->ApproachX, e->ApproachY, h);
}

// On entry lastX and lastY are the place where a change by hand happens. After a magazine change
// they hold the new tool's approach point; a change by hand leaves them alone.
void ChangeToolDirect(TMachineSettings& s, int32_t oldTool, int32_t newTool, float& lastX,
                      float& lastY) {
    if (!IsYes(s.ToolChanger)) {
        MoveRapid(s, lastX, lastY, 0);
        if (!MachineError) ShowToolChangeMessage(newTool, s);
        return;
    }
    if (const TMachineToolEntry* old = MachineTool(s, oldTool))
        MoveRapid(s, old->ApproachX, old->ApproachY, 0);
    // Tool 0 stands for an empty spindle: there is nothing to put back, or nothing to fetch.
    if (oldTool > 0) ExchangeMagazineToolDirect(s, oldTool, false);
    if (newTool > 0) ExchangeMagazineToolDirect(s, newTool, true);
    if (const TMachineToolEntry* next = MachineTool(s, newTool)) {
        MoveRapid(s, next->ApproachX, next->ApproachY, 0);
        lastX = next->ApproachX;
        lastY = next->ApproachY;
    }
}

// Returns the Z from the position dialog, or -1 when there is no dialog or it was refused. The
// caller takes a negative value as a failed measurement, so a negative Z cannot be used as a
// result.
float MeasureToolByHand(TMachineSettings& s, int32_t tool) {
    float x = s.SensorX, y = s.SensorY, z = s.SensorStartZ;
    const int16_t mode = MachineSupports(s, MachineMeasuresTools) ? 2 : 0;
    if (!MachineRunUi.PositionDialog ||
        !MachineRunUi.PositionDialog(s, MeasureTitle(tool), x, y, z, mode))
        return -1.0f;
    if (!MachineError) MoveRapid(s, x, y, 0);
    return z;
}

void ChangeToolCommand(TMachineJob& job, TMachineSettings& s, bool askIfSame, bool park) {
    int16_t tool = s.ToolInSpindle;
    if (!AskToolNumber(tool, 1, s)) return;
    // Choosing the tool already in the spindle means measuring it again. Methods above 2 measure
    // nothing, so they end with a notice; otherwise the operator is asked first if the caller
    // wants that.
    if (tool == s.ToolInSpindle) {
        if (s.ToolLengthMethod > 2) {
            ShowInfo(GetText(1785, -39) + "\r\n" + GetText(1786, -39));
            return;
        }
        if (askIfSame && !AskYesNo(GetText(942, -39) + " J/N?")) return;
    }
    // Dust extraction and spray are off for this short job. The old values return after
    // EndMachineJob, and no path leaves the function between here and there.
    const char dust = s.DustExtraction, spray = s.CoolantSpray;
    s.DustExtraction = 'N';
    s.CoolantSpray = 'N';
    StartMachineJob(s, job);
    // Dividing by 0.06 converts the stored rapid feed for SetFeedXY: 3 becomes 50.
    SetFeedXY(s, static_cast<float>(s.RapidFeed / 0.06));
    float lastX = s.LastX, lastY = s.LastY;
    PauseMachine(s);
    if (tool != s.ToolInSpindle) ChangeToolDirect(s, s.ToolInSpindle, tool, lastX, lastY);
    if (s.ToolLengthMethod < 3 && !MachineError) {
        float measured = s.ToolLengthMethod == 1 && MachineSupports(s, MachineMeasuresTools)
                             ? MeasureToolLength(s)
                             : MeasureToolByHand(s, tool);
        // Starts at 0, so a tool with neither a measurement nor a table entry fails the length
        // test and sets the error.
        float length = 0;
        if (measured < 0 || !LengthFromMeasurement(s, tool, measured, length))
            MachineError = MachineErrorBadLength;
    }
    s.ToolInSpindle = tool;
    // The stored last position follows the machine: the park position after parking, otherwise the
    // sensor. Because it goes into the settings, a later change by hand can start from it.
    if (IsYes(s.ParkAtEnd) && park) {
        MoveRapid(s, s.ParkX, s.ParkY, 0);
        lastX = s.ParkX;
        lastY = s.ParkY;
    } else {
        lastX = s.SensorX;
        lastY = s.SensorY;
    }
    s.LastX = lastX;
    s.LastY = lastY;
    ResumeMachine(s);
    EndMachineJob(s);
    s.DustExtraction = dust;
    s.CoolantSpray = spray;
    ReportMachineError();
}

// Changes the tool by sending its number: there is no magazine path and no length measurement
// here. Number 0 is accepted too.
void ChangeToolVhf(TMachineJob& job, TMachineSettings& s, bool park) {
    int16_t tool = s.ToolInSpindle;
    if (!AskToolNumber(tool, 0, s)) return;
    const char dust = s.DustExtraction, spray = s.CoolantSpray;
    s.DustExtraction = 'N';
    s.CoolantSpray = 'N';
    StartMachineJob(s, job);
    SetFeedXY(s, static_cast<float>(s.RapidFeed / 0.06));
    PauseMachine(s);
    // The spindle speed goes to 0 before the tool number is sent.
    SetSpindleSpeed(s, 0);
    SelectMachineTool(tool, s);
    s.ToolInSpindle = tool;
    if (IsYes(s.ParkAtEnd) && park) {
        MoveRapid(s, s.ParkX, s.ParkY, 0);
        s.LastX = s.ParkX;
        s.LastY = s.ParkY;
    }
    ResumeMachine(s);
    EndMachineJob(s);
    s.DustExtraction = dust;
    s.CoolantSpray = spray;
    ReportMachineError();
}

// Just corrects the record of which tool is in the spindle; nothing is sent to the machine.
void SetToolInSpindle(TMachineSettings& s) {
    int16_t tool = s.ToolInSpindle;
    if (AskToolNumber(tool, 0, s)) s.ToolInSpindle = tool;
}

void CheckToolLengthCommand(TMachineJob& job, TMachineSettings& s, bool park) {
    if (s.ToolLengthMethod == 3) return;
    const TMachineToolEntry* reference = MachineTool(s, s.ReferenceTool);
    // The length reference must exceed the reference tool's length, which counts as 0 without an
    // entry. With a tool of 40, a reference of 120 leads on to the question, while 30 shows the
    // notice and sets the error.
    if (s.LengthReference > (reference ? reference->Length : 0.0f)) {
        const int first = job.ToolCount > 0 ? job.Tools[0].WSt : 0;
        const Str255 text = GetText(1787, -39) + "\r\n" + GetText(1788, -39) + "\r\n" +
                            GetText(1789, -39) + " " + Str255(std::to_string(s.ToolInSpindle)) +
                            "\r\n" + GetText(1790, -39) + " " + Str255(std::to_string(first)) +
                            "\r\n" + GetText(2062, -39) + " " +
                            Str255(std::to_string(s.ReferenceTool)) + " !\r\n" + GetText(1791, -39);
        // The operator has just agreed, so ChangeToolCommand is told not to ask again when the
        // same tool is chosen.
        if (AskYesNo(text)) ChangeToolCommand(job, s, false, park);
    } else {
        ShowInfo(GetText(1240, -39) + "\r\n" + GetText(1241, -39) + "\r\n" + GetText(1242, -39));
        MachineError = MachineErrorNoLength;
    }
}

} // namespace vumo
