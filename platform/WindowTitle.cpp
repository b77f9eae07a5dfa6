/*
 * Composes the window caption from the current program state and hands it to the window.
 * BuildWindowTitle branches on the workspace: the relief workspace takes size and name from the
 * header of the working relief file, every other one from the parameters, the project path and the
 * active layer's tool. Each call reads its sources again, so UpdateWindowTitle has to be called
 * after a change for the caption to show it.
 */
#include "platform/WindowTitle.h"

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/HMessages.h"
#include "state/ProgramState.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"

#include <cstdio>

namespace vumo {

namespace {

// A number written with at least `width` characters and three decimals, at most 10 characters.
Str255 FormatSize(float value, int width = 3) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.3f", width, static_cast<double>(value));
    // The cut drops digits from the end without rounding: 1234567.125 is printed with 11
    // characters and becomes "1234567.12".
    return Str255(std::string_view(buf).substr(0, 10));
}

Str255 JobTypeLabel() {
    auto g3 = ReadGroup<TScreenSettings>();
    switch (g3.JobType) {
    case 1:
        return " (label)";
    case 2:
        return " (plate)";
    case 3:
        return " (serial plate)";
    case 4:
        return " (panel)";
    case 5:
        return " (2D-mill)";
    case 6:
        return " (3D-stamp)";
    case 7:
        return " (relief)";
    // An unlisted job type adds nothing to the title.
    default:
        return "";
    }
}

Str255 ReliefTitle(const Str255& product, const Str255& version) {
    Str255 reliefText;
    // These stand when the file is missing or its header is short, so the title then shows 0.0mm x
    // 0.0mm and no name.
    Str255 sizeX = "0.0", sizeY = "0.0";
    const Str255 name = Program.WorkFolder + kWorkReliefFile;
    if (FileExistsChecked(name.view())) {
        // The 128-byte header of the working relief, read as 64 words.
        uint8_t header[128] = {};
        TFile f;
        AssignFileChecked(f, name.view());
        // The record size is 2 bytes, so the 64 records read below fill the 128 bytes exactly.
        ResetFileChecked(f, 2, 0);
        uint16_t read = 0;
        BlockReadChecked(f, header, 64, read);
        CloseFileChecked(f);
        if (read == 64) {
            // Copying the bytes out avoids misaligned access, as the fields lie at arbitrary
            // offsets in a byte array.
            auto u16 = [&](size_t o) {
                uint16_t v;
                std::memcpy(&v, header + o, 2);
                return v;
            };
            auto f32 = [&](size_t o) {
                float v;
                std::memcpy(&v, header + o, 4);
                return v;
            };
            // Both texts are stored with a length byte in front. The limits keep them inside their
            // fields whatever the file holds: the name in bytes 56 to 63, the description in bytes
            // 65 to 127, the header's last.
            const uint8_t nameLen = std::min<uint8_t>(header[55], 8);
            const uint8_t descLen = std::min<uint8_t>(header[64], 63);
            reliefText = std::string_view(reinterpret_cast<const char*>(header + 56), nameLen);
            if (!reliefText.Empty()) reliefText += " : ";
            reliefText += std::string_view(reinterpret_cast<const char*>(header + 65), descLen);
            // A count of n spans n - 1 steps: 501 columns at a step of 0.1 give 50.0. A count of 0
            // yields 0 instead of -1.
            const float columns = static_cast<float>(std::max(0, u16(4) - 1));
            const float rows = static_cast<float>(std::max(0, u16(2) - 1));
            // The offset cancels out except for float rounding, so the brackets can affect the
            // last digits shown.
            const float x = (columns * f32(10) + f32(22)) - f32(22);
            const float y = (rows * f32(14) + f32(26)) - f32(26);
            sizeX = FormatSize(x);
            sizeY = FormatSize(y);
        }
    }
    if (!reliefText.Empty()) reliefText = Str255(" - \"") + reliefText + "\"";
    return product + version + " - {" + sizeX + "mm x " + sizeY + "mm}" + reliefText;
}

} // namespace

Str255 FormatVersionText(float version) {
    char buf[64];
    // The number is scaled by 1000 and gets a leading blank, which separates it from the text
    // before it: 8203 gives " 8.203".
    std::snprintf(buf, sizeof buf, " %4.3f", static_cast<double>(version / 1000.0f));
    return Str255(buf);
}

Str255 BuildWindowTitle(float version) {
    const Str255 versionText = FormatVersionText(version);
    const Str255 product = GetProductName();
    if (Program.Workspace == WorkspaceRelief) return ReliefTitle(product, versionText);

    TToolRecord tool{};
    const int16_t layer = Params.ActiveLayer;
    // A layer outside 0 to 199 never indexes the table; the tool then stays zeroed and the title
    // says so below.
    if (layer >= 0 && layer < 200) {
        tool = ReadGroup<TToolTable>().Tools[layer];
    }
    // The length byte is limited to 30 before the name is viewed, so a damaged length cannot run
    // past that.
    Str255 toolText =
        TrimTrailingSpaces(std::string_view(tool.Name.s, std::min<uint8_t>(tool.Name.len, 30)));
    // Both values must be zero; a tool with either one set keeps its name, even an empty one,
    // which then adds nothing.
    if (tool.WSt == 0 && tool.FEt == 0.0f) toolText = "NO TOOL!";
    if (!toolText.Empty()) toolText = CopyStr((Str255(" - \"") + toolText + "\"").view(), 1, 30);

    ShortString<255> project;
    ReadParamGroup(26, project);
    const TAreaRect& area = Params.WorkArea;
    const Str255 width = FormatSize(area.upperRight.X - area.lowerLeft.X);
    const Str255 height = FormatSize(area.upperRight.Y - area.lowerLeft.Y);
    return product + JobTypeLabel() + versionText + " - [" + ShownPath(project.view()) + "] - {" +
           width + "mm x " + height + "mm}" + toolText;
}

void UpdateWindowTitle(float version) {
    SetWindowTitle(BuildWindowTitle(version));
}

// The product and what it is for, in the language of the message file.
Str255 GetProgramTitle() {
    return GetProductName() + " - " + GetText(4401, -39);
}

Str255 GetVersionLine() {
    int32_t major, minor, platform;
    GetWindowsVersion(major, minor, platform);
    // This text is a literal and does not follow kProgramVersion; a change of that constant leaves
    // it as it is.
    return Str255("Ver.: 8.203.0 210511 BC:");
}

} // namespace vumo
