/*
 * Moves four-line notes between their fixed place in a file and plain text. FileNoteOffset decides
 * by extension whether a file can hold a note and where, and both reading and writing ask it
 * before they open the file. What comes from disk passes FileNoteValid before it reaches the
 * caller; FileNoteText repeats that check for lines handed to it directly.
 */
#include "platform/FileNote.h"

#include "platform/FileClasses.h"
#include "platform/H3SYS_files.h"
#include "platform/RunTime.h"

#include <cctype>
#include <cstring>

namespace vumo {

// A length byte can hold values up to 255 while a line has room for 50 characters, so a larger
// value cannot describe a stored line.
bool FileNoteValid(const ShortString<kFileNoteLineLength> (&lines)[kFileNoteLines]) {
    for (const auto& line : lines)
        if (line.len > kFileNoteLineLength) return false;
    return true;
}

std::string FileNoteText(const ShortString<kFileNoteLineLength> (&lines)[kFileNoteLines]) {
    if (!FileNoteValid(lines)) return {};
    std::string text;
    for (int i = 0; i < kFileNoteLines; ++i) {
        if (i > 0) text += "\r\n";
        text += lines[i].view();
    }
    return text;
}

void SetFileNoteText(ShortString<kFileNoteLineLength> (&lines)[kFileNoteLines],
                     std::string_view text) {
    std::memset(static_cast<void*>(lines), 0, sizeof(lines));
    size_t at = 0;
    // After a closing line feed, at equals text.size(); that gives one empty line and ends the
    // loop. With "A\r\nB" the line feed is found at 2, "A" loses its carriage return, and at
    // becomes 3 for "B".
    for (int i = 0; i < kFileNoteLines && at <= text.size(); ++i) {
        const size_t lf = text.find('\n', at);
        std::string_view line =
            text.substr(at, lf == std::string_view::npos ? text.size() - at : lf - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines[i] = line.substr(0, kFileNoteLineLength);
        if (lf == std::string_view::npos) break;
        at = lf + 1;
    }
}

int FileNoteOffset(std::string_view extension) {
    std::string lower(extension);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == ".sld") return 175;
    if (lower == ".akv" || lower == ".wzb") return 0;
    return -1;
}

namespace {
// Opens the file and moves to its note; false when it has none or it cannot be reached.
bool OpenAtNote(TFile& f, std::string_view fileName, bool forWriting) {
    const int offset = FileNoteOffset(NameExtension(fileName));
    if (offset < 0 || !OpenBytesQuietly(f, fileName, forWriting ? 2 : 0)) return false;
    Seek(f, offset);
    if (IOResult() == 0 && FilePos(f) == offset) return true;
    Close(f);
    IOResult();
    return false;
}
} // namespace

bool ReadFileNote(std::string_view fileName, TFileNote& note) {
    std::memset(static_cast<void*>(&note), 0, sizeof(note));
    const int offset = FileNoteOffset(NameExtension(fileName));
    TFile f;
    if (offset < 0 || !OpenBytesQuietly(f, fileName, 0)) return false;
    // Reading into a local record means a short or invalid note leaves the caller the zero bytes
    // set above, not half a note.
    TFileNote read;
    const bool whole = ReadBytesAt(f, offset, &read, kFileNoteSize);
    Close(f);
    IOResult();
    if (!whole || !FileNoteValid(read.Line)) return false;
    note = read;
    return true;
}

bool WriteFileNote(std::string_view fileName, const TFileNote& note) {
    TFile f;
    if (!OpenAtNote(f, fileName, true)) return false;
    uint32_t put = 0;
    BlockWrite(f, &note, sizeof(note), &put);
    // Closing before the test lets an error on closing count as a failed write too.
    Close(f);
    return IOResult() == 0 && put == kFileNoteSize;
}

std::string ReadFileNoteText(std::string_view fileName, std::string_view extension) {
    if (FileNoteOffset(extension) < 0 || !FileExistsChecked(fileName)) return {};
    TFileNote note;
    return ReadFileNote(fileName, note) ? FileNoteText(note.Line) : std::string();
}

} // namespace vumo
