/*
 * Manages the pictures that can lie under the drawing: offers them in a menu, converts an image
 * file into a relief file for display and draws the picture or working relief when the view asks
 * through a hook. The menu changes Params and copies the options to the stored screen settings
 * when something changed. Three bits of Params.ViewOptionFlags select the background, and
 * ChooseBackground leaves at most one of them set. Conversion passes through the working relief's
 * own file, so loading depends on a strict order of parking, converting and restoring.
 */
#include "construct/BackgroundPicture.h"

#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HTrack.h"
#include "platform/ViewHooks.h"
#include "state/ProgramState.h"
#include "state/ScreenSettings.h"
#include "state/WorkFiles.h"
#include "vectordata/Extents.h"
#include "vectordata/HrpFile.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefPictures.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>
#include <cstdlib>

namespace vumo {

namespace {

constexpr int16_t kPictureFolderGroup = 10;
constexpr uint8_t kShowRelief = 0x02, kShowScan = 0x04, kShowPicture = 0x08;

Str255 PictureFile() {
    return WorkFile(kBackgroundPictureFile);
}
Str255 WorkRelief() {
    return WorkFile(kWorkReliefFile);
}
Str255 ReliefBackup() {
    return WorkFile(kRelief1BackupFile);
}

// The kind tells which relief to draw: 14 the converted picture in the user's display mode, 5 the
// working relief. Other kinds draw nothing here.
void DrawBackground(int16_t kind) {
    if (kind == 14) DrawReliefBackground(PictureFile().view(), Params.BackPictureMode);
    if (kind == 5) {
        Str255 relief;
        WorkReliefFileName(relief);
        // The relief core draws the working relief through the palette's grey ramp, lit when
        // the relief display is shaded; without it the picture's own grey stands in.
        if (ViewHooks.Relief.DrawBackgroundRelief)
            ViewHooks.Relief.DrawBackgroundRelief(relief.view());
        else
            DrawReliefBackground(relief.view(), 5);
    }
}

// Stores the view options and the picture's display in the settings.
void StoreBackgroundSettings() {
    // The group is read first and two fields are replaced, so the other screen settings survive
    // the write.
    auto g3 = ReadGroup<TScreenSettings>();
    g3.ViewOptionFlags = Params.ViewOptionFlags;
    g3.BackPictureMode = Params.BackPictureMode;
    WriteGroup(g3);
}

} // namespace

// Goes by the extension alone, not the content. Capitals are formed first, so photo.jpeg gives 6;
// the cast to unsigned char is needed because toupper is undefined for most negative values.
uint8_t BackgroundPictureKind(const Str255& path) {
    std::string ext(PathPart(path.view(), 'E').view());
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == ".BMP") return 1;
    if (ext == ".PCX") return 2;
    if (ext == ".HRL") return 3;
    if (ext == ".HRP") return 4;
    if (ext == ".GIF") return 5;
    if (ext == ".JPG" || ext == ".JPEG") return 6;
    return 0;
}

// The exclusive or toggles the chosen bit and the mask clears the other two background bits,
// leaving unrelated bits alone. Flags 0x03 with bit 0x08 give others 0x06 and the result 0x09.
uint8_t ChooseBackground(uint8_t flags, uint8_t bit) {
    const uint8_t others = static_cast<uint8_t>((kShowRelief | kShowScan | kShowPicture) & ~bit);
    return static_cast<uint8_t>((flags ^ bit) & ~others);
}

bool LoadBackgroundPicture() {
    const Str255 chosen = ChooseFileInGroupFolder(kPictureFolderGroup, "", 16, 0);
    if (chosen.Empty()) return false;
    const uint8_t kind = BackgroundPictureKind(chosen);
    if (kind == 0) return false;
    // The working relief is parked while the picture passes through its file.
    const Str255 relief = WorkRelief(), backup = ReliefBackup();
    // An old backup must go first: with no working relief to park, it would otherwise be moved
    // back at the end as if it were the current one.
    DeleteFileIfExists(backup.view());
    if (FileExistsChecked(relief.view())) MoveFileReplacing(relief.view(), backup.view());
    switch (kind) {
    case 2:
        ImportPcxToRelief(chosen, relief.view());
        break;
    case 3:
        CopyOrAppendFile(chosen.view(), relief.view(), false);
        break;
    case 4:
        // A truncated file is only reported here; the size test below still decides whether the
        // result is used.
        if (UnpackHrpFile(chosen.view(), relief.view()) == THrpError::Truncated)
            ShowInfo("Fehler!");
        break;
    default:
        GreyRasterToRelief(chosen,
                           kind == 1   ? PictureBmp
                           : kind == 5 ? PictureGif
                                       : PictureJpeg,
                           relief.view());
        break;
    }
    // A picture that could not be converted (the converter said why) leaves the one shown before.
    const bool converted = FileSizeBytes(relief.view()) > 128;
    if (converted) {
        const Str255 picture = PictureFile();
        // The previous picture is removed only now that its replacement exists.
        DeleteFileIfExists(picture.view());
        MoveFileReplacing(relief.view(), picture.view());
    } else {
        // Whatever a failed conversion left must not stay behind as the working relief.
        DeleteFileIfExists(relief.view());
    }
    // Runs after success and failure alike, so the parked relief returns in both cases; a backup
    // of 128 bytes or less does not count as a relief.
    if (FileSizeBytes(backup.view()) > 128) MoveFileReplacing(backup.view(), relief.view());
    return converted;
}

bool BackgroundPictureDialog() {
    enum Item : int { kBrightness, kInverted, kItemCount };
    TDialogItem items[20];
    // The size of the mode is the level and its sign the inversion, so level 4 inverted is stored
    // as -4. A stored 0 opens as level 1, and a level of at least 1 keeps the sign meaningful.
    const int level = std::clamp(std::abs(int{Params.BackPictureMode}), 1, 10);
    SetDialogItem(items[kBrightness], GetText(3889, -39), 'I', static_cast<float>(level), 1, 10, 2,
                  0);
    SetDialogItem(items[kInverted], GetText(3890, -39), 'B',
                  Params.BackPictureMode < 0 ? 1.0f : 0.0f, 0, 1, 5, 0);
    ParamDialogEx(GetText(2028, -39), items, kItemCount, Str255(), 0, 0, 0);
    // Params is still untouched at this point, so a cancel needs no undo.
    if (DialogEndCode(items) == EndCancel) return false;
    const auto chosen =
        static_cast<int16_t>(std::clamp<long>(std::lround(items[kBrightness].value), 1, 10));
    Params.BackPictureMode = items[kInverted].value != 0 ? static_cast<int16_t>(-chosen) : chosen;
    return true;
}

void BackgroundPictureMenu() {
    // Picture and relief count as present only with more than 128 bytes and a PaletteSize of at
    // least 31; the scan bitmap needs just more than 4 bytes.
    const bool picture = FileSizeBytes(PictureFile().view()) >= 129 && Gfx.PaletteSize >= 31;
    Str255 reliefName;
    WorkReliefFileName(reliefName);
    const bool relief = FileSizeBytes(reliefName.view()) > 128 && Gfx.PaletteSize > 30;
    const bool scan = FileSizeBytes(WorkFile(kScanBitmapFile).view()) > 4;
    const uint8_t flags = Params.ViewOptionFlags;
    // 3 marks a background that is not there, 1 the one switched on and 2 one that is present but
    // off.
    auto state = [&](bool present, uint8_t bit) -> int16_t {
        return !present ? 3 : (flags & bit) ? 1 : 2;
    };
    TIconMenu m;
    InitIconMenuBox(m);
    m.x = Cursor.MouseX;
    m.y = static_cast<int16_t>(Cursor.MouseY - 32);
    m.title = ShortString<49>(GetText(2028, -29).view());
    // The order fixes the result numbers 1 to 5 handled in the switch below, so both must change
    // together.
    const struct {
        int16_t text, width;
        const char* key;
        int16_t state;
    } entries[] = {{2164, -16, "Zembrolit", state(picture, kShowPicture)},
                   {2029, -29, "Relief", state(relief, kShowRelief)},
                   {2030, -29, "Scanner", state(scan, kShowScan)},
                   {2520, -20, "HGRLADEN", 1},
                   {3891, -29, "TEXEDIT", 1}};
    int i = 0;
    for (const auto& e : entries) {
        m.texts[i] = ShortString<49>(GetText(e.text, e.width).view());
        m.keys[i] = ShortString<20>(e.key);
        m.states[i] = e.state;
        ++i;
    }
    ShowIconMenu(m);
    WaitMouseRelease();
    bool changed = false;
    switch (m.result) {
    case 1:
        // An existing picture is toggled. Without one, and with neither relief nor scan to show,
        // the entry goes straight to loading.
        if (picture) {
            Params.ViewOptionFlags = ChooseBackground(flags, kShowPicture);
            changed = true;
        } else if (!relief && !scan && LoadBackgroundPicture()) {
            Params.ViewOptionFlags = ChooseBackground(flags & ~kShowPicture, kShowPicture);
            changed = true;
        }
        break;
    case 2:
        if (relief) Params.ViewOptionFlags = ChooseBackground(flags, kShowRelief), changed = true;
        break;
    case 3:
        if (scan) Params.ViewOptionFlags = ChooseBackground(flags, kShowScan), changed = true;
        break;
    case 4:
        if (LoadBackgroundPicture()) {
            // Clearing the bit first makes the toggle always switch it on; otherwise loading a new
            // picture while one is shown would hide it.
            Params.ViewOptionFlags = ChooseBackground(flags & ~kShowPicture, kShowPicture);
            changed = true;
        }
        break;
    case 5:
        changed = BackgroundPictureDialog();
        break;
    default:
        break;
    }
    // Covers the display level as well as the background bits, as both are stored together.
    if (changed) StoreBackgroundSettings();
}

void InstallBackgroundDrawing() {
    ViewHooks.ReliefBackground = DrawBackground;
}

} // namespace vumo
