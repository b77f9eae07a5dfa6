// The file dispatcher: the view commands, the imports and the exports (3100-3249) on a vector
// file, each a row of one table that names the feature's command; and the file named on the
// command line. The features reach the dispatcher through the frame's services
// (platform/FrameServices.h).
#pragma once

#include "platform/CommandTable.h"
#include "state/ShortString.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// Opens a file named as the first argument (".SLD", ".RO1", ".H2R"), after the question whether
// to save a drawing in work; other arguments and other kinds of file are ignored.
void OpenCommandLineFile(const std::vector<std::string>& arguments);
// The file dispatcher: a command on a vector file: the view commands, the imports (each after
// merging the selection back and taking an undo snapshot) and the exports (3100-3249).
// Automatic asks the operations that have an automatic variant to use their stored settings.
// False for a command that is not a file command; a pending error is shown at the end in every
// case. Formats this version does not have report that.
bool DispatchFileCommand(uint16_t command, std::string_view file, bool automatic);
// The file dispatcher's table.
using TFileCommandRun = void (*)(uint16_t command, const Str255& file, bool automatic);
std::span<const TCommandRow<TFileCommandRun>> FileCommandRows();

} // namespace vumo
