// The restart window: a panel at the right edge with the step buttons, the dialogs of the start
// copy, tool and pass, the pick in the drawing and the cut distance; the view shows the job with
// what lies before the start drawn as done.
#include "machine/MachineRun.h"
#include "machine/RestartPoint.h"
#include "machine/RunPanels.h"
#include "platform/D_Fenster.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HPointInput.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace vumo {

namespace {

// Buttons are numbered from 1, which leaves 0 for no button and is why the array has one entry
// more.
constexpr int kButtons = 17;
constexpr TColourCode kButtonFill = 260, kChoice = 274, kNoChoice = 7, kDone = 13;

// The state that the handlers share while the window is open. S and Job refer to the caller's
// objects, so a step changes the job at once, and leaving without OK relies on RestoreInitialStart
// to take that back.
struct TRestartWindow {
    TMachineSettings& S;
    TMachineJob& Job;
    TPopupWindow Popup;
    TButtonRect Buttons[kButtons + 1];
    // The index given to JogStepSize; Press keeps it within 0 to 15.
    uint8_t StepIndex = 9;
    // The key group, 1 to 4, that the - and + keys act on.
    int Group = 1;
    // The distance entered last, offered again as long as this window is open.
    double LastDistance = 0;
    int Closing = 0; // 2 OK, 3 cancelled
    // The number of passes of the current start tool; it has to be renewed by CountPasses when
    // StartTool changes.
    int Passes = 1;
};

Str255 IntegerText(long long v) {
    return Str255(std::to_string(v));
}

// Gives 1 without step and repeat and for counts below 1, so the result can be the upper bound of
// a clamp that begins at 1.
int Copies(const TMachineSettings& s, bool columns) {
    if (!IsYes(s.StepRepeat)) return 1;
    return std::max<int>(1, columns ? s.Columns : s.Rows);
}

// One pass goes to the full depth, and each step depth below the deepest Z adds another: depths of
// 2, 4, 6 and 6 against 5 give 3 passes. A tool without an entry in Tools or Sections counts as
// one pass.
int CountPasses(const TMachineJob& job) {
    const int tool = std::clamp<int>(job.StartTool, 1, std::max<int>(1, job.ToolCount));
    if (static_cast<size_t>(tool) > job.Tools.size() ||
        static_cast<size_t>(tool) > job.Sections.size())
        return 1;
    const TToolRecord& t = job.Tools[static_cast<size_t>(tool - 1)];
    const float deepest = job.Sections[static_cast<size_t>(tool - 1)].DeepestZ;
    int n = 1;
    for (int i = 0; i < 4; ++i)
        if (t.StepDepths[i] < deepest) ++n;
    return n;
}

// The records between two starts in a colour, and the start marker at the new start.
void DrawStartSegment(const TMachineJob& job, int32_t from, int32_t to, TColourCode colour) {
    TRecordCursor c;
    if (!c.Open(job.PathFile)) return;
    TVectorRecord r, previous{};
    bool have = false;
    SetPenColour(colour);
    // Reading begins one record before the lower start, to know where the first line begins. From
    // 20 to 23 the records 19 to 23 are read and the cuts among 21, 22 and 23 are drawn; from 23
    // back to 20 they are the same ones.
    for (int32_t i = std::max<int32_t>(0, std::min(from, to) - 1); i <= std::max(from, to); ++i) {
        if (!c.Read(i, r)) break;
        if ((r.Op == OpLine || r.Op == OpLine3D) && have && i > std::min(from, to)) {
            MoveToWorld(previous.X, previous.Y);
            LineToWorld(r.X, r.Y);
        }
        // A move is not drawn but must update previous, or the next cut would be drawn from the
        // end of the last path.
        if (r.Op == OpLine || r.Op == OpLine3D || r.Op == OpMove) previous = r, have = true;
    }
    // The marker belongs to the new start, which on a step back is not the record where the loop
    // ended.
    if (c.Read(std::max<int32_t>(0, to), r)) {
        SetPenColour(12);
        DrawMarker(4, r.X, r.Y);
    }
}

// Builds the labels from the job and w.Passes on each call, so it has to run after a handler has
// changed them.
void DrawButtons(TRestartWindow& w) {
    const TMachineJob& job = w.Job;
    // The buttons of the current key group look pressed; a value without a choice is grey.
    const auto text = [&](int n, const Str255& label, bool choice) {
        const int group = n <= 3 ? 1 : n <= 5 ? 2 : n <= 7 ? 3 : n <= 9 ? 4 : 0;
        DrawTextButton(label, w.Buttons[n], kButtonFill, choice ? kChoice : kNoChoice,
                       group == w.Group);
    };
    text(1, Str255("\x04"), true);
    char step[32];
    std::snprintf(step, sizeof step, "%g mm", static_cast<double>(JogStepSize(w.StepIndex)));
    text(2, Str255(step), true);
    text(3, Str255("\x06"), true);
    text(4, Str255("- mm"), true);
    text(5, Str255("+ mm"), true);
    text(6, Str255("- Pos"), true);
    text(7, Str255("+ Pos"), true);
    text(8, Str255("- Kont"), true);
    text(9, Str255("+ Kont"), true);
    text(10, Str255("Esc"), true);
    text(11, Str255("OK"), true);
    const int cols = Copies(w.S, true), rows = Copies(w.S, false);
    text(12,
         GetText(842, -12) + " " + IntegerText(job.StartColumn) + "/" + IntegerText(cols) + " x " +
             IntegerText(job.StartRow) + "/" + IntegerText(rows),
         cols * rows > 1);
    text(13,
         GetText(843, -12) + " " + IntegerText(job.StartTool) + "/" + IntegerText(job.ToolCount),
         job.ToolCount > 1);
    text(14, GetText(844, -12) + " " + IntegerText(job.StartPass) + "/" + IntegerText(w.Passes),
         w.Passes > 1);
    // Clamped to 1 or more before it becomes an index; a tool without a section shows 0 paths and
    // stays grey.
    const int tool = std::clamp<int>(job.StartTool, 1, std::max<int>(1, job.ToolCount));
    const int32_t paths = static_cast<size_t>(tool) <= job.Sections.size()
                              ? job.Sections[static_cast<size_t>(tool - 1)].PathCount
                              : 0;
    text(15, GetText(845, -12) + " " + IntegerText(job.StartPath) + "/" + IntegerText(paths),
         paths > 1);
    text(16, GetText(846, -20), true);
    text(17, Str255("Ab Startweg"), true);
}

// Places the rows from the top down, 32 apart for buttons 26 high. The popup's corners must be set
// before.
void Layout(TRestartWindow& w) {
    const int16_t x = w.Popup.x1 + 4, width = w.Popup.x2 - w.Popup.x1 - 8;
    int16_t y = w.Popup.y1 + 24;
    const auto row = [&](std::initializer_list<int> numbers) {
        const int16_t n = static_cast<int16_t>(numbers.size());
        // The gaps of 4 come off first and the rest is shared: of the 168 inside this window,
        // three buttons get (168 - 8) / 3 = 53 each and two get 82. What the division drops stays
        // free at the right.
        const int16_t each = static_cast<int16_t>((width - 4 * (n - 1)) / n);
        int16_t left = x;
        for (int b : numbers) {
            w.Buttons[b] = TButtonRect{1, left, y, static_cast<int16_t>(left + each - 1),
                                       static_cast<int16_t>(y + 26)};
            left = static_cast<int16_t>(left + each + 4);
        }
        y = static_cast<int16_t>(y + 32);
    };
    row({1, 2, 3});
    row({4, 5});
    row({6, 7});
    row({8, 9});
    row({12});
    row({13});
    row({14});
    row({15});
    row({16});
    row({17});
    // The order of these calls sets the place, not the number: Esc and OK are 10 and 11 but stand
    // in the bottom row.
    row({10, 11});
}

void Redraw(TRestartWindow& w) {
    DrawPopupFrame(w.Popup, GetText(854, -20));
    DrawButtons(w);
}

// Repaints just the stretch between the old and the new start: going forward marks it as done,
// going back gives it the layer colour again. A step that fails draws nothing.
void MoveStart(TRestartWindow& w, TStartStep kind) {
    const int32_t before = w.Job.StartRecord;
    if (!StepStartRecord(w.Job, kind, JogStepSize(w.StepIndex))) return;
    const bool forward = w.Job.StartRecord > before;
    DrawStartSegment(w.Job, before, w.Job.StartRecord, forward ? kDone : CurrentLayerColour());
}

// Chooses the copy of a step and repeat by column and row, both counted from 1. The start record
// stays the same, so nothing in the drawing changes.
void AskCopy(TRestartWindow& w) {
    const int cols = Copies(w.S, true), rows = Copies(w.S, false);
    if (cols * rows <= 1) return;
    enum Item : int { kStartColumn, kStartRow, kItemCount };
    TDialogItem items[20];
    SetDialogItem(items[kStartColumn], GetText(848, -39), 'I', w.Job.StartColumn, 1, cols, 4, 0);
    SetDialogItem(items[kStartRow], GetText(849, -39), 'I', w.Job.StartRow, 1, rows, 4, 0);
    ShowParamDialog(GetText(847, -30) + " (" + IntegerText(cols) + " x " + IntegerText(rows) + ")",
                    items, kItemCount);
    if (DialogEndCode(items) == EndCancel) return;
    // Rounded first and clamped after, so that rounding cannot leave the range.
    w.Job.StartColumn =
        static_cast<int16_t>(std::clamp<double>(RoundHalfEven(items[kStartColumn].value), 1, cols));
    w.Job.StartRow =
        static_cast<int16_t>(std::clamp<double>(RoundHalfEven(items[kStartRow].value), 1, rows));
}

// One dialog serves the tool and the pass button, and it opens if at least one of the two has a
// choice. Cancel leaves the job as it was.
void AskToolAndPass(TRestartWindow& w) {
    TMachineJob& job = w.Job;
    if (job.ToolCount <= 1 && w.Passes <= 1) return;
    enum Item : int { kStartTool, kStartPass, kItemCount };
    TDialogItem items[20];
    SetDialogItem(items[kStartTool], GetText(852, -39), 'I', job.StartTool, 1, job.ToolCount, 4, 0);
    SetDialogItem(items[kStartPass], GetText(853, -39), 'I', job.StartPass, 1, w.Passes, 4, 0);
    ShowParamDialog(GetText(850, -20) + " (" + IntegerText(job.ToolCount) + ") " +
                        GetText(851, -20) + " (" + IntegerText(w.Passes) + ")",
                    items, kItemCount);
    if (DialogEndCode(items) == EndCancel) return;
    // std::clamp needs its bounds in order, so the upper one is kept at 1 or more even for a job
    // without tools.
    const int16_t tool = static_cast<int16_t>(std::clamp<double>(
        RoundHalfEven(items[kStartTool].value), 1, std::max<int>(1, job.ToolCount)));
    const int16_t pass = static_cast<int16_t>(
        std::clamp<double>(RoundHalfEven(items[kStartPass].value), 1, w.Passes));
    if (tool != job.StartTool || pass == job.StartPass) {
        const int32_t before = job.StartRecord;
        job.StartTool = tool;
        job.StartRecord = SectionPathStart(job, tool);
        job.StartPath = 1;
        DrawStartSegment(job, before, job.StartRecord,
                         job.StartRecord > before ? kDone : CurrentLayerColour());
    }
    job.StartPass = pass;
    // The step depths belong to the tool, so the passes are counted after StartTool is settled.
    w.Passes = CountPasses(job);
}

// Searches the section of the current start tool, so a cut of another tool can be picked only
// after that tool has been chosen.
void PickStart(TRestartWindow& w, int16_t prompt, bool exact) {
    TH2RRecord point{};
    InputPoint(GetText(prompt, -39), point);
    // With any other Op the input gave no point to use, and the start stays.
    if (point.Op != 10) return;
    const int32_t before = w.Job.StartRecord;
    PickStartNear(w.Job, point.X, point.Y, exact);
    DrawStartSegment(w.Job, before, w.Job.StartRecord,
                     w.Job.StartRecord > before ? kDone : CurrentLayerColour());
}

// The second number in the title is the Weg value of the start tool and is for information; the
// search adds up the cuts from the beginning of the job and may end in another tool's section.
void AskDistance(TRestartWindow& w) {
    const int tool = std::clamp<int>(w.Job.StartTool, 1, std::max<int>(1, w.Job.ToolCount));
    const float total = static_cast<size_t>(tool) <= w.Job.Tools.size()
                            ? w.Job.Tools[static_cast<size_t>(tool - 1)].Weg
                            : 0;
    char title[80];
    std::snprintf(title, sizeof title, "Startweg [%.0f / %.0f]", w.LastDistance,
                  static_cast<double>(total));
    enum Item : int { kLastDistance, kItemCount };
    TDialogItem items[20];
    // The escape is the single byte for the a umlaut. It ends before the s because s is no hex
    // digit; before a letter from a to f the literal would have to be split.
    SetDialogItem(items[kLastDistance], Str255("Fr\xE4sen ab Weg [mm]:"), 'S',
                  static_cast<float>(w.LastDistance), 0, 100000000.0f, 10, 1);
    ShowParamDialog(Str255(title), items, kItemCount);
    if (DialogEndCode(items) == EndCancel) return;
    const int32_t before = w.Job.StartRecord;
    w.LastDistance = items[kLastDistance].value;
    StartAtDistance(w.Job, w.LastDistance);
    // The start tool may have changed with the distance, and its passes with it.
    w.Passes = CountPasses(w.Job);
    DrawStartSegment(w.Job, before, w.Job.StartRecord,
                     w.Job.StartRecord > before ? kDone : CurrentLayerColour());
}

// Carries out one button; clicks and keys arrive here with the same numbers. Setting Closing ends
// the loop in RunRestartWindow.
void Press(TRestartWindow& w, int button) {
    switch (button) {
    case 1:
        if (w.StepIndex > 0) --w.StepIndex;
        break;
    case 3:
        if (w.StepIndex < 15) ++w.StepIndex;
        break;
    case 4:
        MoveStart(w, TStartStep::BackMm);
        break;
    case 5:
        MoveStart(w, TStartStep::ForwardMm);
        break;
    case 6:
        MoveStart(w, TStartStep::BackRecord);
        break;
    case 7:
        MoveStart(w, TStartStep::ForwardRecord);
        break;
    case 8:
        MoveStart(w, TStartStep::BackPath);
        break;
    case 9:
        MoveStart(w, TStartStep::ForwardPath);
        break;
    // Leaving has to be confirmed; without a yes the window stays open and keeps the choice made
    // so far.
    case 10: {
        bool yes = false;
        AskYesNoByNumber(29, yes);
        if (yes) w.Closing = 3;
        break;
    }
    case 11:
        w.Closing = 2;
        break;
    case 12:
        AskCopy(w);
        break;
    case 13:
    case 14:
        AskToolAndPass(w);
        break;
    // Picks a path by its nearest cut and starts at its beginning. With a single path there is
    // nothing to choose, which matches the grey label.
    case 15: {
        const int tool = std::clamp<int>(w.Job.StartTool, 1, std::max<int>(1, w.Job.ToolCount));
        if (static_cast<size_t>(tool) <= w.Job.Sections.size() &&
            w.Job.Sections[static_cast<size_t>(tool - 1)].PathCount > 1)
            PickStart(w, 45, false);
        break;
    }
    // Here the start becomes the picked cut's own record, which may lie in the middle of a path.
    case 16:
        PickStart(w, 32, true);
        break;
    case 17:
        AskDistance(w);
        break;
    default:
        break;
    }
}

// The button of a key in the current group; 0 for none.
int ButtonOfKey(TRestartWindow& w, uint8_t key) {
    // A result of -1 means that the key changed the group: the window loop then presses nothing
    // but draws the buttons again, while 0 skips both.
    switch (key) {
    case 'S':
    case 's':
        w.Group = 1;
        return -1;
    case 'M':
    case 'm':
        w.Group = 2;
        return -1;
    case 'P':
    case 'p':
        w.Group = 3;
        return -1;
    case 'B':
    case 'b':
        w.Group = 4;
        return -1;
    case 9:
        // Tab goes through the groups in a circle: 1 becomes 2, and 4 becomes 4 % 4 + 1 = 1.
        w.Group = w.Group % 4 + 1;
        return -1;
    case '-':
        // The keys - and + stand for the left and right button of the current group: with group 2
        // they are 4 and 5, the millimetre steps.
        return w.Group == 1 ? 1 : w.Group == 2 ? 4 : w.Group == 3 ? 6 : 8;
    case '+':
        return w.Group == 1 ? 3 : w.Group == 2 ? 5 : w.Group == 3 ? 7 : 9;
    case 'E':
    case 'e':
    case 13:
        return 11;
    case 27:
        return 10;
    case 'F':
    case 'f':
        return 12;
    case 'W':
    case 'w':
        // Button 14 opens the same dialog, so the pass needs no key of its own.
        return 13;
    case 'K':
    case 'k':
        return 15;
    case 'V':
    case 'v':
        return 16;
    case 'X':
    case 'x':
        return 17;
    default:
        return 0;
    }
}

} // namespace

// Sets up the panel, then turns clicks and keys into button numbers until a handler sets Closing.
// OK keeps the start fields as the handlers left them, apart from the path number.
bool RunRestartWindow(TMachineSettings& s, TMachineJob& job) {
    // The initialisers follow the order of the members; those after Buttons take their defaults
    // from the struct.
    TRestartWindow w{s, job, {}, {}};
    w.Popup.x1 = static_cast<int16_t>(Win.ScreenMaxX - 176);
    w.Popup.x2 = static_cast<int16_t>(Win.ScreenMaxX);
    w.Popup.y1 = 68;
    w.Popup.y2 = 592;
    // For the height of 592 - 68 = 524 this gives 524 / 16 + 1 = 33 lines.
    w.Popup.lineCount = static_cast<int16_t>((w.Popup.y2 - w.Popup.y1) / 16 + 1);
    OpenPopup(w.Popup);
    Layout(w);
    ZoomToExtents(job.PathFile, 2);
    // Colours the records up to the initial start once; after that the handlers repaint the
    // stretch they move over.
    DrawStartSegment(job, 0, job.InitialStartRecord, kDone);
    // A choice left from an earlier visit is dropped here, so the job's start agrees with the one
    // just drawn.
    RestoreInitialStart(job);
    w.Passes = CountPasses(job);
    Redraw(w);
    // The click that led here may still be held down and would otherwise count as a click in the
    // panel.
    WaitMouseRelease();
    while (w.Closing == 0) {
        TrackMouse();
        int button = 0;
        const uint8_t mouse = GetMouseButtons();
        // A key goes before the mouse when both are there in the same round; extended keys are
        // passed over.
        if (Track.ExtendedKey == 0 && Track.KeyCode != 255) {
            button = ButtonOfKey(w, Track.KeyCode);
        } else if (mouse == 4) {
            button = 10; // a right click, as Esc
        } else if (mouse == 2) {
            for (int b = 1; b <= kButtons; ++b)
                if (MouseInButton(w.Buttons[b])) button = b;
        }
        // Waiting before Press makes one click act once and lets a pick in the drawing begin with
        // the button up.
        if (mouse != 0) WaitMouseRelease();
        if (button == 0) continue;
        if (button > 0) Press(w, button);
        DrawButtons(w);
    }
    ClosePopup(w.Popup);
    if (w.Closing == 2) {
        // The picks and dialogs set the path number in their own ways, so it is counted again from
        // the final start record.
        job.StartPath = CountStartPath(job);
        return true;
    }
    RestoreInitialStart(job);
    return false;
}

} // namespace vumo
