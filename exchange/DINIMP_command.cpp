// The front end of the DIN/ISO program import: options dialog, file choice, and the way of the
// records read into the target file.
#include "exchange/DINIMP.h"

#include "exchange/ExchangeIo.h"
#include "exchange/ExchangeServices.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "state/GeneralSettings.h"
#include "state/LayerState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/CurveFlatten.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace vumo {

namespace {
// The messages of the import: what stopped it (the line, then why), the units question, the
// arcs left out.
constexpr int16_t kMsgStoppedInLine = 4869, kMsgBadNumber = 4870, kMsgExpression = 4871,
                  kMsgSubprogram = 4872;
constexpr int16_t kMsgInchSet = 4873, kMsgReadInch = 4874, kMsgMillimetreSet = 4875,
                  kMsgReadMillimetre = 4876;
constexpr int16_t kMsgArcsLeftOut = 4866, kMsgFirstArcLeftOut = 4877;

// The error box of a run that an unreadable line stopped: its number, what is wrong, and the
// line itself.
void ShowStop(const TDinIsoRead& read) {
    // Errors other than the two named fall through to the bad-number text, so the caller has to
    // filter. ImportDinIsoProgram calls this for the three reading errors and deals with a failed
    // write by itself.
    const int16_t why = read.Error == DinIsoSubprogram   ? kMsgSubprogram
                        : read.Error == DinIsoExpression ? kMsgExpression
                                                         : kMsgBadNumber;
    std::string line = read.StopText;
    if (line.size() > 39) line.resize(39);
    ShowError(GetText(kMsgStoppedInLine, -39) + " " + std::to_string(read.StopLine) + ".\r\n" +
              GetText(why, -39) + "\r\n" + line);
}
} // namespace

uint8_t ReadDinIsoOptions() {
    return ReadGroup<TGeneralSettings>().DinIsoImportOptions;
}

// The whole settings group is read, one byte in it changed and the group written back, which keeps
// the other general settings as they are.
void WriteDinIsoOptions(uint8_t options) {
    auto general = ReadGroup<TGeneralSettings>();
    general.DinIsoImportOptions = options;
    WriteGroup(general);
}

// The options byte is taken apart into dialog fields and put together again from them. Two boxes
// are inverted against their flags: a ticked millimetre box means DinIsoInch is clear, and a
// ticked box for rapids as moves means DinIsoRapidPoints is clear. The default 5 (4 + 1) thus
// opens with centre mode 1, 3D ticked, tool blocks unticked and both inverted boxes ticked.
bool DinIsoOptionsDialog(uint8_t& options) {
    enum Item : int { kArcCentres, kKeep3D, kKeepTools, kMillimetres, kRapidAsMoves, kItemCount };
    TDialogItem items[kDialogResultItem + 1];
    SetDialogItem(
        items[kArcCentres], GetText(674, -39), 'A',
        static_cast<float>((options & DinIsoCentreMask) == 0 ? 3 : options & DinIsoCentreMask), 1,
        3, 8);
    items[kArcCentres].list = std::make_unique<TDropDownList>();
    const int16_t entries[3] = {2671, 337, 336};
    // The entries are brought to eight characters: longer texts are cut and shorter ones get
    // blanks in front, so a text of five characters gets three.
    for (int k = 0; k < 3; ++k) {
        std::string text(GetText(entries[k], -39).view());
        if (text.size() > 8) text.resize(8);
        items[kArcCentres].list->entries[k] = std::string(8 - text.size(), ' ') + text;
    }
    SetDialogItem(items[kKeep3D], GetText(675, -39), 'B', (options & DinIso3D) != 0 ? 1.0f : 0.0f,
                  0, 1);
    SetDialogItem(items[kKeepTools], GetText(2034, -39), 'B',
                  (options & DinIsoKeepTools) != 0 ? 1.0f : 0.0f, 0, 1);
    SetDialogItem(items[kMillimetres], GetText(2698, -39), 'B',
                  (options & DinIsoInch) == 0 ? 1.0f : 0.0f, 0, 1);
    SetDialogItem(items[kRapidAsMoves], GetText(4255, -39), 'B',
                  (options & DinIsoRapidPoints) == 0 ? 1.0f : 0.0f, 0, 1);
    uint8_t endCode = 0;
    ParamDialog(GetText(676, -39), items, kItemCount, 0, 1, endCode);
    // A cancelled dialog leaves the stored options as they were.
    if (endCode == EndCancel) return false;
    // The result is built up from zero and not from the old byte. The centre mode is held to 1 to
    // 3, so it stays within its two bits and cannot spill into DinIso3D; a stored 0, shown as 3,
    // comes back as 3.
    uint8_t result =
        static_cast<uint8_t>(std::lround(std::clamp(items[kArcCentres].value, 1.0f, 3.0f)));
    if (items[kKeep3D].value != 0) result |= DinIso3D;
    if (items[kKeepTools].value != 0) result |= DinIsoKeepTools;
    if (items[kMillimetres].value != 1) result |= DinIsoInch;
    if (items[kRapidAsMoves].value != 1) result |= DinIsoRapidPoints;
    options = result;
    return true;
}

// The program is read into memory, saved to a work file, optionally shifted in Z and cleaned, then
// flattened into the target. The target is not touched before the reader has finished without an
// error, so a cancelled dialog, an unreadable file or a stopped run leaves it as it was.
void ImportDinIsoProgram(std::string_view program, std::string_view target, uint8_t callerFlags) {
    uint8_t options = kDinIsoDefaultOptions;
    if ((callerFlags & DinIsoNoDialog) == 0) {
        options = ReadDinIsoOptions();
        if (!DinIsoOptionsDialog(options)) return;
        // The choice is stored before the program is loaded, so it is kept even when the load
        // fails.
        WriteDinIsoOptions(options);
    }
    std::string text;
    if (!LoadImportFileOrTell(program, text)) {
        return;
    }
    ShowStatusMessage(0, GetText(663, -39), 261, 12);
    // The progress total is a 32-bit number, so a larger text size is capped before the cast.
    StartProgress(static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX)));

    TDinIsoUi ui;
    ui.AcceptKWords = [] { return AskYesNo(GetText(2323, -39) + "\r\n" + GetText(15, -39)); };
    ui.FollowUnits = [](bool inch, int32_t line) {
        return AskYesNo(GetText(inch ? kMsgInchSet : kMsgMillimetreSet, -39) + " " +
                        std::to_string(line) + ".\r\n" +
                        GetText(inch ? kMsgReadInch : kMsgReadMillimetre, -39));
    };
    ui.Cancelled = [] { return CheckEscCancel(); };
    const Str255 name = PathPart(program, 'N');
    const Str255 ext = PathPart(program, 'E');
    TDinIsoRead read;
    ReadDinIsoText(text, options, std::string(name.view()) + std::string(ext.view()), ui, read);
    ClearProgressBar();

    const Str255 work2 = WorkFile(kVekAR2);
    // The later steps work on this file and not on the records in memory. After a reading error
    // nothing is saved; a failed save becomes an error of the run and takes the same way out
    // below.
    if (read.Error == DinIsoOk && !SaveRecords(work2.view(), read.Records, false))
        read.Error = DinIsoWriteFailed;
    if (read.Error == DinIsoBadNumber || read.Error == DinIsoExpression ||
        read.Error == DinIsoSubprogram)
        ShowStop(read);
    // DinIsoKDeclined gets no box here, because the user has just answered the K question with no.
    if (read.Error == DinIsoWriteFailed) ShowErrorByNumber(8);

    // Both kinds of arc centre were counted. The ratio is turned so that it is at least 1, and the
    // hint appears below 1000: 10 absolute and 40 incremental give 0.25, turned to 4, and show it,
    // while 3000 against 2 gives 1500 and does not. This comes before the error return, so a
    // stopped run can show it too.
    if (read.AbsoluteCount > 0 && read.IncrementalCount > 0) {
        double q = static_cast<double>(read.AbsoluteCount) / read.IncrementalCount;
        if (q < 1) q = 1 / q;
        if (q < 1000)
            ShowInfo(GetText(2694, -39) + "\r\n" + GetText(2695, -39) + "\r\n" +
                     GetText(2696, -39) + "\r\n" + GetText(2697, -39));
    }
    if (read.Error != DinIsoOk) return;
    if (read.RefusedArcs > 0)
        ShowInfo(GetText(kMsgArcsLeftOut, -39) + "\r\n" + GetText(kMsgFirstArcLeftOut, -39) + " " +
                 std::to_string(read.FirstRefusedLine) + ".");

    const bool append = (callerFlags & DinIsoAppend) != 0;
    // With nothing drawn, a target that was to be made anew is still written, as an empty file,
    // while an append leaves the target alone. The view is not refreshed in either case.
    if (!read.SomethingWritten) {
        if (!append) SaveRecords(target, std::vector<TVectorRecord>{}, false);
        ShowInfo(GetText(1451, -39) + "\r\n" + GetText(1452, -39));
        return;
    }
    const bool threeD = (options & DinIso3D) != 0;
    // The highest Z is in millimetres; the least worth a shift is 0.01 in the units of the
    // options.
    const float scale = (options & DinIsoInch) != 0 ? 25.4f : 1.0f;
    // With the inch option the threshold is 0.01 * 25.4 = 0.254 mm. The absolute value is tested,
    // so a highest Z below the surface counts as well.
    if ((callerFlags & DinIsoNoZShift) == 0 && std::fabs(read.HighestZ) > 0.01f * scale) {
        // The highest line above the surface: the paths may be moved down to start at 0.
        const auto tools = std::make_unique<TToolTable>(ReadGroup<TToolTable>());
        // The active layer picks the tool and is held within the tool table, since it serves as an
        // array index.
        const int16_t layer = std::clamp<int16_t>(LayerFiles.ActiveLayer, 0, kToolCount - 1);
        // The shift is the negated highest Z: a highest line at 5 mm gives -5 and would come to
        // lie at 0. It is applied to the work file, so it must come before the file is loaded or
        // flattened below.
        AskShiftPathDepth(work2.view(), tools->Tools[layer].FEt, -read.HighestZ);
    }
    if (!threeD) {
        std::vector<TVectorRecord> written;
        // The records are loaded from the file again because the shift above may have changed it;
        // read.Records still holds the unshifted depths.
        if (!LoadRecords(work2.view(), written) ||
            !SaveRecords(work2.view(), CleanUpDinIsoRecords(written), false)) {
            ShowErrorByNumber(8);
            return;
        }
    }
    const int16_t colour = CurrentLayerColour();
    // Without FlattenLine3D the flattening is not asked for 3D lines, in step with the 2D clean-up
    // above.
    const uint8_t flatten = threeD ? FlattenLine3D : 0;
    if (append) {
        const Str255 work3 = WorkFile(kVekAR3);
        FlattenCurves(work2.view(), work3.view(), colour, flatten);
        // Tool blocks reach the target when both 3D and DinIsoKeepTools are set. The default
        // options 5 lack the second flag, so an append with them skips the blocks.
        const bool keepTools = threeD && (options & DinIsoKeepTools) != 0;
        CopyVectorFileEx(work3.view(), target, keepTools ? CopyDraw : CopyDraw | CopySkipTools,
                         colour);
    } else {
        // A new target is written straight by the flattening. CopySkipTools has no part in this
        // branch, so DinIsoKeepTools makes no difference here.
        FlattenCurves(work2.view(), target, colour, flatten);
    }
    if ((callerFlags & DinIsoKeepView) == 0) FinishImport();
}

// DinIsoAppend is not among the flags, so the line file is made anew, and it becomes an empty file
// when the program holds no line or arc. DinIsoNoDialog drops just the options dialog: the
// questions about K words and units can still come up.
void ConvertIsoNcToLines(std::string_view program, std::string_view lineFile) {
    ImportDinIsoProgram(program, lineFile, DinIsoNoDialog | DinIsoNoZShift | DinIsoKeepView);
}

void ImportDinIsoCommand(std::string_view target) {
    // An empty name means that no file was chosen, and nothing happens then.
    const Str255 name = ChooseFileInGroupFolder(kImportFolderGroup, "", 10, 0);
    if (!name.Empty()) ImportDinIsoProgram(name.view(), target, DinIsoAppend);
}

} // namespace vumo
