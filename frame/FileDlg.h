// The program's one file choice, ChooseFile: the self-drawn file dialog (frame/FileDialog) with
// the class's title, filter and extension check.
#pragma once

#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

// defaultName: a start folder (ending in a backslash) or a proposed name, possibly with its
// folder. extension: the default extension of classes 0 and 10 (".SLD"). fileClass: the filter
// class (0 the given extension, 4 drawings and vector files ".SLD.RO1.H2R", 10 the given
// extension or any). mode: 0 open (title message 598), 1 save (739), 2 open (3375), 3 open
// (3373). path: in save mode a name on entry is proposed in place of defaultName; on return the
// chosen full path with its extension in upper case, or empty when the user cancelled or the
// extension does not belong to the class (message 1091). In the open modes the file must exist.
void ChooseFile(const Str255& defaultName, const Str255& extension, uint8_t fileClass, uint8_t mode,
                Str255& path);

} // namespace vumo
