// The numbered file classes of the file dialog: each class gives the dialog's filter (pairs of
// description and pattern, each followed by "|") and the list of extensions that a chosen name
// must carry. The rules here are pure so that the dialog and its callers share one reading of
// them: the default extension of a pattern, the extension a typed name receives, and the final
// check that upper-cases a name's extension and tests it against the class.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// The filter string of a class. extension is the caller's extension argument (".SLD"), used by
// classes 0 and 10.
std::string FileClassFilter(uint8_t fileClass, std::string_view extension);
// The extension list of a class (".SLD.RO1.H2R"), checked by CheckChosenExtension.
std::string FileClassExtensionList(uint8_t fileClass, std::string_view extension);
// Whether the dialog offers its preview for a class (never in save mode).
bool PreviewAllowed(uint8_t fileClass, std::string_view extension, bool saveMode);
// The dialog's title message of a mode: 0 open (598), 1 save (739), 2 open (3375), 3 open (3373).
int16_t FileDialogTitle(uint8_t mode);

// One filter entry: its description, its patterns in lower case ("*.jpg;*.jpeg") and the default
// extension of the pattern without its point ("jpg"; empty for "*.*").
struct TFileFilter {
    std::string description;
    std::string pattern;
    std::string defaultExtension;
};
std::vector<TFileFilter> SplitFileFilter(std::string_view filter);
// Whether a bare file name matches one of the ";"-separated patterns, case-insensitively.
bool NameMatchesPattern(std::string_view pattern, std::string_view name);

// The extension of a name with its point ("." for a name ending in a point), or empty.
std::string_view NameExtension(std::string_view name);
// A typed name as the dialog accepts it: a name with an extension stays; a name ending in "."
// gets the default extension; a name without an extension gets "." and the default extension.
// Without a default extension the name stays as typed.
std::string WithDefaultExtension(std::string_view name, std::string_view defaultExtension);
// The final check: an empty path stays empty; otherwise the extension is upper-cased (umlauts
// included) and the path is kept when the extension belongs to the list, else emptied. Returns
// false only when a non-empty path was rejected (the caller shows message 1091).
bool CheckChosenExtension(Str255& path, std::string_view extensionList);

} // namespace vumo
