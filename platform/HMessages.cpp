/*
 * Reads numbered texts from a file of fixed-size records and supplies the string helpers used to
 * fit them to a length or a width. The file handle is shared in Messages and opened on demand, so
 * GetText works without a prior OpenMessageFile. Read failures yield blanks, and the error is left
 * in PendingErrorCode.
 */
#include "platform/HMessages.h"

#include "platform/H3SYS.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"

#include <cstdio>
#include <cstring>

namespace vumo {

TMessageState Messages;
VUMO_STATE_RESET(Messages, Program, [] {
    // The file must be closed before the assignment, which would otherwise overwrite the record of
    // an open file.
    CloseMessageFile();
    Messages = TMessageState{};
});

void OpenMessageFile() {
    CloseMessageFile();
    AssignFileChecked(Messages.MessageFile, (Program.ProgramFolder + "Vumo.TX0").view());
    ResetFileChecked(Messages.MessageFile, 1, 0);
}

void CloseMessageFile() {
    if (Messages.MessageFile.state != FileState::Closed) CloseFileChecked(Messages.MessageFile);
}

// ---- Texts -------------------------------------------------------------------------------

void GetText(int16_t n, int16_t length, Str255& text) {
    // Widening to int first lets abs handle -32768. A length above 255 is cut to what a Str255 can
    // hold.
    const int count = std::min(255, std::abs(static_cast<int>(length)));
    // Whatever cannot be read stays blank, never the bytes of an earlier text.
    char buffer[255];
    std::memset(buffer, ' ', sizeof buffer);
    if (Messages.MessageFile.state == FileState::Closed) OpenMessageFile();
    uint32_t read = 0;
    if (Messages.MessageFile.state != FileState::Closed && count > 0) {
        // A negative number fails at the positioning, which reports it.
        SeekChecked(Messages.MessageFile, static_cast<int32_t>(n) * kTextRecordSize);
        if (n >= 0)
            BlockReadLongChecked(Messages.MessageFile, buffer, static_cast<uint32_t>(count), read);
        if (read < static_cast<uint32_t>(count)) {
            std::memset(buffer + read, ' ', static_cast<size_t>(count) - read);
            // Past the end of the file: reported as the failing read it is.
            if (PendingErrorCode == 0 && n >= 0) {
                PendingErrorCode = FeBlockReadWrite;
                WriteLogEntry(0, "\" -> GetText(" + std::to_string(n) + ")");
            }
        }
    }
    text = std::string_view(buffer, static_cast<size_t>(count));
    if (length < 0) text = TrimTrailingSpaces(text.view());
}

Str255 GetText(int16_t n, int16_t length) {
    Str255 text;
    GetText(n, length, text);
    return text;
}

void ReadMessageText39(uint16_t n, Str255& text) {
    GetText(static_cast<int16_t>(n), 39, text);
}

void GetTextIndented(int16_t n, int16_t length, Str255& text) {
    Str255 t;
    GetText(n, length, t);
    text = Str255("  ") + t;
}

// ---- Text buffer -------------------------------------------------------------------------

void AppendToTextBuffer(char* buffer, int16_t& counter, std::string_view text) {
    int start = std::clamp<int>(counter, 0, kTextBufferSize - 1);
    int n = static_cast<int>(text.size());
    // One byte is reserved for the closing zero: with the counter at 1020, a text of 10 characters
    // is cut to 3 and the counter ends at 1023.
    if (start + n >= kTextBufferSize) n = kTextBufferSize - 1 - start;
    if (n > 0) {
        std::memcpy(buffer + start, text.data(), static_cast<size_t>(n));
        start += n;
    }
    counter = static_cast<int16_t>(start);
    buffer[start] = 0;
}

// ---- Short string routines ---------------------------------------------------------------

Str255 Blanks(int n) {
    // The count wraps like a byte: 256 gives no blanks and -1 gives 255.
    n = ((n % 256) + 256) % 256;
    return Str255(std::string(static_cast<size_t>(std::min(n, 255)), ' '));
}

Str255 TrimLeadingBlanks(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    return Str255(text.substr(i));
}

Str255 TrimTrailingSpaces(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return Str255(text);
}

Str255 PadRight(std::string_view text, int length) {
    Str255 r(text);
    while (r.Length() < length && r.Length() < 255) r.Append(' ');
    return r;
}

Str255 PadLeft(std::string_view text, int length) {
    if (static_cast<int>(text.size()) >= length) return Str255(text);
    // A length of 300 counts as 255, so a text of 10 characters gets 245 blanks.
    return Blanks(std::min(255, length) - static_cast<int>(text.size())) + text;
}

void CutToWidth(Str255& text, int16_t width, Str255& result) {
    // A width below 1 holds nothing; waiting for the text to fit it would never end.
    if (width < 1) {
        text.SetLength(0);
    } else {
        while (!text.Empty() && TextWidthSmall(text) > width) text.SetLength(text.Length() - 1);
    }
    result = text;
}

void CutToWidthFromLeft(Str255& text, int16_t width, Str255& result) {
    // A negative width leaves both text and result untouched, whereas CutToWidth empties them.
    if (width < 0) return;
    while (!text.Empty() && TextWidthSmall(text) > width) text = CopyStr(text.view(), 2, 255);
    result = text;
}

// ---- Error texts -------------------------------------------------------------------------

Str255 ErrorTextByNumber(uint16_t n) {
    Str255 text;
    if (n <= 10000) {
        // The negative length asks GetText to trim the trailing blanks.
        GetText(static_cast<int16_t>(n), -39, text);
    } else {
        char num[16];
        // Numbers above 10000 carry an I/O result: 10002 ends in "IOResult=  2".
        std::snprintf(num, sizeof num, "%3u", static_cast<unsigned>(n - 10000));
        text = Str255(" File-Error IOResult=") + std::string_view(num).substr(0, 5);
    }
    return CopyStr(text.view(), 1, 40);
}

} // namespace vumo
