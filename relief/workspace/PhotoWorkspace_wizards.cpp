// The two guided wizards of the photo workspace (1753, 1754) and the choice of the engraving method
// of the photo wizard's fourth step.
#include "relief/workspace/PhotoWorkspace.h"

#include "kernel/paths/LayerFamily.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/MenuData.h"
#include "platform/PictureServices.h"
#include "platform/SharedDialogs.h"
#include "relief/core/ReliefLimitMenus.h"
#include "relief/workspace/ReliefFilterMenus.h"
#include "relief/workspace/ReliefPictureCommands.h"
#include "relief/workspace/ReliefWorkspaceHooks.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ViewRedraw.h"

#include <string>

namespace vumo {

namespace {

constexpr char kWizardArchive[] = "TLVBiPrg.DAT";
constexpr char kWizardArchivePicture[] = "Zembrolit0.gif";
// Bit value 4 of byte 116 in parameter group 0 records that one of the two wizards has been
// opened; both share the same bit.
constexpr size_t kWizardSeenByte = 116;
constexpr uint8_t kWizardSeenBit = 4;

bool PathLayersHoldRecords() {
    return AnyLayerFileInUse(1);
}

// Runs before each showing of the wizard menu. A file of 50 bytes or more is reused, so unpacking
// normally happens on the first round; a missing or shorter file is unpacked again.
void ExtractWizardPicture() {
    const Str255 picture = WorkFile(kArchivePictureShown);
    // A picture that came out broken is tried again before each showing.
    if (FileExistsChecked(picture.view()) && FileSizeBytes(picture.view()) >= 50) return;
    ExtractArchivePicture(Str255(kWizardArchive), Str255(kWizardArchivePicture), picture);
}

Str255 PhotoMenuText(int16_t command) {
    return Str255(FindMenuText(command).view());
}

// The number n counts from 1, as the menu's result does, while the arrays count from 0. With n = 4
// and "Zembrolit" the text goes to texts[3] and keys[3] becomes "1Zembrolit".
void EntryText(TIconMenu& menu, int n, const Str255& text, const char* key) {
    menu.texts[n - 1] = text.view();
    menu.keys[n - 1] = "1";
    menu.keys[n - 1].Append(key);
}

// ModuleStep, kept in the shared workspace state, drives the loop: at step n (0 to 4) entry n + 1
// is the one that works. The result is the last method kind that made paths (1 to 3), or 0 when no
// method succeeded during this call.
int RunWizard(uint16_t command) {
    const bool photo = command == 1753;
    TPhotoWorkspaceState& W = PhotoWorkspace;
    HideMouseCursor();
    SetArrowOrWaitCursor();
    Program.CurrentCommand = command;
    std::vector<uint8_t> g0 = ReadParamGroupBytes(0);
    const uint8_t seen = GetGroupField<uint8_t>(g0, kWizardSeenByte);
    // The whole group is read, one bit changed and the whole group written back, so its other
    // settings survive. Once the bit is set, nothing more is written.
    if (!(seen & kWizardSeenBit)) {
        PutGroupField<uint8_t>(g0, kWizardSeenByte, static_cast<uint8_t>(seen | kWizardSeenBit));
        WriteParamGroup(0, g0.data(), static_cast<uint16_t>(g0.size()));
    }
    W.ModuleStep2 = 0;
    int result = 0;
    for (;;) {
        ExtractWizardPicture();
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = static_cast<int16_t>(ScreenLayout.GraphicArea.right - 240);
        menu.y = static_cast<int16_t>(ScreenLayout.GraphicArea.top + 128);
        menu.title = photo ? GetProductName().view() : PhotoMenuText(1754).view();
        menu.picture = WorkFile(kArchivePictureShown);
        menu.pictureWidth = 86;
        menu.pictureHeight = 111;
        EntryText(menu, 1, PhotoMenuText(1755), "IMPORT");
        EntryText(menu, 2, PhotoMenuText(1741), "RelFiltern");
        EntryText(menu, 3, PhotoMenuText(1738), "Spiegeln");
        if (photo)
            EntryText(menu, 4, PhotoMenuText(9923), "Zembrolit");
        else
            EntryText(menu, 4, GetText(3941, -39), "_KREUZSCHRAFFUR");
        EntryText(menu, 5, PhotoMenuText(9926), "ExportFr");
        EntryText(menu, 6, GetText(1566, -39), "weiterv");
        EntryText(menu, 7, GetText(1567, -39), "zurueckv");
        EntryText(menu, 8, GetText(1154, -39), "HILFE_W");
        EntryText(menu, 9, GetText(photo ? 1687 : 601, -39), "EndNavig");
        // At step 2, for example, states[2] becomes 1, the other four step entries stay at 3 and
        // the last four entries get 2. A step above 4 would mark none of the step entries.
        for (int i = 0; i < 9; ++i) menu.states[i] = 3;
        if (W.ModuleStep <= 4) menu.states[W.ModuleStep] = 1;
        for (int i = 5; i < 9; ++i) menu.states[i] = 2;
        menu.result = 1;
        // Set again on every round, because the steps below leave their own command number behind.
        Program.CurrentCommand = command;
        ShowIconMenu(menu);
        // A result outside 1 to 9 counts as leaving the menu.
        const int choice = menu.result > 0 && menu.result <= 9 ? menu.result : 0;
        if (choice == 0) break; // Esc keeps the step
        const bool relief = WorkReliefExists();
        switch (choice) {
        case 1:
            // A step entry chosen out of turn does nothing: this break leaves the switch, and the
            // loop shows the menu again.
            if (W.ModuleStep != 0) break;
            Program.CurrentCommand = 1755;
            ImportPictureCommand(1);
            // The existence test is made afresh, since the variable relief was filled before the
            // import. A working relief being there is what counts, not a result of the command.
            if (WorkReliefExists()) ++W.ModuleStep;
            break;
        case 2:
        case 3:
            if (W.ModuleStep != choice - 1) break;
            // Filtering and mirroring need a working relief. If it has disappeared meanwhile, the
            // wizard goes back to the import step.
            if (!relief) {
                W.ModuleStep = 0;
                break;
            }
            Program.CurrentCommand = choice == 2 ? 1741 : 1738;
            if (choice == 2)
                ReliefFilterMenu();
            else
                ReliefRotateMenu();
            // The step counts as done once its menu returns, whether or not the user changed the
            // relief there.
            ++W.ModuleStep;
            break;
        case 4: {
            if (W.ModuleStep != 3) break;
            if (!relief) {
                W.ModuleStep = 0;
                break;
            }
            Program.CurrentCommand = 1763;
            int kind = 0;
            // The cross-hatch wizard has just one method and asks nothing; it reports 3, the same
            // kind ChoosePhotoMethod gives for that pattern.
            if (photo) {
                kind = ChoosePhotoMethod();
            } else if (PhotoEngines.ReliefPattern(W.PhotoLineDepth, 0)) {
                kind = 3;
            }
            // A later attempt that is cancelled or fails keeps the kind of an earlier successful
            // one.
            if (kind != 0) result = kind;
            // The step moves on by the paths present in the layer files, not by kind, so paths
            // already there also open the export step.
            if (PathLayersHoldRecords()) ++W.ModuleStep;
            ShowPhotoResult(W.PreviewKind, W.PreviewScheme, W.PhotoLineDepth);
            break;
        }
        case 5:
            if (W.ModuleStep != 4) break;
            Program.CurrentCommand = 9926;
            // Export needs both the relief and its paths. Without either one the wizard goes back
            // one step, to the choice of the method.
            if (relief && PathLayersHoldRecords()) {
                // Read before the export menu runs, so that the main screen comes back in the mode
                // it had before.
                const int16_t menuMode = Program.MenuMode;
                const Str255 file = WorkFile(kVekAR1);
                MergeLayerFamily(file.view(), 1);
                SharedDialogs.ShowExportMenu(file.view());
                FrameServices.RestoreMainScreenWithPicture(menuMode, Str255("M5-ZizeruDaruz.gif"));
                Program.CurrentCommand = 0;
                RedrawFileInRect(Str255(), View.WorkArea, 7);
                // A finished export starts a new round: the menu appears again with the import
                // entry active.
                W.ModuleStep = 0;
            } else {
                --W.ModuleStep;
            }
            break;
        case 6:
            // Forward and back move the step without doing its work, and stay within 0 to 4. A
            // step reached this way still makes its own check for the relief.
            if (W.ModuleStep >= 4)
                SignalAttention();
            else
                ++W.ModuleStep;
            break;
        case 7:
            if (W.ModuleStep == 0)
                SignalAttention();
            else
                --W.ModuleStep;
            break;
        case 8:
            Program.CurrentCommand = command;
            SharedDialogs.ShowHelpTopic(static_cast<int16_t>(command));
            ReliefWorkspaceFrame.RedrawWorkspace();
            break;
        default:
            // Ending by the last entry resets the step, so the next wizard starts with the import;
            // Esc leaves the step where it was.
            W.ModuleStep = 0;
            break;
        }
        // The breaks inside the switch end just the switch, so leaving the loop has to be decided
        // here.
        if (choice == 9) break;
    }
    DeleteFileIfExists(WorkFile(kArchivePictureShown).view());
    return result;
}

} // namespace

int RunPhotoWizard() {
    return RunWizard(1753);
}

int RunCrossHatchWizard() {
    return RunWizard(1754);
}

// Returns 1 or 2 for the two raster engravings and 3 for the cross hatch and the photo layers,
// which the caller therefore can't tell apart. Leaving the menu and an engine that fails both give
// 0.
int ChoosePhotoMethod() {
    TPhotoWorkspaceState& W = PhotoWorkspace;
    for (;;) {
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = static_cast<int16_t>(ScreenLayout.GraphicArea.right - 240);
        menu.y = static_cast<int16_t>(ScreenLayout.GraphicArea.top + 128);
        menu.title = PhotoMenuText(9923).view();
        EntryText(menu, 1, GetText(3941, -39), "_KREUZSCHRAFFUR");
        EntryText(menu, 2, PhotoMenuText(1763), "Zembrolit");
        EntryText(menu, 3, PhotoMenuText(1764), "Zembrolit");
        EntryText(menu, 4, PhotoMenuText(1765), "_PHOTOCUTSCHRAFF");
        EntryText(menu, 5, GetText(1154, -39), "HILFE_W");
        for (int i = 0; i < 4; ++i) menu.states[i] = 1;
        menu.states[4] = 2;
        ShowIconMenu(menu);
        switch (menu.result) {
        case 1:
            Program.CurrentCommand = 1790;
            return PhotoEngines.ReliefPattern(W.PhotoLineDepth, 0) ? 3 : 0;
        case 2:
            Program.CurrentCommand = 1763;
            return PhotoEngines.RasterEngraving(0) ? 1 : 0;
        case 3:
            Program.CurrentCommand = 1764;
            return PhotoEngines.RasterEngraving(1) ? 2 : 0;
        case 4:
            Program.CurrentCommand = 1765;
            return PhotoEngines.PhotoLayers() ? 3 : 0;
        case 5:
            Program.CurrentCommand = 1766;
            SharedDialogs.ShowHelpTopic(1766);
            // This continues the outer loop, so the menu is built and shown again after the help.
            continue;
        default:
            return 0;
        }
    }
}

} // namespace vumo
