// The pages of the job setup window: step and repeat, the run view and the job options.
#include "machine/SetupPages.h"

#include "platform/HMessages.h"
#include "platform/HToolBar.h"

namespace vumo {

// The items go back into c.s whatever the end code is; only the call of WriteMachineSettings waits
// for a confirmed dialog.
void EditStepAndRepeatPage(TSetupContext& c) {
    TDialogItem items[20];
    const int16_t n = BuildSetupItems(kStepRepeatPage, c.type, c.s, items);
    const TSetupDialogResult r = RunSetupDialog(GetText(kStepRepeatPage.title, -39), items, n);
    TakeSetupItems(kStepRepeatPage, c.type, c.s, items);
    // A grid of copies and repetitions of the whole job do not go together: the repetitions win.
    if (c.s.Repetitions > 0 && IsYes(c.s.StepRepeat)) {
        c.s.StepRepeat = 'N';
        ShowInfo(GetText(914, -39) + "\r\n" + GetText(915, -39));
    }
    if (DialogConfirmed(r)) WriteMachineSettings(c.s);
}

void EditRunViewPage(TSetupContext& c) {
    TDialogItem items[20];
    const int16_t n = BuildSetupItems(kRunViewPage, c.type, c.s, items);
    const TSetupDialogResult r = RunSetupDialog(GetText(kRunViewPage.title, -39), items, n);
    TakeSetupItems(kRunViewPage, c.type, c.s, items);
    bool padCancelled = false;
    // The row's place among the items depends on the machine type. A negative index means the row
    // is not there, so it must be tested before items[angles] is read.
    const int16_t angles = SetupItemOfRow(kRunViewPage, c.type, kViewAnglesRow);
    if (r.endCode != 3 && angles >= 0 && items[angles].value == 1.0f) {
        // The pad works on copies: both angles and the colour (carried in positionMode) return to
        // c.s only when the pad was not cancelled.
        TRotationPad pad;
        pad.angleA = c.s.RunViewAngle1;
        pad.angleB = c.s.RunViewAngle2;
        pad.projection = 0;
        pad.positionMode = c.s.RunViewColour;
        RunViewRotationPad(pad);
        // Result 3 also holds back the write at the end, so cancelling the pad leaves the whole
        // page unwritten even if the dialog itself was confirmed.
        padCancelled = pad.result == 3;
        if (!padCancelled) {
            c.s.RunViewAngle1 = pad.angleA;
            c.s.RunViewAngle2 = pad.angleB;
            c.s.RunViewColour = pad.positionMode;
        }
    }
    if (DialogConfirmed(r) && !padCancelled) WriteMachineSettings(c.s);
}

void EditJobOptionsPage(TSetupContext& c) {
    TDialogItem items[20];
    const int16_t n = BuildSetupItems(kJobOptionsPage, c.type, c.s, items);
    // No rows for this machine type: no dialog opens and nothing is written.
    if (n == 0) return;
    const TSetupDialogResult r = RunSetupDialog(GetText(kJobOptionsPage.title, -39), items, n);
    TakeSetupItems(kJobOptionsPage, c.type, c.s, items);
    if (DialogConfirmed(r)) WriteMachineSettings(c.s);
}

} // namespace vumo
