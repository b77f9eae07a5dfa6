// The File commands of the drawing: open, merge, recent files, save and save as, the file note,
// and the save questions.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// Opens name as the drawing in work (flags bit 0: merge it instead): an ".SLD" file through the
// drawing reader, any other vector file through the vector import; then the name becomes the
// drawing's name (parameter group 26, window title). False when a drawing file was refused or the
// load was cancelled before anything changed: the drawing in work is as it was.
bool OpenDrawingFile(const Str255& name, uint8_t flags);
// Asks for a file (open dialog, class 4) and opens (flags 0) or merges (flags 1) it.
void ImportDrawingFile(uint8_t flags);
// askName 1 always asks for the name, 0 saves under the known ".SLD" name. True when the drawing
// was written.
bool SaveDrawingAs(uint8_t askName);
void OpenDrawingCommand(); // 3011
void RecentFilesMenu();    // 3012
void EditFileNote();       // 1311
// The drawing holds paths or text lines that its file does not hold as they stand: it has no
// drawing name, or a save now would write something else than the file holds.
bool DrawingHasUnsavedChanges();
bool AskSaveDrawing();
bool AskSaveBeforeOpen();
void AddRecentFile(const Str255& name, bool mustExist);
bool IsDrawingOrVectorFile(std::string_view name);
Str255 RecentMenuText(const Str255& name);
void ExportPathFileAsDrawing(const Str255& pathFile, uint8_t mode);

} // namespace vumo
