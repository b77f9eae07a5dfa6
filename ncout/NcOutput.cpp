// Naming of NC output and the output with the stored controller.
#include "ncout/NcOutput.h"

#include "frame/VumoPar.h"
#include "ncout/DINISO.h"
#include "ncout/DINISO_tables.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HMessages.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace vumo {

ShortString<4> DefaultNcExtension(int32_t code) {
    if (code == 0) {
        TNcOutputSettings settings{};
        ReadNcOutputSettings(settings);
        return ShortString<4>("." + settings.UserExtension.str());
    }
    if (!IsNcDialectCode(code)) return ShortString<4>();
    return ShortString<4>(kNcExtensions[DialectValue(NcTable::Extension, code)]);
}

namespace {

// The name of a path without folder and extension; a name without any "." gets one first.
std::string BareName(std::string_view path) {
    std::string name(path);
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    if (name.find('.') == std::string::npos) name += ".";
    return name.substr(0, name.find_last_of('.'));
}

bool AllDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

} // namespace

bool CheckNcOutputName(int32_t code, std::string_view path) {
    if (path.empty()) return false;
    const std::string name = BareName(path);
    if (code == 14 || code == 32) {
        if (!AllDigits(name)) {
            ShowInfo(GetText(382, -40) + "\r\n12345678  !");
            return false;
        }
        return true;
    }
    if (code == 62) {
        const bool fits = !name.empty() && name.size() <= 5 && (name[0] == 'O' || name[0] == 'o') &&
                          (name.size() == 1 || AllDigits(name.substr(1)));
        if (!fits)
            ShowInfo(GetText(1505, -40) + "\r\n" + GetText(382, -40).str() + "\r\n\"O1234\"");
    }
    return true;
}

void StoreNcOutputName(std::string_view path) {
    Str255 folder(path);
    const size_t slash = std::string_view(path).find_last_of("\\/");
    folder.SetLength(slash == std::string_view::npos ? 0 : static_cast<int>(slash) + 1);
    uint8_t group11[256] = {};
    std::memcpy(group11, &folder, sizeof folder);
    WriteParamGroup(11, group11, static_cast<uint16_t>(GetParamGroupSize(11)));
    TNcOutputSettings settings{};
    ReadNcOutputSettings(settings);
    settings.OutputFileName = path;
    WriteNcOutputSettings(settings);
}

void OutputNcAuto(std::string_view inputFile) {
    TNcOutputSettings settings{};
    ReadNcOutputSettings(settings);
    const int32_t code = settings.ControllerIndex;
    const Str255 name = settings.OutputFileName;
    if (name.Empty()) {
        ShowInfo(GetText(1675, -40));
        return;
    }
    DrawCommandBar();
    ShowStatusMessage(0, GetText(1675, -40) + name.view(), 261, 274);
    WriteNcProgram(inputFile, name.view(), PathPart(name.view(), 'N').view(), true, code);
}

} // namespace vumo
