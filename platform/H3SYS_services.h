// Small system services: the code page of the platform boundary, short strings, number
// parsing and the typed-number calculator, time and date, disks, memory, folders, starting
// programs and the clipboard.
#pragma once

#include "state/ShortString.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

struct TServicesState {
    // Text goes to the platform converted from the program's code page while this is set.
    bool AnsiConversion = true;
    // The factor of the "W" marker of EvaluateExpression (a diameter).
    float AngleFactor = 0.0f;
    // The tick by which the next WaitForInput returns at the latest (a timer of the waiting
    // loop), valid while WakePending is set.
    uint32_t WakeTick = 0;
    bool WakePending = false;
};
extern TServicesState Services;

// ---- Code page and short strings ---------------------------------------------------------
uint8_t AnsiToDosChar(uint8_t c);
void DosToAnsiChar(char* c);
void DosToAnsiBytes(char* text, int length);
template <int N> void DosToAnsiString(ShortString<N>& text) {
    DosToAnsiBytes(text.s, static_cast<int>(text.view().size()));
}

// A zero-terminated form of the text for a platform call. The text is converted in place; the
// terminator goes behind it when the capacity leaves room, otherwise the result is a copy, so
// that a text of full length is passed whole and nothing is written past it.
const char* TerminatedCopy(const char* text, int length);
template <int N> const char* ToWinPChar(ShortString<N>& text, int capacity = N) {
    DosToAnsiString(text);
    if (text.len < capacity && text.len < N) {
        text.s[text.len] = 0;
        return text.s;
    }
    return TerminatedCopy(text.s, text.len);
}
template <int N> const char* ToPChar(ShortString<N>& text, int capacity = N) {
    if (text.len < capacity && text.len < N) {
        text.s[text.len] = 0;
        return text.s;
    }
    return TerminatedCopy(text.s, text.len);
}
Str255 PCharToShortStr(const char* text);
template <int N> void SetShortStrLength(ShortString<N>& text, int n) {
    text.SetLength(n);
}
Str255 CopyShortStr(std::string_view text, int index, int count);
std::string CopyLongStr(std::string_view text, int index, int count);

// Number parsing of the run-time: errorPos 0 when the whole text is a number, else the position
// (from 1) of the first character that is not.
int32_t ValInt(std::string_view text, int16_t& errorPos);
float ValFloat(std::string_view text, int16_t& errorPos);
int64_t MultiplyToInt64(int32_t a, int32_t b);
// The typed-number calculator: strictly left to right, no precedence, no brackets.
float EvaluateExpression(std::string_view text, int16_t& errorPos);

// ---- Time and date -----------------------------------------------------------------------
void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths);
void GetHundredths(uint16_t& hundredths);
Str255 FormatTime();                                                               // "hh:mm:ss h "
void GetDate(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& dayOfWeek); // 1 Sunday
Str255 FormatDate();                                                               // "dd.mm.yy  "
uint32_t GetTicks();
void Delay(uint32_t ms);
// The wait of every loop that waits for the user: sleeps until input arrives, a timer that the
// loop registered (WakeWaitWithin) is due or ms have passed, whichever comes first. While a key
// waits in the buffer or a mouse button is held it only pauses a millisecond, as a polling step
// did: held buttons repeat and drag by time. Never for the Esc poll of long work, which must
// not block.
void WaitForInput(uint32_t ms);
// The longest wait of a loop without a timer of its own: it still looks round twice a second.
constexpr uint32_t kInputWaitLimitMs = 500;
// A timer of the waiting loop (a blinking caret, a repeat, a scheduled redraw): the next
// WaitForInput returns within ms.
void WakeWaitWithin(uint32_t ms);

// ---- Disks and memory --------------------------------------------------------------------
int64_t GetDiskFree(int16_t drive); // 0 the current drive, 1 A, 2 B, 3 C ...; -1 unknown
int64_t GetDiskSize(int16_t drive);
int64_t DiskFreeOfLetter(char letter);
int64_t GetFreeMemory();
int64_t GetFreeMemoryBytes();

// ---- Folders and names -------------------------------------------------------------------
void GetProgramPath(Str255& path, int capacity);
void ChangeDir(std::string_view path);
Str255 GetWindowsDir();
Str255 GetProgramFilesDir();
Str255 GetWindowsUserName();
Str255 GetWindowsComputerName();
void FreeLibraryIfLoaded(uintptr_t& handle);

// ---- Starting programs -------------------------------------------------------------------
// Splits a command line into its program and arguments (blanks separate, double quotes group).
std::vector<std::string> SplitCommandLine(std::string_view commandLine);
void RunProgram(const Str255& commandLine);
bool RunProgramWait(const Str255& commandLine, bool hidden);
void RunProgramWaitClick(const Str255& commandLine, int16_t wait);

// ---- Clipboard ---------------------------------------------------------------------------
void CopyTextToClipboard(const Str255& text);
Str255 PasteTextFromClipboard();
// The same for texts of any length (the program's text editor), in the Windows code page.
void CopyLongTextToClipboard(std::string_view text);
std::string PasteLongTextFromClipboard();
bool ClipboardHasBitmap();
bool ClipboardBitmapToScanFile();

} // namespace vumo
