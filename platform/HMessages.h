// Message texts by number from the message file "Vumo.TX0", the message boxes, and the short
// string routines for blanks, padding and trimming that the text code uses.
#pragma once

#include "platform/RunTime.h"
#include "state/ShortString.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// One record of the message file: 40 characters and CR LF; text n lies at byte n x 42.
constexpr int32_t kTextRecordSize = 42;
constexpr int32_t kTextLength = 40;

struct TMessageState {
    TFile MessageFile;       // kept open from start-up on
    std::string LastBoxText; // the text of the last box shown
};
extern TMessageState Messages;

// Opens the message file of the program folder for reading (closing an open one first).
void OpenMessageFile();
void CloseMessageFile();

// ---- Texts -------------------------------------------------------------------------------
// |length| characters of text n; a negative length removes trailing blanks. Characters that
// lie past the end of the file are blanks.
void GetText(int16_t n, int16_t length, Str255& text);
Str255 GetText(int16_t n, int16_t length);
void ReadMessageText39(uint16_t n, Str255& text);
void GetTextIndented(int16_t n, int16_t length, Str255& text);

// ---- Message boxes -----------------------------------------------------------------------
// Flags: 48 an OK box, 52 a Yes/No box. True for OK and Yes.
constexpr uint32_t MbOk = 48;
constexpr uint32_t MbYesNo = 52;

bool AskMessageBox(const Str255& caption, const Str255& text, uint32_t flags);
bool AskMessageBoxLong(const Str255& caption, const char* text, uint32_t flags);
bool AskYesNo(const Str255& text);
bool AskYesNoByNumber(int16_t n, bool& answer);
void AskYesNo2Lines(const Str255& first, const Str255& second, bool& answer);
void ShowInfo(const Str255& text);
// A long text collected for one box: at most 1023 characters and a zero byte.
constexpr int kTextBufferSize = 1024;
void AppendToTextBuffer(char* buffer, int16_t& counter, std::string_view text);
void ShowTextBuffer(const char* buffer);
void ShowErrorByNumber(uint16_t n);
Str255 ErrorTextByNumber(uint16_t n);
void ShowError(const Str255& text);
// The place of a box on the screen and of its buttons (OK, or Yes then No).
struct TBoxButton {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Str255 text;
};
struct TMessageBoxLayout {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Str255 caption;
    std::vector<std::string> lines;
    std::vector<TBoxButton> buttons;
};
TMessageBoxLayout LayoutMessageBox(std::string_view caption, const std::vector<std::string>& lines,
                                   bool yesNo);
// Waits until no mouse button is down.
void WaitButtonsReleased();

// ---- Short string routines ---------------------------------------------------------------
Str255 Blanks(int n);
Str255 TrimLeadingBlanks(std::string_view text);
Str255 TrimTrailingSpaces(std::string_view text);
Str255 PadRight(std::string_view text, int length);
Str255 PadLeft(std::string_view text, int length);
template <int N> void UpperCaseUmlauts(ShortString<N>& text) {
    for (int i = 0; i < text.len; ++i) {
        auto c = static_cast<uint8_t>(text.s[i]);
        if (c == 228)
            c = 196;
        else if (c == 246)
            c = 214;
        else if (c == 252)
            c = 220;
        else if (c >= 'a' && c <= 'z')
            c = static_cast<uint8_t>(c - 32);
        text.s[i] = static_cast<char>(c);
    }
}
// Cut characters from the end (from the start) of the text until its width in the small font
// is at most width. The caller's text is cut too. A width below 1 gives the empty text.
void CutToWidth(Str255& text, int16_t width, Str255& result);
void CutToWidthFromLeft(Str255& text, int16_t width, Str255& result);
// Sets the length byte to the last non-blank of characters 1 .. n - 1.
template <int N> void SetTrimmedLength(ShortString<N>& buffer, int n) {
    int last = 0;
    for (int i = 1; i <= n - 1 && i <= N; ++i)
        if (buffer.s[i - 1] != ' ') last = i;
    buffer.len = static_cast<uint8_t>(last);
}

} // namespace vumo
