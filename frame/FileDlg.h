// The program's one file dialog, ChooseFile, in its least form: a popup with the dialog's title
// and one input line in which the user types the file name (Enter or a left click accepts, Esc
// or a right click cancels). A name without a folder lies in the start folder; a name without an
// extension gets the class's first extension. The full dialog with folders, previews and the file
// note replaces the popup later behind the same interface.
#pragma once

#include "platform/ShortString.h"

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

// The extension list of a class (".SLD.RO1.H2R" for class 4) and whether an extension (upper
// case, with its point) belongs to it.
Str255 FileClassExtensions(uint8_t fileClass, const Str255& extension);
bool ExtensionInClass(const Str255& extensions, const Str255& extension);

} // namespace vumo
