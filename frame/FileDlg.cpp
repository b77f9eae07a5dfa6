#include "frame/FileDlg.h"

#include "frame/pVumo.h"
#include "platform/D_Fenster.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"

#include <string>

namespace vumo {

namespace {
constexpr int16_t kFieldWidth = 80;

int16_t TitleOfMode(uint8_t mode) {
    switch (mode) {
    case 1:
        return 739;
    case 2:
        return 3375;
    case 3:
        return 3373;
    default:
        return 598;
    }
}

// A name that starts at a root; any other name lies in the start folder.
bool IsAbsolute(std::string_view name) {
    return (!name.empty() && (name[0] == '\\' || name[0] == '/')) ||
           (name.size() >= 2 && name[1] == ':');
}

// The extension of a name with its point, or empty.
std::string_view ExtensionOf(std::string_view name) {
    const size_t dot = name.rfind('.');
    const size_t sep = name.find_last_of("\\/:");
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) return {};
    return name.substr(dot);
}

// Asks for the name in a popup; false when cancelled.
bool AskName(uint8_t mode, Str255& name) {
    int16_t cx = 0, cy = 0;
    GetScreenCentreCell(cx, cy);
    TPopupWindow popup;
    popup.x1 = static_cast<int16_t>(cx - (kFieldWidth * 8) / 2 - 16);
    popup.x2 = static_cast<int16_t>(cx + (kFieldWidth * 8) / 2 + 16);
    popup.y1 = static_cast<int16_t>(cy - 48);
    popup.lineCount = 5;
    popup.y2 = static_cast<int16_t>(popup.y1 + 16 * popup.lineCount - 1);
    popup.cellAligned = 1;
    OpenPopup(popup);
    DrawPopupFrame(popup, GetText(TitleOfMode(mode), -39));
    const int16_t column = static_cast<int16_t>((popup.x1 + 16) / 8),
                  row = static_cast<int16_t>((popup.y1 + 40) / 16);
    uint8_t end = 0;
    EditTextField(column, row, kFieldWidth, 0, name, 261, 274, end);
    ClosePopup(popup);
    return end == EndAccept;
}
} // namespace

Str255 FileClassExtensions(uint8_t fileClass, const Str255& extension) {
    switch (fileClass) {
    case 0:
        return extension;
    case 1:
        return ".RO1.H2R";
    case 2:
        return ".RO1";
    case 3:
        return ".H2R";
    case 4:
        return ".SLD.RO1.H2R";
    case 5:
        return ".PLI";
    case 10:
        return extension.Empty() || extension == ".*" ? Str255(".*") : extension;
    case 11:
        return ".WZB";
    case 17:
        return ".AKV";
    default:
        return ".*";
    }
}

bool ExtensionInClass(const Str255& extensions, const Str255& extension) {
    const std::string_view list = extensions.view();
    size_t at = 0;
    while (at < list.size()) {
        // An entry: up to five characters, ending before the next point.
        size_t len = 1;
        while (len < 5 && at + len < list.size() && list[at + len] != '.') ++len;
        Str255 entry(list.substr(at, len));
        while (entry.len > 0 && entry[entry.len] == ' ') --entry.len;
        UpperCaseUmlauts(entry);
        if (entry.Empty()) break;
        if (entry == extension || (entry.len >= 2 && entry[2] == '*') || entry == ".???")
            return true;
        at += len;
    }
    return false;
}

void ChooseFile(const Str255& defaultName, const Str255& extension, uint8_t fileClass, uint8_t mode,
                Str255& path) {
    const Str255 initial = (mode == 1 && !path.Empty()) ? path : defaultName;
    // A start folder proposes no name; a proposed name keeps its folder as the start folder.
    Str255 folder, name;
    const size_t sep = initial.view().find_last_of("\\/");
    if (!initial.Empty() && DirectoryExistsChecked(initial.view())) {
        folder = initial;
        if (folder[folder.len] != '\\' && folder[folder.len] != '/') folder += "\\";
    } else if (sep != std::string_view::npos) {
        folder = initial.view().substr(0, sep + 1);
        name = initial.view().substr(sep + 1);
    } else {
        name = initial;
    }
    if (name.view().find('*') != std::string_view::npos) name = "";
    if (folder.Empty()) folder = Program.WorkFolder;
    const Str255 extensions = FileClassExtensions(fileClass, extension);
    path = "";
    for (;;) {
        Str255 typed = name;
        if (!AskName(mode, typed)) break;
        typed = TrimTrailingSpaces(TrimLeadingBlanks(typed.view()).view());
        if (typed.Empty()) continue;
        Str255 full = IsAbsolute(typed.view()) ? typed : folder + typed.view();
        if (ExtensionOf(full.view()).empty() && extensions.len >= 2 && extensions[2] != '*') {
            // The class's first extension.
            size_t n = 1;
            while (n < extensions.view().size() && extensions.view()[n] != '.') ++n;
            full += extensions.view().substr(0, n);
        }
        // The extension in upper case.
        const std::string_view ext = ExtensionOf(full.view());
        Str255 upper(ext);
        UpperCaseUmlauts(upper);
        full.len = static_cast<uint8_t>(full.len - ext.size());
        full += upper.view();
        if (mode != 1 && !FileExistsChecked(full.view())) {
            // The open dialogs take only a file that exists.
            name = typed;
            continue;
        }
        path = full;
        break;
    }
    if (!path.Empty()) {
        const Str255 ext(ExtensionOf(path.view()));
        if (!ExtensionInClass(extensions, ext)) {
            ShowInfo(GetText(1091, -39));
            path = "";
        }
    }
    WaitMouseRelease();
    ClearKeyBuffer();
    Delay(20);
    WaitMouseRelease();
}

} // namespace vumo
