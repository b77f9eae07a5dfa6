// The file note: four lines of at most 50 characters that drawings (".SLD", at byte 175), tool
// libraries (".WZB") and compensation sets (".AKV", both at byte 0) carry. The record has the
// same 204-byte layout in memory and in the files; a note with a length byte above 50 is no note.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vumo {

constexpr int kFileNoteLines = 4;
constexpr int kFileNoteLineLength = 50;
constexpr int kFileNoteSize = 204;

// The four lines as they stand in a note and at the end of the drawing header.
using TFileNoteLines = ShortString<kFileNoteLineLength>[kFileNoteLines];

struct TFileNote {
    TFileNoteLines Line;
};
static_assert(sizeof(TFileNote) == kFileNoteSize);

// Whether all four length bytes are at most 50.
bool FileNoteValid(const ShortString<kFileNoteLineLength> (&lines)[kFileNoteLines]);
// Line 1, CR LF, line 2, CR LF, line 3, CR LF, line 4; empty for an invalid note.
std::string FileNoteText(const ShortString<kFileNoteLineLength> (&lines)[kFileNoteLines]);
// Clears the note to zero bytes and stores lines 1-4 of text (lines end in CR LF or LF), each cut
// to 50 characters.
void SetFileNoteText(ShortString<kFileNoteLineLength> (&lines)[kFileNoteLines],
                     std::string_view text);

// The offset of the note in a file of the given extension (".sld" 175, ".akv" and ".wzb" 0, any
// case), or -1 for files without a note.
int FileNoteOffset(std::string_view extension);
// Reads the note of a file; false (and a cleared note) when the file is missing, short or its
// note invalid.
bool ReadFileNote(std::string_view fileName, TFileNote& note);
// Writes the note into an existing file at its offset, leaving the rest of the file as it is.
bool WriteFileNote(std::string_view fileName, const TFileNote& note);
// The note of a ".sld", ".akv" or ".wzb" file as text, or empty.
std::string ReadFileNoteText(std::string_view fileName, std::string_view extension);

} // namespace vumo
