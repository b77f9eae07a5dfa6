#include "relief/core/ReliefUndo.h"

#include "platform/FileUtils.h"
#include "platform/H3SYS_files.h"
#include "platform/HMessages.h"
#include "platform/WindowTitle.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/WorkRelief.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>
#include <cstring>

namespace vumo {

namespace {

constexpr uint16_t kNoReliefMessage = 3178;
constexpr uint16_t kNothingToUndo = 42;
constexpr uint16_t kNoReliefError = 42; // the same text: no working relief
constexpr int16_t kUndoReliefQuestion = 4409;
constexpr uint16_t kRangeFullMessages[] = {2607, 2608, 2609};
constexpr uint16_t kReliefWorkspaceCommand = 9944;

// The relief after a step is another relief: its picture and the size in the title change.
void ShowSteppedRelief() {
    RedrawFile(Str255(), 7);
    UpdateWindowTitle(kProgramVersion);
}

bool Within(float v, float limit) {
    return std::fabs(v) <= limit; // a value that cannot be compared is not within
}

} // namespace

void UndoReliefStep() {
    ReliefUndo();
    ShowSteppedRelief();
}

void RedoReliefStep() {
    ReliefRedo();
    ShowSteppedRelief();
}

void UndoWorkRelief() {
    if (!IsReliefFileValid(WorkFile(kWorkReliefBackupFile).view())) {
        ShowErrorByNumber(kNothingToUndo);
        return;
    }
    bool yes = false;
    if (!AskYesNoByNumber(kUndoReliefQuestion, yes)) return;
    // The undo copy is used up: a second undo finds none.
    RestoreWorkReliefBackup();
    ShowSteppedRelief();
}

bool CheckWorkReliefPresent() {
    if (IsReliefFileValid(WorkFile(kWorkReliefFile).view())) return true;
    ShowInfo(GetText(kNoReliefMessage, -39));
    return false;
}

bool WorkReliefValid() {
    if (IsReliefFileValid(WorkFile(kWorkReliefFile).view())) return true;
    ShowErrorByNumber(kNoReliefError);
    return false;
}

void WarnReliefRangeFull() {
    TReliefHeader h;
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    const Str255 work = WorkFile(kWorkReliefFile);
    if (!IsReliefFileValid(work.view()) || !ReadFileStart(work.view(), &h, sizeof h)) return;
    if (!IsReliefRangeNearlyFull(h)) return;
    Str255 text;
    for (uint16_t n : kRangeFullMessages) {
        if (!text.Empty()) text = text + "\r\n";
        text = text + GetText(n, -39);
    }
    ShowInfo(text);
}

bool IsReliefHeaderPlausible(const TReliefHeader& h) {
    constexpr float kPlace = 10000, kSpan = 10000;
    if (!Within(h.OriginX, kPlace) || !Within(h.OriginY, kPlace) || !Within(h.ZOffset, kSpan))
        return false;
    if (!(h.PitchX > 0) || !(h.PitchY > 0) || !(h.ZStep > 0)) return false;
    TExtentsPair e;
    GetReliefHeaderExtents(h, e, false);
    return Within(e.Max.X - e.Min.X, kSpan) && Within(e.Max.Y - e.Min.Y, kSpan) &&
           Within(e.Max.Z - e.Min.Z, kSpan);
}

bool CheckWorkReliefFile() {
    const Str255 work = WorkFile(kWorkReliefFile);
    // The header as the file holds it: the repair of a read header would hide what is wrong.
    TReliefHeader h;
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    if (FileSizeBytes(work.view()) < int32_t(sizeof h) || !ReadFileStart(work.view(), &h, sizeof h))
        return false;
    if (IsReliefHeaderPlausible(h)) return false;
    CreateEmptyFile(work.view());
    WriteLogEntry(kReliefWorkspaceCommand, "Fehler Reliefdatei!");
    return true;
}

} // namespace vumo
