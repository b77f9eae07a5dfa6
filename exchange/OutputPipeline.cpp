/*
 * Takes chosen layers through to an output. The runs merge the selection, settle the layer list,
 * put the screen in output state, let the caller's convert function fill the path file, fit arcs
 * into it and pass it on to a printer, a menu, a command or a machine. Errors travel through
 * PendingErrorCode: a value above 0 skips the passing on, but the screen is still restored. The
 * menu mode saved when the screen is prepared has to reach the restoring step.
 */
#include "exchange/OutputPipeline.h"

#include "exchange/ExchangeMenus.h"
#include "exchange/ExchangeServices.h"
#include "exchange/printing/Printing.h"
#include "kernel/paths/PathRebuild.h"
#include "platform/DefaultRecords.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_services.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/MenuData.h"
#include "platform/SharedDialogs.h"
#include "platform/ViewLayout.h"
#include "state/ErrorCodes.h"
#include "state/ExportSettings.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/Selection.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <string>

namespace vumo {

namespace {
constexpr int16_t kOutputLayerGroup = 19;

// The path file lives under the selection's file name. The selection must therefore be merged into
// its layer before convert writes here, and DropSelection afterwards removes the path file.
Str255 PathFile() {
    return SelectionFileName();
}
Str255 TextLines() {
    return WorkFile(kTextLinesFile);
}

void ReadOutputLayerFlags(uint8_t (&flags)[51]) {
    ReadParamGroup(kOutputLayerGroup, flags, sizeof flags);
}
void WriteOutputLayerFlags(const uint8_t (&flags)[51]) {
    WriteParamGroup(kOutputLayerGroup, flags, sizeof flags);
}

// Step 4 of the pipeline: the screen in output state. Returns the menu group to restore.
int16_t PrepareOutputScreen() {
    ScreenLayout.FrameMode = 2;
    Program.MainFrameActive = 0;
    // Goes back through RestoreAfterOutput; a return between the two calls would leave the screen
    // in output state.
    const int16_t menuMode = Program.MenuMode;
    FrameServices.SetGraphicMode(0);
    ResetViewLayout();
    SetWorldWindow(View.WorkArea);
    DrawPlateFrame(true);
    return menuMode;
}

// Step 8: the path file goes and the main screen comes back.
void RestoreAfterOutput(int16_t menuMode) {
    DropSelection();
    ScreenLayout.FrameMode = 1;
    FrameServices.SetGraphicMode(7);
    ApplyViewLayout();
    Program.MainFrameActive = 1;
    FrameServices.RestoreMainScreen(menuMode);
    RedrawViewRect(View.WorkArea, 2);
}

// Step 6c: the export menu or the hand-over, by the output route.
void HandOnByRoute() {
    // FrameProgress is 0 only while the menu or command runs. Routes 0 and 1 show the menu, 2 runs
    // a command, others do nothing here.
    FrameAreas.FrameProgress = 0;
    const uint8_t route = GetOutputRoute();
    if (route <= 1) {
        ShowExportMenu(PathFile().view());
    } else if (route == 2) {
        Program.CurrentCommand = 3113;
        FrameServices.DispatchFileCommand(3113, PathFile().view(), false);
    }
    FrameAreas.FrameProgress = 1;
}

// One layer number of the typed list: at most two digits were kept; above 50 it is invalid.
int ParsedLayer(const std::string& digits) {
    // -1 means no valid layer. stoi would throw on an empty string, so that case is caught first.
    if (digits.empty()) return -1;
    const int n = std::stoi(digits);
    return n > 50 ? -1 : n;
}

// "1,3-5" gives 1, 3, 4, 5, in the order typed and with repeats kept. Anything but a digit or '-'
// ends a number, blanks too, so a range is written without blanks. Layers above HighestLayer are
// left out.
void ParseLayerText(std::string_view text, uint8_t (&list)[kLayerListSize]) {
    const int highest = LayerFiles.HighestLayer;
    int count = 0;
    const auto add = [&](int layer) {
        if (layer <= highest && count < kLayerListSize) list[count++] = static_cast<uint8_t>(layer);
    };
    std::string digits;
    int start = -1;
    bool range = false;
    for (size_t i = 0; i <= text.size(); ++i) {
        const char ch = i < text.size() ? text[i] : ',';
        if (ch >= '0' && ch <= '9') {
            if (digits.size() < 2) digits += ch;
            continue;
        }
        if (ch == '-') {
            start = ParsedLayer(digits);
            range = true;
            digits.clear();
            continue;
        }
        const int end = ParsedLayer(digits);
        digits.clear();
        if (end >= 0 && count < kLayerListSize) {
            // Only a rising range is spread out: "5-3" gives just 3, "-5" has no start and gives
            // 5, "3-" has no end and gives nothing.
            if (range && start >= 0 && start < end) {
                for (int layer = start; layer <= end && count <= highest; ++layer) add(layer);
            } else {
                add(end);
            }
        }
        start = -1;
        range = false;
    }
}

int32_t AskRepeatCount() {
    enum Item : int { kCopies, kItemCount };
    TDialogItem items[20];
    items[kCopies].label = ShortString<39>(GetText(3291, -29).view());
    items[kCopies].kind = 'I';
    items[kCopies].value = 2;
    items[kCopies].minimum = 2;
    items[kCopies].maximum = 9999;
    items[kCopies].width = 4;
    items[kCopies].decimals = 0;
    ShowParamDialog(GetText(3290, -29), items, kItemCount);
    if (DialogEndCode(items) == EndCancel) return 0;
    return static_cast<int32_t>(items[kCopies].value);
}

// Merges the selection, runs the layer choice of mode 7 and stores the flags; false on cancel.
bool MergeAndChooseLayers(uint8_t (&list)[kLayerListSize]) {
    // The merge stays in place when the dialog is cancelled; the flags are stored only after a
    // confirmed choice.
    MergeSelectionIntoActiveLayer();
    uint8_t flags[51];
    ReadOutputLayerFlags(flags);
    if (!ChooseOutputLayers(7, false, flags, list)) return false;
    WriteOutputLayerFlags(flags);
    return true;
}
} // namespace

// In automatic mode the stored text and the flags decide without a dialog, so the result is true.
// In mode 7 a typed text goes before the flags; otherwise the flags make the list. On cancel
// neither the list nor the stored text changes.
bool ChooseOutputLayers(int16_t mode, bool automatic, uint8_t (&flags)[51],
                        uint8_t (&list)[kLayerListSize]) {
    auto g21 = ReadGroup<TOutputSettings>();
    Str255 text = g21.OutputLayerText;
    const bool typed = mode == 7;
    if (!automatic && !SharedDialogs.LayerListDialog(mode, flags, typed ? 3 : 0, 255, text))
        return false;
    // Layer numbers end at 50, so 255 marks the unused rest of the list.
    std::fill(std::begin(list), std::end(list), uint8_t{255});
    if (typed && !text.Empty()) {
        ParseLayerText(text.view(), list);
    } else {
        int count = 0;
        for (int n = 0; n <= LayerFiles.HighestLayer && n < 51; ++n)
            if (flags[n]) list[count++] = static_cast<uint8_t>(n);
    }
    g21.OutputLayerText = text;
    WriteGroup(g21);
    return true;
}

void FitArcsIntoPathFile(int16_t mode) {
    if (mode != 7 || PendingErrorCode > 0) return;
    if (ReadGroup<TPathPostSettings>().On == 0) return;
    const Str255 target = WorkFile(kVekAR2);
    TScreenProgress rebuildProgress;
    PutPendingError(CleanAndRebuildPathCorners(PathFile().view(), target.view(), 8, 10000.0f, 0.1f,
                                               6.2831855f, rebuildProgress));
    // The rebuilt file replaces the path file, which uses up the work file, so an empty one is
    // created under its name.
    RenameFileIfExists(target.view(), PathFile().view());
    CreateEmptyFile(target.view());
}

void ShowNothingToOutput() {
    const int16_t message = TotalLayerRecords() < 2 ? 3152 : 3151;
    SignalAttention();
    Str255 name;
    if (Program.CurrentCommand == 3189) {
        name = Str255("direct mill auto");
    } else {
        name = Str255(FindMenuText(static_cast<int16_t>(Program.CurrentCommand)).view());
        while (name.Length() > 0 && name[name.Length()] == ' ') --name.len;
    }
    ShowInfo(GetText(42, -39) + "\r\n" + GetText(message, -39) + "\r\n" + GetText(3153, -39) +
             " \"" + name + "\"");
}

// The low four bits of flags are the mode. 0x80 prints, 0x40 shows the machine list, and with
// neither the output route decides; 0x80 wins when both are set.
void RunOutputPipeline(uint16_t flags, TLayersToPathFile convert) {
    MergeSelectionIntoActiveLayer();
    uint8_t layerFlags[51];
    uint8_t list[kLayerListSize];
    ReadOutputLayerFlags(layerFlags);
    if (!ChooseOutputLayers(static_cast<int16_t>(flags & 15), false, layerFlags, list)) return;
    WriteOutputLayerFlags(layerFlags);
    const int16_t menuMode = PrepareOutputScreen();
    // This test sees three bits and so holds for mode 15 too, while the typed list and the arc
    // fitting need exactly 7.
    convert(TextLines().view(), PathFile().view(), list, (flags & 7) == 7, true);
    if (PendingErrorCode <= 0) {
        FitArcsIntoPathFile(static_cast<int16_t>(flags & 15));
        if (flags & 0x80) {
            PrintPathFile(PathFile().view());
        } else if (flags & 0x40) {
            FrameAreas.FrameProgress = 0;
            ShowMachineListMenu(PathFile().view());
            FrameAreas.FrameProgress = 1;
        } else {
            HandOnByRoute();
        }
    }
    if (PendingErrorCode == Code(ErrorCode::ChainNoData)) ShowNothingToOutput();
    RestoreAfterOutput(menuMode);
}

void RunAutoOutput(TLayersToPathFile convert) {
    if (GetOutputRoute() == 0) return;
    MergeSelectionIntoActiveLayer();
    uint8_t flags[51];
    uint8_t list[kLayerListSize];
    ReadOutputLayerFlags(flags);
    // Without a dialog there is no cancel, so the result needs no test and the flags are not
    // stored again.
    ChooseOutputLayers(7, true, flags, list);
    const int16_t menuMode = PrepareOutputScreen();
    convert(TextLines().view(), PathFile().view(), list, true, true);
    if (PendingErrorCode <= 0) {
        FitArcsIntoPathFile(7);
        int16_t recent[3];
        ReadRecentExportCommands(recent);
        Program.CurrentCommand = static_cast<uint16_t>(recent[0]);
        FrameServices.DispatchFileCommand(Program.CurrentCommand, PathFile().view(), true);
        Delay(600);
    }
    if (PendingErrorCode == Code(ErrorCode::ChainNoData)) ShowNothingToOutput();
    RestoreAfterOutput(menuMode);
}

// Y tells the markers apart: 1 before a copy, 2 after it. If the file does not open, no marker is
// written.
void AppendRepeatMarker(std::string_view file, bool start) {
    uint16_t h = 0;
    OpenDataFile(file, 1, h, 2);
    if (h == 0) return;
    SeekDataFileEnd(h);
    const TVectorRecord marker = MakeRecord(OpLayer, 0.0f, start ? 1.0f : 2.0f, 0.0f);
    uint16_t put = 0;
    WriteDataRecordsFrom(h, &marker, 1, put);
    CloseDataFile(h);
}

void RunRepeatedOutput(TLayersToPathFile convert) {
    uint8_t list[kLayerListSize];
    if (!MergeAndChooseLayers(list)) return;
    // Needed when the count is cancelled: the screen is then restored without having been
    // prepared.
    int16_t menuMode = Program.MenuMode;
    const int32_t count = AskRepeatCount();
    if (count > 1) {
        menuMode = PrepareOutputScreen();
        const Str255 copies = WorkFile(kVekAR3);
        CreateEmptyFile(copies.view());
        // Each round converts anew between its two markers, so two copies give 1, path, 2, 1,
        // path, 2. An error stops further rounds.
        for (int32_t k = 0; k < count && PendingErrorCode <= 0; ++k) {
            AppendRepeatMarker(copies.view(), true);
            convert(TextLines().view(), PathFile().view(), list, true, true);
            CopyVectorFileEx(PathFile().view(), copies.view(), 0, 0);
            AppendRepeatMarker(copies.view(), false);
        }
        // The collected copies become the path file, so arc fitting and passing on work on all of
        // them at once.
        RenameFileIfExists(copies.view(), PathFile().view());
        if (PendingErrorCode <= 0) {
            FitArcsIntoPathFile(7);
            HandOnByRoute();
        }
        if (PendingErrorCode == Code(ErrorCode::ChainNoData)) ShowNothingToOutput();
    }
    RestoreAfterOutput(menuMode);
}

void RunControllerOutput(uint16_t command, TLayersToPathFile convert) {
    uint8_t list[kLayerListSize];
    if (!MergeAndChooseLayers(list)) return;
    const int16_t menuMode = PrepareOutputScreen();
    convert(TextLines().view(), PathFile().view(), list, true, true);
    if (PendingErrorCode <= 0) {
        FitArcsIntoPathFile(7);
        // This way skips the output route: the command alone picks the number, 117 for 3184 and
        // 107 otherwise.
        SharedDialogs.OutputNcForMachine(PathFile().view(), command == 3184 ? 117 : 107);
    }
    if (PendingErrorCode == Code(ErrorCode::ChainNoData)) ShowNothingToOutput();
    RestoreAfterOutput(menuMode);
}

} // namespace vumo
