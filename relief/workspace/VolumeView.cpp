/*
 * Shows the material that a vector file's tools remove, by building it as a relief in place of the
 * working relief and handing it to the ordinary relief views. ShowLayerVolumeView checks that the
 * active layer has data and a tool to cut with, and ShowVolumeViewMenu collects the settings,
 * builds the relief, shows it and cleans up. TBorrowedRelief notes whether a working relief
 * existed before the build and puts that state back after the view has closed. The settings are
 * kept between calls inside the parameter group of the path view.
 */
#include "relief/workspace/VolumeView.h"

#include "kernel/ToolShape.h"
#include "kernel/ToolTable.h"
#include "platform/DisplaySchemes.h"
#include "platform/DisplaySettings.h"
#include "platform/FileUtils.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "relief/core/ReliefCoreServices.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/ReliefObjectCommands.h"
#include "relief/generators/ToolStamping.h"
#include "relief/workspace/ReliefRenderView.h"
#include "relief/workspace/SurfaceViewCommands.h"
#include "state/LayerState.h"
#include "state/ProgramState.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/ViewRedraw.h"

#include <cstddef>
#include <cstring>

namespace vumo {

namespace {

constexpr uint16_t kNoData = 42, kNoTool = 508;
constexpr int16_t kVolumeTitle = 1055;
// Indexed by the resolution choice, so the order has to match the values 0 to 5 that
// ChooseVolumeRaster returns.
constexpr int16_t kRasterTexts[6] = {1051, 1043, 270, 1052, 1053, 1054};
// The view kind of the relief in the CAD view.
constexpr int16_t kReliefViewKind = 7;

Str255 Text(int16_t n, int16_t width = 39) {
    return GetText(n, static_cast<int16_t>(-width));
}

void PlaceAtMouse(TIconMenu& menu) {
    InitIconMenuBox(menu);
    // Opens at the pointer, 32 pixels higher, so the menus follow the mouse from one showing to
    // the next.
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
}

void SetEntry(TIconMenu& menu, int entry, const Str255& text, const char* key, int16_t state) {
    // Entries count from 1 as the menu's result does, while the arrays start at 0. Texts are cut
    // to 49 characters.
    menu.texts[entry - 1] = text.view().substr(0, 49);
    menu.keys[entry - 1] = key;
    menu.states[entry - 1] = state;
}

// A layer without tool records is cut with the layer's tool: it needs a shape to cut with.
bool ActiveLayerToolCanCut() {
    TToolRecord tool;
    GetTool(LayerFiles.ActiveLayer, tool);
    // A profile of one point or none has no extent to cut with.
    return BuildToolProfile(tool).size() > 1;
}

void RedrawForDisplaySettings(const Str255& file, uint8_t) {
    RedrawFile(file, 2);
}

// The user's working relief while the volume relief stands in for it: put back byte for byte,
// and no relief left behind where there was none.
struct TBorrowedRelief {
    bool Had = false;
    bool Moved = false;
    void Remember() {
        // A file no longer than its header holds no heights and counts as no relief.
        Had = FileSizeBytes(WorkFile(kWorkReliefFile).view()) >
              static_cast<int32_t>(sizeof(TReliefHeader));
    }
    void GiveBack() const {
        // Moved is set after a successful build alone; if the build failed, the files are left as
        // they are. Otherwise Had decides between restoring the backup and deleting the volume
        // relief.
        if (!Moved) return;
        if (Had) {
            RestoreWorkReliefBackup();
        } else {
            DeleteFileIfExists(WorkFile(kWorkReliefFile).view());
        }
    }
};

constexpr size_t kVolumeSettingsAt = 127;
static_assert(offsetof(TPathViewSettings, Reserved125) + 2 == kVolumeSettingsAt &&
                  sizeof(TVolumeViewSettings) == 6,
              "the volume view's settings lie in the path view's free bytes");

} // namespace

TVolumeViewSettings ReadVolumeViewSettings() {
    const TPathViewSettings group = ReadGroup<TPathViewSettings>();
    TVolumeViewSettings s;
    // Copied as bytes because offset 127 is odd and an int16 there would not be aligned. The
    // values come back unchecked.
    std::memcpy(&s, reinterpret_cast<const uint8_t*>(&group) + kVolumeSettingsAt, sizeof s);
    return s;
}

void WriteVolumeViewSettings(const TVolumeViewSettings& s) {
    // The whole group is read first and written back with six bytes changed, so the path view's
    // own settings survive.
    TPathViewSettings group = ReadGroup<TPathViewSettings>();
    std::memcpy(reinterpret_cast<uint8_t*>(&group) + kVolumeSettingsAt, &s, sizeof s);
    WriteGroup(group);
}

Str255 VolumeExtentText(int16_t extent) {
    return Text(extent == 0 ? 1049 : 1050, 20);
}

Str255 VolumeRasterText(int16_t raster) {
    // Choice 6 has a text as well, although ChooseVolumeRaster does not offer it; other values
    // give an empty text.
    if (raster >= 0 && raster <= 5) return Text(kRasterTexts[raster], raster == 2 ? 8 : 20);
    if (raster == 6) return Text(3149, 20);
    return Str255();
}

int16_t ChooseVolumeRaster() {
    TIconMenu menu;
    PlaceAtMouse(menu);
    menu.title = Text(298, 20).view();
    // Entry n stands for choice n - 1. Entry 3, choice 2, gets a state of its own below, and it is
    // also the choice that a cancel falls back to.
    for (int i = 0; i < 6; ++i) SetEntry(menu, i + 1, VolumeRasterText(int16_t(i)), "", 1);
    menu.states[2] = 50;
    ShowIconMenu(menu);
    WaitMouseRelease();
    if (menu.result < 1 || menu.result > 6) return 2;
    return static_cast<int16_t>(menu.result - 1);
}

void RunVolumeReliefMenu() {
    for (;;) {
        // The menu is built anew in each pass, so it opens where the mouse is after the last
        // command. A result of 0 or less ends the loop; an unknown positive one shows the menu
        // again.
        TIconMenu menu;
        PlaceAtMouse(menu);
        menu.title = Text(kVolumeTitle, 30).view();
        SetEntry(menu, 1, Text(1057, 30), "1PaletteAusw", 1);
        SetEntry(menu, 2, Text(738, 12), "1GrafikZoomP", 1);
        SetEntry(menu, 3, Text(1058, 30), "1CursPosZ", 1);
        SetEntry(menu, 4, Text(1059, 30), "1RelHoehenLin", 1);
        SetEntry(menu, 5, Text(1671, 20), "1ProjNormZoom", 1);
        SetEntry(menu, 6, Text(1042, 30), "1SpeichUnter", 1);
        SetEntry(menu, 7, Text(1037, 30), "1RenderLicht", 1);
        ShowIconMenu(menu);
        WaitMouseRelease();
        switch (menu.result) {
        case 1:
            DisplaySettingsDialog(RedrawForDisplaySettings);
            break;
        case 2:
            RedrawViewRepeating(Str255(), kReliefViewKind);
            break;
        case 3:
            ProbeReliefHeightCommand();
            break;
        case 4:
            DrawReliefHeightLines();
            break;
        case 5:
            RunReliefProjectionView();
            break;
        case 6:
            SaveReliefCommand();
            break;
        case 7:
            ReliefViewMenu();
            break;
        default:
            if (menu.result <= 0) return;
            break;
        }
    }
}

void ShowVolumeViewMenu(const Str255& fileName) {
    TVolumeViewSettings settings = ReadVolumeViewSettings();
    bool confirmed = false;
    for (;;) {
        TIconMenu menu;
        PlaceAtMouse(menu);
        menu.title = Text(kVolumeTitle, 30).view();
        menu.picture = "VOLUMENANSICHT";
        menu.pictureWidth = 160;
        menu.pictureHeight = 60;
        ShortString<39> lines[11];
        lines[0] = Text(2214, 29).view();
        lines[1] = Text(2215, 29).view();
        menu.extraLines = &lines;
        // The texts are made from the current settings in each pass, which is how a switched entry
        // shows its new value.
        SetEntry(menu, 1, Text(1056, 20) + " " + VolumeExtentText(settings.Extent), "1GRENZEN", 1);
        SetEntry(menu, 2, Text(298, 20) + " " + VolumeRasterText(settings.Raster), "1Zembrolit", 1);
        SetEntry(menu, 3,
                 Text(kVolumeTitle, 30) + ": " + Str255(settings.Display == 0 ? "Surf" : "Relief"),
                 "1ProjVolumen", 1);
        SetEntry(menu, 4, Text(1950, 30), "1OK", 33);
        ShowIconMenu(menu);
        WaitMouseRelease();
        if (menu.result == 1) {
            settings.Extent = settings.Extent == 0 ? 1 : 0;
        } else if (menu.result == 2) {
            settings.Raster = ChooseVolumeRaster();
        } else if (menu.result == 3) {
            settings.Display = settings.Display == 0 ? 1 : 0;
        } else if (menu.result >= 4) {
            confirmed = true;
            break;
        } else {
            break; // cancelled, or the menu was taken away (a repaint ends it too)
        }
    }
    // Written after a cancel too: the switches made in the menu are kept even if no view is
    // opened.
    WriteVolumeViewSettings(settings);
    HideMouseCursor();
    Cursor.CursorKind = 4;
    if (confirmed) {
        // Both flags are cleared while the volume relief stands in for the user's and put back to
        // their old values afterwards, whether or not the build succeeded.
        const uint8_t vecShown = ReliefDisplay.ReliefVecShown;
        const uint8_t vec2Shown = ReliefDisplay.ReliefVec2Shown;
        ReliefDisplay.ReliefVecShown = 0;
        ReliefDisplay.ReliefVec2Shown = 0;
        TDisplayCurves curves{};
        ReadParamGroup(74, curves);
        ApplyDisplayScheme(ReadGroup<TScreenSettings>().DisplayScheme, curves);
        TBorrowedRelief borrowed;
        // Has to come before the build, because afterwards the file's size would be that of the
        // volume relief.
        borrowed.Remember();
        TScreenProgress progress;
        const TVolumeResult built = CreateReliefFromVectorFile(
            fileName.view(), settings.Extent != 0, settings.Raster, false, progress);
        // An error skips the view and leaves Moved false, so GiveBack does nothing. Otherwise
        // either view runs until the user closes it, and the volume relief has to stay in the work
        // file for that long.
        if (built.Error == TVolumeError::None) {
            borrowed.Moved = true;
            if (settings.Display == 0) {
                ShowRelief3DView();
            } else {
                DrawWorkRelief();
                RunVolumeReliefMenu();
            }
        }
        ReliefDisplay.ReliefVecShown = vecShown;
        ReliefDisplay.ReliefVec2Shown = vec2Shown;
        borrowed.GiveBack();
    }
    // Runs after a cancel as well, so the normal view returns on each way out.
    RedrawViewKind(2);
}

void ShowLayerVolumeView() {
    const Str255 file = CurrentLayerFileName();
    // The selection is merged back before the size check, since a layer whose elements are all
    // selected could otherwise look empty.
    MergeSelectionInto(file);
    if (FileSizeBytes(file.view()) < static_cast<int32_t>(sizeof(TVectorRecord))) {
        ShowErrorByNumber(kNoData);
        return;
    }
    // Tool records in the file are enough. The layer's own tool is examined only when there are
    // none, and if that has no usable profile either, a message takes the place of the menu.
    if (FileHasToolRecords(file.view()) || ActiveLayerToolCanCut()) {
        ShowVolumeViewMenu(file);
    } else {
        ShowInfo(Text(kNoTool));
    }
}

} // namespace vumo
