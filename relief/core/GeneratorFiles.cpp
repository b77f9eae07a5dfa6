/*
 * Finds and names the profile and relief files of the project folder, and formats numbers and
 * yes/no answers as text. Stored names go through the Resolve functions, which use file sizes to
 * choose between the project folder and the name's own; chosen names go through the Strip
 * functions, which drop the project folder again. Names are changed in place, and any cut to
 * maxLength comes last.
 */
#include "relief/core/GeneratorFiles.h"

#include "platform/FileUtils.h"
#include "platform/H3SYS_files.h"
#include "platform/HFields.h"
#include "platform/HMessages.h"
#include "state/ProgramState.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace vumo {

namespace {

constexpr int32_t kUsableProfileBytes = 18;
constexpr int32_t kReliefHeaderBytes = 128;

struct TNameParts {
    Str255 Folder, Name, Ext;
};
TNameParts Split(std::string_view path) {
    TNameParts p;
    SplitPath(path, p.Folder, p.Name, p.Ext);
    return p;
}

// Folders compare as the host finds files: without regard to case, "/" as "\".
std::string FolderKey(std::string_view folder) {
    std::string k(folder);
    for (char& c : k)
        c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return k;
}

// A negative maxLength means no limit.
void Limit(Str255& name, int maxLength) {
    if (maxLength >= 0 && name.Length() > maxLength) name.SetLength(maxLength);
}

// Only a name in the project folder loses its folder; a file elsewhere keeps its path, without
// which it could not be found again.
void Strip(Str255& name, int maxLength, std::string_view emptyName) {
    const TNameParts p = Split(name.view());
    if (p.Name.Empty()) {
        name = emptyName;
    } else if (FolderKey(p.Folder.view()) == FolderKey(ProjectFolderPath().view())) {
        name = p.Name.str() + p.Ext.str();
    }
    Limit(name, maxLength);
}

} // namespace

Str255 ProjectFolderPath() {
    return Program.WorkFolder + "PROJECT" + "\\";
}

void ResolveProjectFileName(Str255& name, int maxLength) {
    const TNameParts p = Split(name.view());
    if (p.Name.Empty()) {
        ShowInfo(Str255("Dateinamen\r\n" + name.str() + "\r\nnicht gefunden!"));
        name = "";
        return;
    }
    const Str255 candidate = ProjectFolderPath() + p.Name + p.Ext;
    // A bare name is taken without looking whether the file exists; the sizes decide only for
    // names with a folder.
    if (p.Folder.Empty() || FileSizeBytes(candidate.view()) >= kUsableProfileBytes)
        name = candidate;
    else if (FileSizeBytes(name.view()) < kUsableProfileBytes)
        name = "";
    Limit(name, maxLength);
}

void ResolveProjectReliefName(Str255& name, int maxLength) {
    const TNameParts p = Split(name.view());
    if (p.Name.Empty()) {
        name = "";
        return;
    }
    const Str255 candidate = ProjectFolderPath() + p.Name + p.Ext;
    // Unlike with profiles, a bare name becomes empty when the project folder holds no usable file
    // for it.
    if (FileSizeBytes(candidate.view()) > kReliefHeaderBytes)
        name = candidate;
    else if (p.Folder.Empty() || FileSizeBytes(name.view()) <= kReliefHeaderBytes)
        name = "";
    Limit(name, maxLength);
}

void StripProjectFolder(Str255& name, int maxLength) {
    Strip(name, maxLength, ".PLI");
}

void StripProjectReliefFolder(Str255& name, int maxLength) {
    Strip(name, maxLength, ".HRL");
}

Str255 FormatThousands(int32_t v) {
    // Widened before llabs, as the lowest int32_t has no positive counterpart in 32 bits. For
    // -1234567 the dots go in at i = 1 and i = 4, giving -1.234.567.
    const std::string digits = std::to_string(std::llabs(static_cast<long long>(v)));
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return Str255((v < 0 ? "-" : "") + out);
}

Str255 YesNoLabel(int32_t value) {
    if (value != 0 && value != 1) return Str255();
    const Str255 t = YesNoText(value == 1 ? 'J' : 'N');
    const std::string_view v = t.view();
    const size_t first = v.find_first_not_of(' ');
    return first == std::string_view::npos ? Str255() : Str255(v.substr(first));
}

} // namespace vumo
