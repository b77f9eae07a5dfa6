// Projects: everything in the folder "PROJECT" below the work folder (the project drawing
// "_Project.SLD" and whatever the user keeps with it), packed into one ".PRO" file and unpacked
// again (commands 3192 close, 3194 open, 3195 save).
//
// A ".PRO" file: a format byte (2; 1 is an older form without the text blocks) and a 0, a
// 78-byte header line (" Tolvan-Project ", CR LF, the version line, blanks, CR LF), the
// drawing's file note as 200 bytes (its four lines joined by CR LF, blank-padded), then the LHA
// archive of the folder's files.
#pragma once

#include "platform/FileNote.h"

#include <string>
#include <string_view>

namespace vumo {

constexpr size_t kProjectHeaderLine = 78;
constexpr size_t kProjectNoteBlock = 200;
constexpr size_t kProjectHeaderSize = 2 + kProjectHeaderLine + kProjectNoteBlock;

std::string ProjectHeaderLine(std::string_view versionLine);
std::string ProjectNoteBlock(const TFileNoteLines& note);
// The four note lines of a note block: split at every CR, LF skipped, at most 50 characters a
// line; the fourth line takes the rest of the block.
void NoteLinesOfBlock(std::string_view block, TFileNoteLines& note);

// The whole file for an archive.
std::string ProjectFileBytes(std::string_view archive, std::string_view versionLine,
                             const TFileNoteLines& note);
// Takes a file apart; false for another format (the note is cleared then).
bool SplitProjectFile(std::string_view file, std::string& archive, TFileNoteLines& note);

// The project folder (the work folder + "PROJECT\").
std::string ProjectFolder();

// Packs the project folder into a ".PRO" file written whole or not at all; false and the reason
// when it failed.
bool SaveProjectFolder(std::string_view projectFile, std::string& why);
// Unpacks a ".PRO" file into the project folder. The file is read and its archive checked whole
// before the folder is emptied: a damaged or foreign file leaves the folder as it was.
// Returns 0, or the message number of the refusal (58 another format); why says more.
int OpenProjectFile(std::string_view projectFile, std::string& why);

// The commands.
bool SaveProject();  // 3195; true when a project file was written
void CloseProject(); // 3192
void OpenProject();  // 3194

} // namespace vumo
