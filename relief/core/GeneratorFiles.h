// The names of the files that relief objects keep in the "PROJECT" folder of the work folder
// (profiles, reliefs): a stored name resolved to the file to use, a chosen file stored by its
// name alone; and the small text services of the generator dialogs and the relief info panel.
#pragma once

#include "state/ShortString.h"

#include <cstdint>

namespace vumo {

// The work folder's "PROJECT" folder with its closing backslash.
Str255 ProjectFolderPath();

// A stored profile name made usable (a usable profile file holds at least 18 bytes): a bare
// name lies in "PROJECT"; a name with a folder takes the file of that name in "PROJECT" when it
// is usable, keeps its own when that is usable, else becomes empty. A name without a name part
// says so ("Dateinamen ... nicht gefunden!") and becomes empty. At most maxLength characters.
void ResolveProjectFileName(Str255& name, int maxLength);
// The same for relief files (usable: more than the 128-byte header), without a message.
void ResolveProjectReliefName(Str255& name, int maxLength);
// A name in "PROJECT" is stored as name and extension; a name without name part becomes ".PLI"
// (".HRL" for reliefs).
void StripProjectFolder(Str255& name, int maxLength);
void StripProjectReliefFolder(Str255& name, int maxLength);

// The digits of v in groups of three from the right, joined by ".".
Str255 FormatThousands(int32_t v);
// 0 the No text, 1 the Yes text, other values empty; no leading blanks.
Str255 YesNoLabel(int32_t value);

} // namespace vumo
