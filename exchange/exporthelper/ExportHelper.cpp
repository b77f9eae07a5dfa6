/*
 * Offers a menu of actions on the output path file and runs the chosen ones until the menu is
 * left. ShowExportHelper draws the data, builds the menu anew for each pass and hands the choice
 * to RunExportHelperEntry. Both share one visit, which remembers whether the drawing is still on
 * screen and whether the corners were already rounded. Actions that change the paths work on the
 * output file itself, so later entries see the result of earlier ones.
 */
#include "exchange/exporthelper/ExportHelper.h"

#include "exchange/exporthelper/ObjectInspector.h"
#include "exchange/exporthelper/OutputPosition.h"
#include "exchange/printing/Printing.h"
#include "exchange/reports/ToolDataListing.h"
#include "kernel/paths/PathOptimise.h"
#include "kernel/paths/PathRebuild.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HToolBar.h"
#include "platform/SharedDialogs.h"
#include "state/LayerState.h"
#include "state/OutputCleanupSettings.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>

namespace vumo {

namespace {

Str255 OutputFile() {
    return WorkFile(kVekAR1);
}

void ShowExportData(TExportHelperVisit& v) {
    // Callers may ask for the drawing at any time; it is redrawn only after an entry has cleared
    // the flag.
    if (v.drawn) return;
    RedrawFileInRect(Str255(), View.WorkArea, 127);
    DrawVectorFile(v.file, 13, CurrentLayerColour(), 65);
    v.drawn = true;
}

// One value of group 23 in a one-item dialog; false when cancelled.
bool AskCleanupValue(int16_t title, int16_t label, float& value) {
    enum Item : int { kValue, kItemCount };
    TDialogItem items[20];
    // The stored value is brought into the permitted range before it is shown, so a stored 0
    // appears as 0.001.
    SetDialogItem(items[kValue], GetText(label, -29), 'S', std::clamp(value, 0.001f, 10.0f), 0.001f,
                  10.0f, 8, 3);
    ShowParamDialog(GetText(title, -39), items, kItemCount);
    // On cancel the caller's value stays as it was, and neither caller then changes files or
    // settings.
    if (DialogEndCode(items) == EndCancel) return false;
    value = items[kValue].value;
    return true;
}

void SmoothExportPaths() {
    auto g = ReadGroup<TOutputCleanupSettings>();
    // A reference to a field of a packed group could be misaligned, so the dialog works on a copy
    // that is written back afterwards.
    float tolerance = g.MergeTolerance; // the group is packed
    if (!AskCleanupValue(3103, 3104, tolerance)) return;
    g.MergeTolerance = tolerance;
    MergeShortSegments(OutputFile().view(), tolerance);
    WriteGroup(g);
}

void RoundExportCorners(TExportHelperVisit& v) {
    // Rounding is allowed once per visit, as a second pass would work on corners that are already
    // rounded. A new visit starts with the flag cleared.
    if (v.cornersRounded) {
        ShowInfo(GetText(3102, -39));
        return;
    }
    auto g = ReadGroup<TOutputCleanupSettings>();
    float radius = g.CornerRadius; // the group is packed
    if (!AskCleanupValue(2617, 643, radius)) return;
    g.CornerRadius = radius;
    // The radius is kept for the next time even if the rounding below fails.
    WriteGroup(g);
    const Str255 rounded = WorkFile(kVekAR2);
    CreateEmptyFile(rounded.view());
    RoundPathCorners(OutputFile().view(), rounded.view(), 0, g.CornerRadius);
    // The result was built in a separate work file, so after an error the output is still
    // unchanged.
    if (PendingErrorCode != 0) return;
    // The flag is set only when the output was really replaced; after a failure the entry can be
    // tried again.
    if (ReplaceFileDurably(rounded.view(), OutputFile().view())) v.cornersRounded = true;
}

// The volume view builds its relief through the output's work file, so the output waits under
// its backup name meanwhile.
void ShowOutputVolumeView() {
    const Str255 output = OutputFile(), kept = WorkFile(kVekAR1Backup);
    RenameFileIfExists(output.view(), kept.view());
    // The view gets the backup name, because the output's own name is vacant until the second
    // rename.
    SharedDialogs.ShowVolumeViewMenu(kept);
    RenameFileIfExists(kept.view(), output.view());
}

// Runs an entry under its own command number, which tells the feature which help and behaviour
// apply.
template <class F> void AsCommand(uint16_t command, F run) {
    // The previous number has to come back, since entry 14 opens the help topic of the current
    // command.
    const uint16_t saved = Program.CurrentCommand;
    Program.CurrentCommand = command;
    run();
    Program.CurrentCommand = saved;
}

} // namespace

void RunExportHelperEntry(TExportHelperVisit& v, int entry) {
    // These entries need the drawing on screen, so it is restored first if an earlier one cleared
    // the flag.
    if ((entry >= 4 && entry <= 9) || entry == 12 || entry == 13) ShowExportData(v);
    switch (entry) {
    case 1:
        SharedDialogs.EditToolBlocksOfFile(v.file);
        break;
    case 2:
        ListToolData(v.file.view());
        break;
    case 3:
        SharedDialogs.SortToolBlocksOfFile(v.file.view());
        break;
    case 4:
        ShowOutputPosition(OutputFile().view());
        break;
    case 5:
        KeepOneToolBlock(OutputFile().view());
        break;
    case 6:
        SmoothExportPaths();
        break;
    case 7:
        RoundExportCorners(v);
        break;
    case 8:
        AsCommand(3232, [] { PrintPathFile(OutputFile().view()); });
        break;
    case 9:
        AsCommand(5, [] { ShowObjectInspector(OutputFile().view()); });
        FrameServices.ClearSidePanel();
        break;
    case 10:
        AsCommand(1201, [] { SharedDialogs.Show3DPathView(8); });
        break;
    case 11:
        AsCommand(1202, [] { SharedDialogs.Show3DPathView(9); });
        break;
    case 12:
        if (!FileHasToolRecords(OutputFile().view()))
            ShowInfo(GetText(508, -39));
        else
            AsCommand(1203, ShowOutputVolumeView);
        break;
    case 13:
        SharedDialogs.ExportViewPictureMenu();
        break;
    case 14:
        SharedDialogs.ShowHelpTopic(static_cast<int16_t>(Program.CurrentCommand));
        break;
    default:
        break;
    }
    // After these entries the screen may no longer show the current paths. Example: entry 7 rounds
    // the corners and clears the flag, so entry 8 draws the file again before printing.
    if (entry >= 6 && entry <= 13) v.drawn = false;
}

void ShowExportHelper(std::string_view file) {
    TExportHelperVisit v;
    v.file = Str255(file);
    ShowExportData(v);
    HideMouseCursor();
    Cursor.CursorKind = 4;
    ShortString<39> help[11];
    // Only the first three lines get a text, from messages 2192 to 2194; the others stay as
    // constructed.
    for (int i = 0; i < 3; ++i)
        help[i] = ShortString<39>(GetText(static_cast<int16_t>(2192 + i), -39).view());
    struct Entry {
        int16_t message;
        const char* key;
    };
    // The position fixes the entry number: index 0 is entry 1 in RunExportHelperEntry. Inserting a
    // row therefore means adjusting the switch, the two entry ranges around it, the count of 14
    // and the index in menu.states.
    static constexpr Entry kEntries[14] = {
        {1710, "Werkzeug"},     {3341, "Parameter"},   {2622, "Werkzeug"},
        {854, "AbPosition"},    {5950, "WERKZEUGOBJ"}, {3103, "BAHNGLAE"},
        {2617, "BAHNGLAE"},     {756, "Printer16"},    {1713, "ObjektInspektor"},
        {1671, "ProjNormZoom"}, {1672, "ProjNZoom"},   {1055, "ProjVolumen"},
        {3342, "EXPGRAFI"},     {1251, "HilfeText"}};
    // The menu first opens at the right edge, level with the mouse.
    int16_t x = Win.ScreenMaxX, y = Cursor.MouseY;
    for (;;) {
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = x, menu.y = y;
        menu.title = ShortString<49>(GetText(1709, -40).view());
        menu.picture = Str255("Exporthilfe");
        menu.pictureWidth = 50, menu.pictureHeight = 40;
        menu.extraLines = &help;
        for (int i = 0; i < 14; ++i) {
            menu.texts[i] = ShortString<49>(GetText(kEntries[i].message, -40).view());
            menu.keys[i] = ShortString<20>(kEntries[i].key);
        }
        menu.states[13] = 33;
        menu.result = 1;
        ShowIconMenu(menu);
        // The menu is rebuilt on each pass, so its last position is carried over and it reappears
        // where the user left it.
        x = menu.x, y = menu.y;
        // A result outside 1 to 14 is no entry and ends the visit.
        if (menu.result < 1 || menu.result > 14) break;
        RunExportHelperEntry(v, menu.result);
    }
    RefreshGraphicsToolbar();
}

} // namespace vumo
