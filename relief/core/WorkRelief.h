// The working relief "RELAR0.TMR" and its companion files: copies, moves and restores that make
// relief commands undoable (the undo copy "RELAR0.BAK", the generator snapshot "RELAR00.BAK", the
// background relief "Hintergr.TMH"), clearing the working relief, and relief files of the
// program's own formats loaded into it and saved from it.
#pragma once

#include "state/Progress.h"
#include "state/VecRecords.h"
#include "vectordata/HrpFile.h"
#include "vectordata/ReliefFile.h"

#include <functional>
#include <string_view>

namespace vumo {

// Copies a file byte for byte in blocks of 200,000 bytes. True when the copy FAILED: a source
// that cannot be opened (the target is then left as it was), a target that cannot be created or
// that took fewer bytes than were read (it then holds what was written). Copying a file onto
// itself does nothing.
bool CopyFileBlocks(std::string_view source, std::string_view target);

// The generator snapshot: a copy of the working relief, the working relief moved there, and the
// snapshot moved back (used up).
bool SnapshotWorkRelief();
void MoveWorkReliefToSnapshot();
void RestoreWorkReliefSnapshot();
// Renames the working relief to the undo copy when it exists (replacing the old copy); without a
// working relief the old copy stays.
void RenameWorkReliefToBackup();
// "RELAR1.TMR" becomes "RELAR1.BAK" (the old one deleted) when it exists.
void MoveHelperReliefToBackup();
// The background relief "Hintergr.TMH", a copy of the working relief; true when it failed.
bool SaveBackgroundRelief();
// Every height of the working relief becomes 0; its header is kept. False when there is no
// working relief or it cannot be rewritten.
bool ClearWorkRelief();
// Whether any point of the working relief has a height other than 0 (false without a relief).
bool WorkReliefHoldsHeights();

// Stands beside the working relief while a picture made it: a rebuild from the relief objects,
// which starts from height 0, asks first (the objects cannot give the picture back).
inline constexpr char kWorkReliefPictureMark[] = "RELAR0.PIC";
// The mark that a picture made the working relief, set by the picture import and taken away once
// a rebuild from the objects has replaced the picture.
void MarkWorkReliefAsPicture();
void ForgetWorkReliefPicture();
// True while the mark stands and the working relief holds a height other than 0: a rebuild would
// lose it.
bool WorkReliefHoldsPicture();

// Creates the working relief of height 0 over the extents (X, Y and the depth in Z, mm) with a
// pitch of factor view pixels of a graphic area of the given size, whole steps over each span. The
// old working relief is overwritten. False (nothing written) for extents without a span, a
// relief of more than 65534 rows or columns, or a file that cannot be written.
bool CreateWorkReliefForExtents(const TExtentsPair& extents, float factor, int32_t areaWidth,
                                int32_t areaHeight);
// True when the working relief's heights come within 100 steps of the int16 limits (texts 2607,
// 2608 and 2609 warn the user).
bool IsReliefRangeNearlyFull(const TReliefHeader& header);

// ".HRP" in any letter case names a packed relief.
bool IsPackedReliefName(std::string_view fileName);
// Checks a relief file before it may become the working relief: a header (packed or not) that
// declares a relief (Empty: no rows or columns), within the size limit (TooLarge) and the free
// bytes given (NoDiskSpace, a negative count is unknown); an unpacked file that holds every row
// it declares (ShortFile) and, of float heights, at least one height that is a number (NoHeights).
THrpError CheckReliefFileToLoad(std::string_view fileName, bool packed, int64_t freeBytes);
// Makes the relief file the working relief: the working relief becomes the undo copy, then a
// packed file is unpacked into it and any other file copied byte for byte. A missing file, or one
// too short to hold a relief or refused by CheckReliefFileToLoad, changes nothing; when the file
// still gives no relief, the working relief comes back from the undo copy. Truncated: the file
// ended early and the working relief holds the rows before. beforeReplace runs once the file has
// passed its check, just before the working relief becomes the undo copy (the command keeps an undo
// step there).
THrpError LoadReliefIntoWork(std::string_view fileName, TProgress& progress,
                             const std::function<void()>& beforeReplace = {});
// Writes the working relief into the file: packed for a packed name, else byte for byte. The file
// is written whole or not at all: after a failed write (WriteFailed) or a cancel, a file of that
// name stays as it was.
THrpError SaveWorkReliefAs(std::string_view fileName, TProgress& progress);

} // namespace vumo
