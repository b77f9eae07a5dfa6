// Machine parameter files (".PAM"): the whole settings record of a machine, byte for byte, kept
// in a file of its own so that the operator can switch between machine configurations. A file
// is checked as a whole before it replaces anything.
#include "machine/SetupPages.h"

#include "machine/Maschvhf.h"
#include "platform/D_Fenster.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/ParamDefaults.h"
#include "platform/Rounding.h"
#include "state/VumoPar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace vumo {

namespace {

constexpr int16_t kParameterFolderGroup = 11;

bool Finite(float v) {
    return std::isfinite(v);
}

bool YesNoOrUnset(char c) {
    return c == 0 || c == 'J' || c == 'N' || c == 'Y' || c == 'O';
}

} // namespace

// Rejects a record whose values would break the code that uses them: numbers that are not finite,
// lengths beyond their strings, choices outside their range. LoadMachineParameterFile calls it
// before it hands the record on.
bool MachineSettingsPlausible(const TMachineSettings& s) {
    if (s.MachineType > MachineRoland2D) return false;
    if (!(Finite(s.SetupUnitFactor) && s.SetupUnitFactor > 0)) return false;
    // Short strings whose length byte exceeds their room would be read past their end.
    if (s.KuhlmannOptions.len > 15) return false;
    for (const TClampingDevice& d : s.Devices) {
        if (d.Name.len > 37) return false;
        if (!Finite(d.X) || !Finite(d.Y) || !Finite(d.Z)) return false;
    }
    // float{...} copies each value out of the packed record before it is tested.
    for (const TMachineToolEntry& t : s.Tools)
        for (const float v : {float{t.PlaceX}, float{t.PlaceY}, float{t.PlaceZ}, float{t.ApproachX},
                              float{t.ApproachY}, float{t.Length}})
            if (!Finite(v)) return false;
    for (const float v :
         {float{s.RapidFeed}, float{s.MaxFeed}, float{s.SpindleMax}, float{s.SpindleMin},
          float{s.SafeHeight}, float{s.WorkAreaX}, float{s.WorkAreaY}, float{s.WorkAreaZ},
          float{s.FourthAxisRange}, float{s.ParkX}, float{s.ParkY}, float{s.IsoRetractHeight},
          float{s.SensorX}, float{s.SensorY}, float{s.SensorStartZ}, float{s.LengthReference},
          float{s.CopySpacingX}, float{s.CopySpacingY}, float{s.ToolShift}})
        if (!Finite(v)) return false;
    // Positions are turned into steps by these values, so 0 and negative ones are refused along
    // with infinity and NaN, for all four axes.
    for (int k = 0; k < 4; ++k)
        if (!(Finite(s.Resolution[k]) && s.Resolution[k] > 0)) return false;
    // Lower case marks a reversed axis, as PointRecords uses it, and a blank is accepted. A zero
    // byte is not in the set, so a record with unset letters fails.
    for (const char c : s.AxisLetters)
        if (std::string_view("XYZAxyza ").find(c) == std::string_view::npos) return false;
    if (std::string_view("NEO ").find(s.Serial.Parity) == std::string_view::npos) return false;
    if (s.Serial.DataBits != 7 && s.Serial.DataBits != 8) return false;
    if (s.Serial.StopBits != 1 && s.Serial.StopBits != 2) return false;
    if (s.ToolLengthMethod < 1 || s.ToolLengthMethod > 3) return false;
    if (s.ClampingDevice < 1 || s.ClampingDevice > kClampingDeviceCount) return false;
    // Zero passes here: a switch that was never set is no reason to refuse the record.
    for (const char c : {s.ParkAtEnd, s.CheckWorkArea, s.ToolChanger, s.StepRepeat, s.RunView,
                         s.DustExtraction, s.CoolantSpray, s.SpindleSwitching})
        if (!YesNoOrUnset(c)) return false;
    return true;
}

// Reads into a local record and copies it to s only after the size and the values were checked, so
// s is untouched when false comes back.
bool LoadMachineParameterFile(const Str255& path, TMachineSettings& s) {
    TFile f;
    TMachineSettings loaded{};
    // Stays -1 when the file cannot be opened, and the size test after the guarded call then fails
    // the load.
    int32_t size = -1;
    bool read = GuardedCall([&] {
        AssignFileChecked(f, path.view());
        ResetFileChecked(f, 1, 0);
        if (PendingErrorCode != 0) return;
        size = FileSizeChecked(f);
        if (size == static_cast<int32_t>(sizeof loaded)) {
            uint16_t got = 0;
            BlockReadChecked(f, &loaded, sizeof loaded, got);
            if (got != sizeof loaded) size = -1;
        }
        CloseFileChecked(f);
    });
    read = read && size == static_cast<int32_t>(sizeof loaded);
    if (!read || !MachineSettingsPlausible(loaded)) return false;
    s = loaded;
    return true;
}

// Writes the record as it lies in memory. A change to the size of TMachineSettings therefore makes
// LoadMachineParameterFile refuse the files saved before it.
bool SaveMachineParameterFile(const Str255& path, const TMachineSettings& s) {
    return GuardedCall([&] {
        TFile f;
        AssignFileChecked(f, path.view());
        RewriteWholeChecked(f, 1);
        if (PendingErrorCode != 0) return;
        uint16_t written = 0;
        BlockWriteChecked(f, &s, sizeof s, written);
        CloseFileChecked(f);
    });
}

namespace {

// The file dialog with the folder of the last parameter file; the chosen folder is kept.
Str255 ChooseParameterFile(uint8_t mode) {
    Str255 folder;
    ReadParamGroup(kParameterFolderGroup, &folder, sizeof folder);
    Str255 path;
    FrameServices.ChooseFile(folder, Str255(".PAM"), 0, mode, path);
    if (!path.Empty()) {
        // The folder with its separator, whichever kind the dialog used.
        Str255 chosen = path;
        const size_t slash = path.view().find_last_of("\\/");
        // Keeps the separator: "C:\PAM\a.PAM" has its last one at index 6 and is cut to 7
        // characters, "C:\PAM\". A bare file name gives an empty folder.
        chosen.SetLength(slash == std::string_view::npos ? 0 : static_cast<int>(slash) + 1);
        WriteParamGroup(kParameterFolderGroup, &chosen, sizeof chosen);
    }
    return path;
}

void LoadEntry(TMachineSettings& s) {
    const Str255 path = ChooseParameterFile(0);
    if (path.Empty()) return;
    if (!LoadMachineParameterFile(path, s))
        ShowError(GetText(2955, -39) + "\r\n" + GetText(1256, -39) + "\r\n" + GetText(2463, -39));
    // After a failed load s still holds the previous settings, so this stores those again.
    WriteMachineSettings(s);
}

void SaveEntry(const TMachineSettings& s) {
    const Str255 path = ChooseParameterFile(1);
    if (!path.Empty()) SaveMachineParameterFile(path, s);
}

void ResetEntry(TMachineSettings& s) {
    if (!AskYesNo(GetText(1256, -39) + "\r\n" + GetText(1019, -39))) return;
    // The defaults go into the stored settings first; the read then brings them into s, which
    // would otherwise keep the old values.
    SetMachineSettingsDefaults();
    ReadMachineSettings(s);
}

// The Kuhlmann's option string: fifteen characters, one per controller option.
void EditKuhlmannOptions(TMachineSettings& s) {
    Str255 text(s.KuhlmannOptions.view());
    if (EditShortTextPopup(GetText(2528, -39), GetText(2525, -39), text, 15, 15))
        s.KuhlmannOptions = ShortString<15>(text.view().substr(0, 15));
    // Checked after a cancel too, so a string of the wrong length is reported whenever the entry
    // is used.
    if (s.KuhlmannOptions.Length() != 15) ShowInfo(GetText(1610, -39));
}

} // namespace

void RunParameterFileMenu(TSetupContext& c) {
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = static_cast<int16_t>(std::max(0, (Win.ScreenMaxX + 1) / 2 - 60));
    menu.y = static_cast<int16_t>(std::max(0, (Win.ScreenMaxY + 1) / 2 - 64));
    menu.title = ShortString<49>((GetText(1681, -20) + "/" + GetText(739, -20)).view());
    const Str255 word = GetText(1456, -20);
    menu.texts[0] = ShortString<49>((word + " " + GetText(1681, -20)).view());
    menu.keys[0] = "OEFFNEN";
    menu.texts[1] = ShortString<49>((word + " " + GetText(739, -20)).view());
    menu.keys[1] = "SpeichUnter";
    menu.texts[2] = ShortString<49>((word + " " + GetText(134, -20)).view());
    menu.keys[2] = "LOESCHEN";
    int entries = 3;
    // The fourth entry depends on the machine type; for vhf it only sets a flag that the next job
    // start acts on.
    if (c.type == MachineVhf) {
        menu.texts[3] = ShortString<49>(("vhf-" + word + " INI").view());
        menu.keys[3] = "AnwendungsDaten";
        entries = 4;
    } else if (c.type == MachineKuhlmann) {
        menu.texts[3] = ShortString<49>(GetText(2528, -39).view());
        menu.keys[3] = "Parameter";
        entries = 4;
    }
    menu.result = 1;
    ShowIconMenu(menu);
    // Results count from 1, so result 1 belongs to texts[0]. A value outside 1 to 4 changes
    // nothing.
    switch (menu.result) {
    case 1:
        LoadEntry(c.s);
        break;
    case 2:
        SaveEntry(c.s);
        break;
    case 3:
        ResetEntry(c.s);
        break;
    case 4:
        if (entries == 4 && c.type == MachineVhf) RequestVhfInit();
        if (entries == 4 && c.type == MachineKuhlmann) EditKuhlmannOptions(c.s);
        break;
    default:
        break;
    }
}

// ---- A small text popup -------------------------------------------------------------------------

bool EditShortTextPopup(const Str255& title, const Str255& prompt, Str255& text, int16_t width,
                        int16_t maximum) {
    // Rounded down to whole columns of 8 pixels, so that the field starts on a column: a prompt
    // 100 wide gives 130 / 8 * 8 = 128.
    const int promptWidth = (TextWidthSmall(prompt) + 30) / 8 * 8;
    const int w = std::max(promptWidth + 8 * width + 16, TextWidth(title) + 64);
    const int h = 94;
    TPopupWindow popup;
    // left and top are multiples of 8 and 16 because EditTextField takes a column and a row, not
    // pixels: with left 240 and promptWidth 128 the column is 368 / 8 + 1 = 47, with top 160 the
    // row is 214 / 16 + 1 = 14.
    const int left = std::max(0, ((Win.ScreenMaxX + 1 - w) / 2) / 8 * 8);
    const int top = std::max(0, ((Win.ScreenMaxY + 1 - h) / 2) / 16 * 16);
    popup.x1 = Wrap16(left), popup.x2 = Wrap16(left + w);
    popup.y1 = Wrap16(top), popup.y2 = Wrap16(top + h);
    popup.lineCount = Wrap16(h / 16 + 2);
    OpenPopup(popup);
    HideMouseCursor();
    DrawPopupFrame(popup, title);
    const TButtonRect close{1, Wrap16(popup.x2 - 26), Wrap16(top + 2), Wrap16(popup.x2 - 3),
                            Wrap16(top + 25)};
    const TButtonRect ok{1, Wrap16(popup.x2 - 52), Wrap16(top + 2), Wrap16(popup.x2 - 29),
                         Wrap16(top + 25)};
    DrawIconButton("Abbruch", close, ColourCodeToRgb(260), false);
    DrawIconButton("OK", ok, ColourCodeToRgb(260), false);
    SetColour(274);
    DrawTextSmall(Wrap16(left + 8), Wrap16(top + 54), prompt);
    const int16_t row = Wrap16((top + 54) / 16 + 1);
    const int16_t column = Wrap16((left + promptWidth) / 8 + 1);
    // The caller's text is changed only at the end, so a cancel leaves it as it was.
    Str255 edited = text;
    uint8_t code = 0;
    WaitMouseRelease(); // the click that opened the popup does not end its field
    for (;;) {
        EditTextField(column, row, width, 0, edited, 274, 261, code);
        // A click ends the field as an accept: the buttons say what it meant.
        if (GetMouseButtons() == 2 || code == EndAccept) {
            // A click on neither button leaves the code as the field set it. EndF1 counts as an
            // accept; only EndCancel discards the text.
            if (MouseInButton(close))
                code = EndCancel;
            else if (MouseInButton(ok))
                code = EndF1;
        }
        if (code == EndAccept || code == EndCancel || code == EndF1) break;
    }
    ClosePopup(popup);
    // Without this wait the click that closed the popup could reach the window behind it.
    WaitMouseRelease();
    if (code == EndCancel) return false;
    // A negative maximum counts as 0; cast to size_t it would become huge and lift the limit.
    text = Str255(edited.view().substr(0, static_cast<size_t>(std::max<int16_t>(maximum, 0))));
    return true;
}

} // namespace vumo
