// Command 862: the vortex milling menu, its dialogs and the road of each entry from the
// selection to the path behind a tool block in the target layer.
#include "cam/pocket/VortexMilling.h"
#include "cam/contour/CamOpDialogItems.h"

#include "cam/pocket/VortexEngine.h"
#include "cam/tools/ToolTable.h"
#include "kernel/ToolBlocks.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HToolBar.h"
#include "platform/PendingError.h"
#include "platform/PictureServices.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/FeatureExamine.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vumo {

namespace {

// Lies outside the entry numbers 1 to 5 that RunEntry otherwise returns, so the menu loop can tell
// a cancelled dialog from a finished entry.
constexpr int16_t kMenuAgain = 99;
constexpr const char* kPictureFile = kArchivePictureFile;

// The values equal the menu's result numbers, and the dialog titles are looked up with the entry
// minus 1, so the order here must match both tables.
enum VortexEntry : int { AlongContours = 1, CutOutInside, CutOutOutside, Pocket, SpiralPocket };

void SetChoice(TDialogItem& item, int16_t label, float value,
               std::initializer_list<int16_t> texts) {
    // The value is the position in the list counted from 1, while the list's entries are stored
    // from 0. Two texts thus give a range of 1 to 2.
    SetDialogItem(item, GetText(label, -39), 'A', value, 1, static_cast<float>(texts.size()));
    item.list = std::make_unique<TDropDownList>();
    int k = 0;
    for (int16_t t : texts) item.list->entries[k++] = ShortString<20>(GetText(t, -8).view());
}

Str255 DialogTitle(int16_t text) {
    Str255 tail;
    GetTextIndented(757, -39, tail);
    return GetText(text, -39) + "  " + tail;
}

// The dialog of entries 1-5; false when cancelled. The confirmed values are stored.
bool EntryDialog(int entry, TCamOpSettings& s, TMillFeatureSettings& f) {
    static constexpr int16_t kTitles[] = {4128, 4129, 4130, 4131, 4132};
    // These indices hold only while the items are added in this order. The final contour is
    // missing for entry 1 and the clearing method is there for the pocket alone, so both are read
    // back under the same conditions under which they were added.
    enum Item : int {
        kToolNumber,
        kTargetLayer,
        kStartHelix,
        kFinalContour,
        kClearingMethod,
        kItemCount
    };
    TDialogItem items[20];
    uint16_t n = 0;
    SetToolItem(items[n++], s.ToolNumber, 682);
    SetTargetLayerItem(items[n++], s.TargetLayer, 2183);
    SetDialogItem(items[n], GetText(4115, -39), 'B', SwitchValue(f.StartHelix), 0, 1, 5);
    SetPicture(items[n++], "CAM_StartSpirale.GIF", 280, 142);
    if (entry != AlongContours) {
        SetDialogItem(items[n], GetText(4116, -39), 'B', SwitchValue(f.FinalContour), 0, 1, 5);
        SetPicture(items[n++], "CAM_KontOffs.GIF", 159, 142);
    }
    if (entry == Pocket) {
        // The fourth choice is no clearing: the engine clears only for methods 1 to 3.
        SetChoice(items[n], 4117, std::clamp<float>(s.ClearingMethod, 1, 4), {529, 2897, 530, 531});
        SetPicture(items[n++], "CAM_Abraeumverf1.GIF", 200, 142);
    }
    uint8_t code = 0;
    ParamDialog(DialogTitle(kTitles[entry - 1]), items, n, 5, 0, code);
    // Leaves before anything is copied back, so a cancelled dialog changes neither the settings
    // nor the stored groups.
    if (code == EndCancel) return false;
    s.ToolNumber = static_cast<int16_t>(std::lround(items[kToolNumber].value));
    // Rounded and held between 0 and the highest layer, because the number later picks the layer
    // file.
    s.TargetLayer = static_cast<int16_t>(
        std::clamp<long>(std::lround(items[kTargetLayer].value), 0, LayerFiles.HighestLayer));
    f.StartHelix = SwitchChar(items[kStartHelix].value);
    if (entry != AlongContours) f.FinalContour = SwitchChar(items[kFinalContour].value);
    if (entry == Pocket)
        s.ClearingMethod = static_cast<int16_t>(std::lround(items[kClearingMethod].value));
    WriteParamGroup(kMillFeatureGroup, f);
    WriteParamGroup(kCamOpGroup, s);
    return true;
}

// The road of entries 1-5 after their dialog.
void RunVortexEntry(int entry, TCamOpSettings s, const TMillFeatureSettings& f) {
    // Works on a copy of the settings, so the side and method forced here for this run are not
    // stored and the pocket's chosen method survives a cut-out.
    if (entry == CutOutInside || entry == Pocket || entry == SpiralPocket) s.RaisedSunk = 2;
    if (entry == CutOutOutside) s.RaisedSunk = 1;
    // Without this a clearing method stored by an earlier pocket would also clear the inside of a
    // cut-out.
    if (entry != Pocket) s.ClearingMethod = 4;
    TToolRecord tool{};
    GetTool(s.ToolNumber, tool);
    // Tested before the undo snapshot and the layer file, so an incomplete tool leaves everything
    // as it was.
    if (!CheckToolComplete(tool, ToolNeedsAll)) return;
    SaveUndoSnapshot(UndoSelection | UndoAllLayers | UndoTextLines);
    const int16_t layer = s.TargetLayer;
    const Str255 file = LayerFileName(layer);
    if (!FileExistsQ(file.view())) CreateEmptyFile(file.view());
    const bool withBlock = s.SaveWithTool == 'J';
    TToolBlock block{};
    int32_t start = 0;
    // The block's head has to stand in the file before the path is appended. The block and its
    // start index are kept, as the head is completed only once the path's bounds are known.
    if (withBlock)
        AppendToolBlock(file.view(), static_cast<uint16_t>(layer), tool, PathKindContour, block,
                        start);
    const int16_t colour = LayerColour(layer);
    std::vector<TVectorRecord> path;
    TExtentsPairH2R bounds{};
    InitExtentsPairH2R(bounds);
    PendingErrorCode = Code(ErrorCode::None);
    // Entry 1 uses the selection itself as the guide path, without any offset, so the loop centres
    // run on the selected contours and open paths will do as well.
    if (entry == AlongContours) {
        std::vector<TVectorRecord> selection;
        LoadRecordVector(SelectionFileName().view(), selection);
        const TVortexValues v = VortexValues(f, s, tool);
        AppendTrochoids(selection.data(), static_cast<int32_t>(selection.size()), kLoopPoints,
                        v.LoopRadius, v.LoopPitch, f.CutOutDirection == 1, v.HelixPitch, v.Depth,
                        f.StartHelix, path, bounds, colour);
    } else if (entry == SpiralPocket) {
        VortexSpiralPocketCore(s, f, tool, path, bounds, colour);
    } else {
        VortexRingAndClearing(s, f, tool, path, bounds, colour);
    }
    // Kept aside because the file work below reports through the same global and could replace the
    // operation's own error.
    const int32_t errorCode = PendingErrorCode;
    // Tests the records and not the error, so a partial result, such as loops without their entry
    // helix, still reaches the layer.
    if (!path.empty()) {
        TRecordArray a{path.data(), static_cast<int32_t>(path.size()),
                       static_cast<int32_t>(path.size())};
        int32_t written = 0;
        AppendRecordArray(file.view(), a, written);
    }
    // A block is closed even when the operation failed, with the bounds of what was written.
    if (withBlock) PatchToolBlockAtEnd(file.view(), bounds, block, start);
    RefreshLayerCount(layer);
    // Put back so that the user sees the error of the milling itself, then cleared after the
    // message so that it does not leak into the next command.
    PendingErrorCode = errorCode;
    if (PendingErrorCode > 0) {
        ShowPendingError();
        PendingErrorCode = Code(ErrorCode::None);
    }
    if (entry != AlongContours) RedrawViewKind(2);
}

int RunEntry(int entry) {
    TCamOpSettings s{};
    TMillFeatureSettings f{};
    // Read afresh for each entry, so values just changed in the parameters dialog apply when the
    // menu is used again.
    ReadParamGroup(kCamOpGroup, s);
    ReadParamGroup(kMillFeatureGroup, f);
    if (!EntryDialog(entry, s, f)) return kMenuAgain;
    RunVortexEntry(entry, s, f);
    return entry;
}

} // namespace

bool EditVortexParameters() {
    TCamOpSettings s{};
    TMillFeatureSettings f{};
    ReadParamGroup(kCamOpGroup, s);
    ReadParamGroup(kMillFeatureGroup, f);
    // All items are always present here, so the enum indexes them directly and no running count is
    // needed as in the entry dialog.
    enum Item : int {
        kCutOutDirection,
        kRoundingAngle,
        kSaveWithTool,
        kOverlapPercent,
        kHatchAngle,
        kFinishAllowancePct,
        kLoopRadiusFactor,
        kLoopPitchPct,
        kHelixPitchPct,
        kItemCount
    };
    TDialogItem items[20];
    // Choice 1 makes the loops run counterclockwise, choice 2 clockwise.
    SetChoice(items[kCutOutDirection], 2988, std::clamp<float>(f.CutOutDirection, 1, 2),
              {1472, 1473});
    SetPicture(items[kCutOutDirection], "CAM_MitlGegenl_200x93.GIF", 200, 93);
    // The same limits as in the engine, which clamps again because the stored value can also come
    // from elsewhere than this dialog.
    SetDialogItem(items[kRoundingAngle], GetText(4118, -39), 'S',
                  std::clamp(+s.RoundingAngle, 5.0f, 180.0f), 5, 180, 8, 3);
    SetPicture(items[kRoundingAngle], "CAM_AbrundWink.GIF", 200, 141);
    SetSaveWithToolItem(items[kSaveWithTool], s.SaveWithTool, 'B', 4119);
    // The limit of 90 % keeps the step-over above 0: a tool radius of 3 still leaves 0.3 between
    // rings and 0.6 between lines.
    SetDialogItem(items[kOverlapPercent], GetText(4120, -39), 'S', s.OverlapPercent, 0, 90, 8, 3);
    SetPicture(items[kOverlapPercent], "CAM_Überlapp.GIF", 200, 141);
    SetDialogItem(items[kHatchAngle], GetText(4121, -39), 'S', s.HatchAngle, -180, 180, 8, 3);
    SetPicture(items[kHatchAngle], "CAM_SchraffWink.GIF", 200, 142);
    // At 0 the loops reach right up to the finishing contour and leave no material for it; 10 % of
    // a radius of 3 leaves 0.3.
    SetDialogItem(items[kFinishAllowancePct], GetText(4122, -39), 'S', f.FinishAllowancePct, 0, 100,
                  8, 3);
    SetPicture(items[kFinishAllowancePct], "CAM_SchlichtOffset.GIF", 248, 142);
    SetDialogItem(items[kLoopRadiusFactor], GetText(4123, -39), 'S', f.LoopRadiusFactor, 0.5f, 100,
                  8, 3);
    SetPicture(items[kLoopRadiusFactor], "CAM_SpiralRadius.GIF", 217, 140);
    // The lower limits here and for the loop radius keep both values above 0 for a tool with a
    // radius, as the loop generator needs. 5 % of a radius of 3 is a pitch of 0.15 per loop.
    SetDialogItem(items[kLoopPitchPct], GetText(4124, -39), 'S', f.LoopPitchPct, 5, 100, 8, 3);
    SetPicture(items[kLoopPitchPct], "CAM_HorizSteigung.GIF", 217, 140);
    SetDialogItem(items[kHelixPitchPct], GetText(4125, -39), 'S', f.HelixPitchPct, 5, 100, 8, 3);
    SetPicture(items[kHelixPitchPct], "CAM_VerSteigung.GIF", 280, 140);
    uint8_t code = 0;
    ParamDialog(DialogTitle(4133), items, kItemCount, 5, 0, code);
    if (code == EndCancel) return false;
    f.CutOutDirection =
        static_cast<uint8_t>(std::clamp<long>(std::lround(items[kCutOutDirection].value), 1, 2));
    s.RoundingAngle = items[kRoundingAngle].value;
    s.SaveWithTool = SwitchChar(items[kSaveWithTool].value);
    s.OverlapPercent = items[kOverlapPercent].value;
    s.HatchAngle = items[kHatchAngle].value;
    f.FinishAllowancePct = items[kFinishAllowancePct].value;
    f.LoopRadiusFactor = items[kLoopRadiusFactor].value;
    f.LoopPitchPct = items[kLoopPitchPct].value;
    f.HelixPitchPct = items[kHelixPitchPct].value;
    // Both groups were read whole at the start, so fields this dialog does not show, such as the
    // tool number and target layer, are written back unchanged.
    WriteParamGroup(kMillFeatureGroup, f);
    WriteParamGroup(kCamOpGroup, s);
    return true;
}

void VortexMillingCommand() {
    if (!RequireSelection()) return;
    const Str255 selection = SelectionFileName();
    const uint8_t flags = ScanPathFeatureIds(selection.view());
    // Needs exactly one path and no other flag than closed. Entries 2 to 5 depend on this, as an
    // inside and an outside exist only for a closed contour.
    const bool single = IsSinglePathFile(selection.view()) == 1 && flags == PathsClosed;
    const Str255 picture = WorkFile(kPictureFile);
    // The picture archive is optional: without it the menu shows no picture.
    const Str255 archive = WorkFile("TLVBiPrg.DAT");
    if (FileExistsQ(archive.view()))
        ExtractArchivePicture(archive, Str255("WirbelTeil.gif"), picture);
    // Checked after the extraction, and a file under 50 bytes counts as no picture, so a failed or
    // empty extraction does not reach the menu.
    const bool withPicture = FileExistsQ(picture.view()) && FileSizeBytesQ(picture.view()) >= 50;
    static constexpr struct {
        int16_t text;
        const char* key;
    } kEntries[] = {{4128, "_WIRBELFRAESEN"}, {4129, "AusbrIn"},       {4130, "AusbrAu"},
                    {4131, "Tasche"},         {4132, "_Spiraltasche"}, {4133, "Parameter"}};
    // The menu is built anew in each pass and comes back after a cancelled dialog, the parameters
    // or a disabled entry. It ends when an entry has run or the menu is left without a choice.
    for (;;) {
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = Cursor.MouseX;
        menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
        menu.title = GetText(4126, -39);
        ShortString<39> lines[11];
        lines[0] = ShortString<39>(GetText(2203, -39).view());
        lines[1] = ShortString<39>(GetText(4127, -39).view());
        // The menu only holds the address of the lines, so they have to live until ShowIconMenu
        // has returned.
        menu.extraLines = &lines;
        if (withPicture) {
            menu.picture = picture;
            menu.pictureWidth = 102;
            menu.pictureHeight = 111;
        }
        for (int k = 0; k < 6; ++k) {
            menu.texts[k] = ShortString<49>(GetText(kEntries[k].text, -39).view());
            menu.keys[k] = ShortString<20>(kEntries[k].key);
        }
        // State 1 makes an entry selectable; any other state is turned away after the menu
        // returns. Entry 1 takes open or closed paths, entries 2 to 5 a single closed one, and the
        // parameters are open at all times.
        menu.states[0] = (flags & (PathsClosed | PathsOpen)) ? 1 : 3;
        for (int k = 1; k <= 4; ++k) menu.states[k] = single ? 1 : 3;
        menu.states[5] = 1;
        menu.result = 1;
        ShowIconMenu(menu);
        const int chosen = menu.result;
        if (chosen < 1 || chosen > 6) {
            PressMarkButton();
            break;
        }
        if (menu.states[chosen - 1] != 1) continue;
        if (chosen == 6) {
            // The result is not needed: confirmed or cancelled, the menu opens again.
            EditVortexParameters();
            continue;
        }
        if (RunEntry(chosen) != kMenuAgain) break;
    }
    // Every way out of the loop passes here, so the command is ended and the extracted picture
    // removed whether or not an entry has run.
    Params.ViewOptionFlags |= 0x10;
    Program.CurrentCommand = 0;
    DeleteFileIfExistsQ(picture.view());
}

} // namespace vumo
