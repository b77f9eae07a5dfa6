#include "platform/FileNote.h"

#include "platform/FileClasses.h"
#include "platform/host/HostFiles.h"

#include <cctype>
#include <cstring>

namespace vumo {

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
// Opens the file and moves to its note; -1 when it has none or cannot be reached.
int OpenAtNote(std::string_view fileName, host::OpenMode mode) {
    const int offset = FileNoteOffset(NameExtension(fileName));
    if (offset < 0) return -1;
    int err = 0;
    const int fd = host::OpenFile(fileName, mode, err);
    if (fd < 0) return -1;
    if (host::SeekFile(fd, offset, err) != offset) {
        host::CloseFile(fd, err);
        return -1;
    }
    return fd;
}
} // namespace

bool ReadFileNote(std::string_view fileName, TFileNote& note) {
    std::memset(static_cast<void*>(&note), 0, sizeof(note));
    const int fd = OpenAtNote(fileName, host::OpenMode::Read);
    if (fd < 0) return false;
    int err = 0;
    TFileNote read;
    const bool whole = host::ReadFile(fd, &read, sizeof(read), err) == kFileNoteSize;
    host::CloseFile(fd, err);
    if (!whole || !FileNoteValid(read.Line)) return false;
    note = read;
    return true;
}

bool WriteFileNote(std::string_view fileName, const TFileNote& note) {
    const int fd = OpenAtNote(fileName, host::OpenMode::ReadWrite);
    if (fd < 0) return false;
    int err = 0;
    const bool written = host::WriteFile(fd, &note, sizeof(note), err) == kFileNoteSize;
    return host::CloseFile(fd, err) && written;
}

std::string ReadFileNoteText(std::string_view fileName, std::string_view extension) {
    if (FileNoteOffset(extension) < 0 || !host::FileExists(fileName)) return {};
    TFileNote note;
    return ReadFileNote(fileName, note) ? FileNoteText(note.Line) : std::string();
}

} // namespace vumo
