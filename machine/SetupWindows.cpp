// The machine, tool and job setup windows of the machine output menu: tabbed panels whose tabs
// run the setup pages on the menu's working settings; the tool length probing setup and the
// editor of the job's tool list.
#include "machine/SetupWindows.h"

#include "machine/ClampingDevices.h"
#include "machine/MachineDriver.h"
#include "machine/MachineJob.h"
#include "machine/SetupPages.h"
#include "machine/TabbedPanel.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/SharedDialogs.h"

#include <cstring>
#include <vector>

namespace vumo {

namespace {

using TPageRun = void (*)(TSetupContext&);

// A null page is allowed: selecting such a tab runs nothing and the window goes back to waiting
// for a click.
struct TTab {
    int16_t caption; // 0: no tab
    TPageRun page;
};

// The first tab's page runs at once, before any click, because the selection starts at 0.
// RunTabbedPanel then writes the next tab into panel.selected, and -1 ends the loop. Entries left
// out of a table are zero, so a window with three tabs just lists three.
void RunSetupWindow(TSetupContext& c, int16_t title, const TTab (&tabs)[6]) {
    TTabbedPanel panel;
    panel.title = ShortString<40>(GetText(title, -40).view());
    // Captions keep the index of their table entry, so that panel.selected can index the table
    // directly.
    for (int k = 0; k < 6; ++k)
        if (tabs[k].caption != 0)
            panel.captions[k] = ShortString<10>(GetText(tabs[k].caption, -10).view());
    panel.selected = 0;
    OpenTabbedPanel(panel);
    do {
        const TTab& tab = tabs[panel.selected];
        if (tab.page) tab.page(c);
        RunTabbedPanel(panel);
    } while (panel.selected >= 0);
    CloseTabbedPanel();
}

void ClampingDevicesTab(TSetupContext& c) {
    // The dialog's teach runs may change the job's tool length state: it works on a copy.
    TMachineJob job = c.job;
    // Just the job is copied; the settings are the menu's own working record, handed on as c.s.
    RunClampingDeviceDialog(c.s, job);
    CloseMachineStatusPanel(c.s);
}

// The tab stays visible for the undefined and ISO types, but selecting it does nothing.
void SerialPortTab(TSetupContext& c) {
    const uint8_t t = c.type;
    if (t == MachineUndefined || t == MachineIso) return;
    EditSerialPortPage(c);
}

void ToolMeasureTab(TSetupContext& c) {
    EditToolMeasurePage(c);
    CloseMachineStatusPanel(c.s);
}

// Decides whether the tool lengths and tool changer tabs open a page; for the other types a click
// on them has no effect.
bool HasToolTable(uint8_t type) {
    return type != MachineUndefined && type != MachineIso;
}

void ToolLengthsTab(TSetupContext& c) {
    if (HasToolTable(c.type)) EditToolLengthsPage(c);
}

void ToolChangerTab(TSetupContext& c) {
    if (!HasToolTable(c.type)) return;
    EditToolChangerPage(c);
    CloseMachineStatusPanel(c.s);
}

void NoToolLengthTab(TSetupContext&) {
    ShowNoToolLengthNotice();
}

} // namespace

bool RefuseToolSetup(uint8_t type) {
    if (type != MachineVhf && type != MachineGravograph && type != MachineRoland3D &&
        type != MachineRoland2D)
        return false;
    ShowError(GetText(2443, -39) + "\r\n" + GetText(1605, -39));
    return true;
}

void ShowNoToolLengthNotice() {
    ShowInfo(GetText(1995, -39) + "\r\n" + GetText(1996, -39) + "\r\n" + GetText(1997, -39));
}

void RunMachineSetupWindow(TSetupContext& c) {
    // The order of the entries is the order of the tabs on screen.
    static const TTab kTabs[6] = {{959, EditMachinePage}, {960, EditAxesPage},
                                  {961, EditParkPage},    {962, EditAxisAssignmentPage},
                                  {963, SerialPortTab},   {692, RunParameterFileMenu}};
    RunSetupWindow(c, 1256, kTabs);
}

void RunToolSetupWindow(TSetupContext& c) {
    if (RefuseToolSetup(c.type)) return;
    if (c.s.ToolLengthCheck == 0) {
        // Without tool length handling the window only says so.
        static const TTab kNotice[6] = {{964, NoToolLengthTab}, {965, nullptr}, {966, nullptr}};
        // Here the panel is a backdrop: RunTabbedPanel is not called, so no tab can be chosen and
        // the panel closes once the notice returns.
        TTabbedPanel panel;
        panel.title = ShortString<40>(GetText(1257, -40).view());
        for (int k = 0; k < 3; ++k)
            panel.captions[k] = ShortString<10>(GetText(kNotice[k].caption, -10).view());
        OpenTabbedPanel(panel);
        ShowNoToolLengthNotice();
        CloseTabbedPanel();
        return;
    }
    static const TTab kTabs[6] = {
        {964, ToolMeasureTab}, {965, ToolLengthsTab}, {966, ToolChangerTab}};
    RunSetupWindow(c, 1257, kTabs);
}

void RunJobSetupWindow(TSetupContext& c) {
    static const TTab kTabs[6] = {{968, ClampingDevicesTab},
                                  {969, EditStepAndRepeatPage},
                                  {970, EditRunViewPage},
                                  {971, EditJobOptionsPage}};
    static const TTab kLangTabs[6] = {{968, ClampingDevicesTab},
                                      {969, EditStepAndRepeatPage},
                                      {970, EditRunViewPage},
                                      {971, EditJobOptionsPage},
                                      {2147, RunPointInput}};
    // The LANG MCG gets a fifth tab for digitising points. The table is picked when the window
    // opens and stays in use until it closes.
    RunSetupWindow(c, 1258, c.type == MachineLangMcg ? kLangTabs : kTabs);
}

void StartToolLengthSetup(TSetupContext& c) {
    // The same two tests in the same order as in RunToolSetupWindow, so both commands turn down a
    // type or a switched-off length check with the same messages.
    if (RefuseToolSetup(c.type)) return;
    if (c.s.ToolLengthCheck == 0) {
        ShowNoToolLengthNotice();
        return;
    }
    RunToolLengthProbingSetup(c.s);
}

// ---- The job's tool list ------------------------------------------------------------------------

void RaiseSectionDepths(TMachineJob& job) {
    // The status test in the loop condition leaves a job that is not ready untouched. Sections and
    // tools share the index i. A section reaching 3.5 raises a cutting depth of 2.0 to 3.5, while
    // one reaching 1.0 leaves it at 2.0.
    for (int i = 0; i < job.ToolCount && job.Status == JobReady; ++i)
        if (job.Sections[i].DeepestZ > job.Tools[i].FEt)
            job.Tools[i].FEt = job.Sections[i].DeepestZ;
}

bool ToolsDiffer(const TToolRecord& a, const TToolRecord& b) {
    if (!(a.Name == b.Name) || a.WSt != b.WSt) return true;
    // Both arrays must list the fields in the same order. The comparison is by bytes, so there is
    // no tolerance and 0.0 differs from -0.0.
    const float x[10] = {a.FEt, a.Off, a.FrS, a.FWi, a.FrK, a.SnR, a.VXY, a.EVZ, a.Spd, a.StZ};
    const float y[10] = {b.FEt, b.Off, b.FrS, b.FWi, b.FrK, b.SnR, b.VXY, b.EVZ, b.Spd, b.StZ};
    return std::memcmp(x, y, sizeof x) != 0;
}

void EditJobToolList(TSetupContext&, TMachineJob& job) {
    if (job.Status == JobNotRunnable) {
        ShowErrorByNumber(840);
        return;
    }
    if (job.Status != JobReady || job.ToolCount <= 0) {
        ShowErrorByNumber(42);
        return;
    }
    // The copy must be taken before the editor runs, because the editor gets a pointer to the
    // job's own tools.
    const std::vector<TToolRecord> before = job.Tools;
    int16_t index = 0;
    SharedDialogs.EditToolArray(GetText(1509, -39), job.Tools.data(), index,
                                static_cast<int16_t>(job.ToolCount - 1), 0);
    // Comes before the comparison, so a depth typed too small is lifted again first. With a
    // section down to 3.5 and a tool at 3.5, typing 2.0 ends at 3.5 and does not count as a
    // change.
    RaiseSectionDepths(job);
    bool changed = false;
    for (int i = 0; i < job.ToolCount && !changed; ++i)
        changed = ToolsDiffer(job.Tools[i], before[i]);
    if (changed) {
        SignalAttention();
        SharedDialogs.ShowHelpByNumber(7801);
    }
}

} // namespace vumo
