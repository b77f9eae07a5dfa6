/*
 * Runs the everyday services that the rest of the program calls: text conversion, number parsing,
 * clock, waiting, disk and memory figures, folders, starting programs and the clipboard. Clock,
 * sleep, program start and clipboard go through host::Current(), and text is converted between the
 * program's code page and the host's UTF-8 on the way. The Services record is the shared state: it
 * holds the switch for DOS to ANSI conversion, the factor for angle expressions and the wake
 * deadline. WakeWaitWithin sets that deadline and the next WaitForInput uses it up. The number
 * parsers report failure through errorPos, so callers must test it before they use the result.
 */
#include "platform/H3SYS.h"

#include "platform/CodePage.h"
#include "platform/FineClock.h"
#include "platform/host/HostClock.h"
#include "platform/host/HostFiles.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace vumo {

TServicesState Services;
VUMO_STATE(Services, Program);

// ---- Code page and short strings ---------------------------------------------------------

uint8_t AnsiToDosChar(uint8_t c) {
    return MapAnsiToDos(c);
}

// Changes the character only while Services.AnsiConversion is set, whereas AnsiToDosChar maps in
// any case. DosToAnsiBytes depends on the same switch for a whole text.
void DosToAnsiChar(char* c) {
    if (Services.AnsiConversion) *c = static_cast<char>(MapDosToAnsi(static_cast<uint8_t>(*c)));
}

void DosToAnsiBytes(char* text, int length) {
    for (int i = 0; i < length; ++i) DosToAnsiChar(text + i);
}

// The result points into a static buffer that the caller does not own. It stays valid for the next
// three calls; the fourth one after it overwrites the same buffer. A text that is needed longer
// must be copied.
const char* TerminatedCopy(const char* text, int length) {
    // A few buffers in turn, so that two texts can be handed to one platform call.
    static struct TCopies {
        std::string Buffers[4];
        int Next = 0;
    } copies;
    VUMO_STATE(copies, Program);
    std::string& b = copies.Buffers[copies.Next];
    copies.Next = (copies.Next + 1) % 4;
    b.assign(text, static_cast<size_t>(length));
    return b.c_str();
}

Str255 PCharToShortStr(const char* text) {
    return Str255(std::string_view(text ? text : ""));
}

Str255 CopyShortStr(std::string_view text, int index, int count) {
    return CopyStr(text, index, count);
}

// Index counts from 1. An index below 1 is raised to 1 without shortening count, so index 0 with
// count 2 on "ABCDE" gives "AB". A start behind the end gives an empty text, and a count that
// reaches past the end stops there.
std::string CopyLongStr(std::string_view text, int index, int count) {
    if (index < 1) index = 1;
    if (count <= 0 || index > static_cast<int>(text.size())) return {};
    return std::string(text.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
}

// ---- Numbers -----------------------------------------------------------------------------

namespace {
// Turns an index from 0 into a position from 1, which keeps 0 free to mean "no error" in errorPos.
int16_t Pos(size_t i) {
    return static_cast<int16_t>(i + 1);
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

// Accepts leading blanks, one sign, then decimal digits or hexadecimal ones after "$" or "0x". On
// failure the result is 0 and errorPos is the position of the character that stopped the scan:
// "12a" gives 3. Trailing blanks count as an error too.
int32_t ValInt(std::string_view text, int16_t& errorPos) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$')
        base = 16, ++i;
    else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        base = 16, i += 2;
    // Catches an empty text as well as a sign or prefix with no digit behind it. The position is
    // then one past the end: "$" gives 2.
    if (i >= text.size()) {
        errorPos = Pos(i);
        return 0;
    }
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        int d;
        if (IsDigit(c))
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else {
            errorPos = Pos(i);
            return 0;
        }
        v = v * base + d;
        // Tested after each digit, so v stays far below the 64-bit limit however long the text is.
        // The negative decimal limit is one larger, which lets "-2147483648" through.
        if ((base == 10 && v > (neg ? 2147483648LL : 2147483647LL)) ||
            (base == 16 && v > 0xFFFFFFFFLL)) {
            errorPos = Pos(i);
            return 0;
        }
    }
    errorPos = 0;
    // Hexadecimal input is taken as a 32-bit pattern, not as a magnitude: "$FFFFFFFF" gives -1.
    if (base == 16)
        return neg ? -static_cast<int32_t>(static_cast<uint32_t>(v))
                   : static_cast<int32_t>(static_cast<uint32_t>(v));
    return static_cast<int32_t>(neg ? -v : v);
}

// Checks the whole spelling by hand before the conversion, because from_chars alone would refuse
// leading blanks and a plus sign, accept words such as "inf", and stop silently at trailing
// characters. Both "1." and ".5" are valid. The error rules are those of ValInt.
float ValFloat(std::string_view text, int16_t& errorPos) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t numStart = i;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) {
        errorPos = Pos(i);
        return 0.0f;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < text.size() && IsDigit(text[i])) ++i, ++expDigits;
        // An exponent letter without digits is an error, not the end of the number: "1e" gives
        // position 3.
        if (expDigits == 0) {
            errorPos = Pos(i);
            return 0.0f;
        }
    }
    if (i != text.size()) {
        errorPos = Pos(i);
        return 0.0f;
    }
    std::string number(text.substr(numStart, i - numStart));
    if (number[0] == '.') number.insert(0, "0");
    double v = 0;
    auto res = std::from_chars(number.data(), number.data() + number.size(), v);
    // A value outside the float range is reported at the start of the number, since no single
    // character is to blame: "1e39" gives position 1. The test must come before the cast to float.
    if (res.ec != std::errc() || std::fabs(v) > 3.4028234663852886e38) {
        errorPos = Pos(start);
        return 0.0f;
    }
    errorPos = 0;
    float f = static_cast<float>(v);
    return text[start] == '-' ? -f : f;
}

// One operand is widened before the multiplication, so the product of two 32-bit values cannot
// overflow.
int64_t MultiplyToInt64(int32_t a, int32_t b) {
    return static_cast<int64_t>(a) * b;
}

// Works strictly from left to right without precedence: "2+3*4" gives 5 and then 20. Each operator
// first closes the number before it, using the operator remembered earlier, and then becomes the
// pending one. The start value 255 in errorPos remains when the text holds no number at all.
float EvaluateExpression(std::string_view text, int16_t& errorPos) {
    enum Op { Add, Sub, Mul, Div } pending = Add;
    float acc = 0.0f;
    bool haveValue = false, wFlag = false;
    errorPos = 255;
    size_t tokenStart = 0;
    const float pi = 3.14159265358979f;

    // Applies the pending operator to the number between tokenStart and end. An empty stretch is
    // skipped, which is how a leading sign works: "-5" closes nothing at the minus and then
    // computes 0 - 5. For the same reason the last of two adjacent operators counts, so "2+-3"
    // gives -1.
    auto closeToken = [&](size_t end) {
        if (end > tokenStart) {
            std::string token(text.substr(tokenStart, end - tokenStart));
            // ValFloat knows only the point, so a decimal comma is replaced first: "1,5" is read
            // as 1.5.
            for (char& c : token)
                if (c == ',') c = '.';
            int16_t err = 0;
            float number = ValFloat(token, err);
            errorPos = err;
            if (err == 0) {
                switch (pending) {
                case Add:
                    acc = acc + number;
                    break;
                case Sub:
                    acc = acc - number;
                    break;
                case Mul:
                    // Without a value on the left the number is taken over as it is; multiplying
                    // the initial 0 would turn "*5" into 0 instead of 5.
                    acc = haveValue ? acc * number : number;
                    break;
                case Div:
                    if (!haveValue)
                        acc = number;
                    else if (number == 0.0f)
                        errorPos = 1; // a division by zero is refused
                    else
                        acc = acc / number;
                    break;
                }
                // Turns an angle in degrees into the arc length on a circle whose diameter is the
                // absolute AngleFactor. With a factor of 100, "W90" gives 90 * 100 * pi / 360,
                // about 78.54. The W must stand before the number, because the number in front of
                // it is closed before wFlag is set.
                if (errorPos == 0 && wFlag)
                    acc = acc * std::fabs(Services.AngleFactor) * pi / 360.0f;
                haveValue = true;
            }
        }
        tokenStart = end + 1;
    };

    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (IsDigit(c) || c == '.' || c == 'E' || c == 'e' || c == ',') continue;
        switch (c) {
        case '+':
            closeToken(i);
            pending = Add;
            break;
        case '-':
            closeToken(i);
            pending = Sub;
            break;
        case '*':
        case 'x':
            closeToken(i);
            pending = Mul;
            break;
        case '/':
        case ':':
            closeToken(i);
            pending = Div;
            break;
        case 'W':
        case 'w':
            closeToken(i);
            wFlag = true;
            break;
        default:
            tokenStart = i + 1;
            break; // drops the number typed so far
        }
    }
    // The last number has no operator behind it, so it is closed here.
    closeToken(text.size());
    return acc;
}

// ---- Time and date -----------------------------------------------------------------------

namespace {
host::LocalTime Now() {
    return host::Current().Now();
}
// Keeps the last two digits and pads with a zero: 2024 becomes "24" and 7 becomes "07".
void TwoDigits(Str255& out, int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v % 100);
    out.Append(b);
}
} // namespace

void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
    // The clock is read once, so that all fields belong to the same moment; separate readings
    // could straddle a full second or hour.
    auto t = Now();
    hour = static_cast<uint16_t>(t.hour);
    minute = static_cast<uint16_t>(t.minute);
    second = static_cast<uint16_t>(t.second);
    hundredths = static_cast<uint16_t>(t.millisecond / 10);
}

void GetHundredths(uint16_t& hundredths) {
    hundredths = static_cast<uint16_t>(Now().millisecond / 10);
}

// Gives a text such as "07:05:09 h ", with the blank at the end included.
Str255 FormatTime() {
    auto t = Now();
    Str255 s;
    TwoDigits(s, t.hour);
    s.Append(':');
    TwoDigits(s, t.minute);
    s.Append(':');
    TwoDigits(s, t.second);
    s.Append(" h ");
    return s;
}

void GetDate(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& dayOfWeek) {
    auto t = Now();
    year = static_cast<uint16_t>(t.year);
    month = static_cast<uint16_t>(t.month);
    day = static_cast<uint16_t>(t.day);
    dayOfWeek = static_cast<uint16_t>(t.dayOfWeek + 1);
}

// Gives day, month and two-digit year, such as "05.03.24", followed by two blanks.
Str255 FormatDate() {
    auto t = Now();
    Str255 s;
    TwoDigits(s, t.day);
    s.Append('.');
    TwoDigits(s, t.month);
    s.Append('.');
    TwoDigits(s, t.year);
    s.Append("  ");
    return s;
}

uint32_t GetTicks() {
    return host::Current().Ticks();
}
uint64_t GetPerformanceCounter() {
    return host::FineClockCount();
}
void Delay(uint32_t ms) {
    host::Current().Sleep(ms);
}

namespace {
// The keys in the buffer and the messages pumped when the last wait began: a loop that has had
// input since then may still be acting on it; keys that it does not read keep no wait short.
struct TInputWaitState {
    int16_t KeysAtWait = 0;
    uint32_t MessagesAtWait = 0;
};
TInputWaitState InputWait;
VUMO_STATE(InputWait, Program);
} // namespace

// Limits the next WaitForInput to at most ms from now. When several requests come before that
// wait, the earliest deadline wins. Does nothing while no host is installed.
void WakeWaitWithin(uint32_t ms) {
    if (!host::Installed()) return;
    const uint32_t tick = GetTicks() + ms;
    // The signed difference keeps the comparison right when the 32-bit tick counter wraps between
    // the two deadlines, which a plain "less than" would not.
    if (!Services.WakePending || static_cast<int32_t>(tick - Services.WakeTick) < 0)
        Services.WakeTick = tick;
    Services.WakePending = true;
}

// Waits up to ms for an event, shortened by a pending wake deadline and by recent input. With ms =
// 500 and a deadline 120 ticks away it waits at most 120.
void WaitForInput(uint32_t ms) {
    if (!host::Installed()) return;
    auto& host = host::Current();
    if (Services.WakePending) {
        // The request serves one wait only; a caller that needs another early wake must ask again.
        Services.WakePending = false;
        // A deadline already passed gives a negative rest, which is raised to 0 before the
        // unsigned cast. Otherwise it would become a huge value and lose its effect.
        const int32_t left = static_cast<int32_t>(Services.WakeTick - host.Ticks());
        ms = std::min(ms, static_cast<uint32_t>(std::max(left, 0)));
    }
    // Input since the last wait (a release, a key the loop reads, keys that came or went): the
    // loop looks again after a polling step, as it may still be acting on it.
    const bool keysMoving = Win.KeyCount > 0 && Win.KeyCount != InputWait.KeysAtWait;
    const bool hadInput = MessagesPumped() != InputWait.MessagesAtWait;
    // Noted before the wait, so that input pumped from here on counts as new at the next call.
    InputWait.KeysAtWait = Win.KeyCount;
    InputWait.MessagesAtWait = MessagesPumped();
    // A held mouse button also keeps the loop polling, in steps of at most 1.
    if (keysMoving || hadInput || Win.MouseButtons != 0) ms = std::min<uint32_t>(ms, 1);
    if (ms == 0) return;
    host.WaitEvent(ms);
}

// ---- Disks and memory --------------------------------------------------------------------

namespace {
// There are no drive letters here: the current drive is the file system of the current folder
// and C the root file system; other drives cannot be asked.
std::string DrivePath(int16_t drive) {
    // The empty text for any other drive is what GetDiskFree and GetDiskSize turn into -1.
    if (drive == 0) return ".";
    if (drive == 3) return "/";
    return {};
}
} // namespace

int64_t GetDiskFree(int16_t drive) {
    std::string p = DrivePath(drive);
    return p.empty() ? -1 : host::DiskFree(p);
}

int64_t GetDiskSize(int16_t drive) {
    std::string p = DrivePath(drive);
    return p.empty() ? -1 : host::DiskSize(p);
}

int64_t DiskFreeOfLetter(char letter) {
    // 'A' gives 1 and 'C' gives 3, the root file system. Characters below 'A' end at 0, the
    // current folder; those beyond 'Z' are held at 26, for which the answer is -1.
    int drive = static_cast<unsigned char>(letter) - 64;
    if (drive < 0) drive = 0;
    if (drive > 26) drive = 26;
    return GetDiskFree(static_cast<int16_t>(drive));
}

int64_t GetFreeMemory() {
    uint64_t m = host::FreePhysicalMemory();
    // Capped at the largest signed 32-bit value, so larger memories are reported as 2147483647.
    return static_cast<int64_t>(std::min<uint64_t>(m, 2147483647ULL));
}
int64_t GetFreeMemoryBytes() {
    return GetFreeMemory();
}

// ---- Folders and names -------------------------------------------------------------------

void GetProgramPath(Str255& path, int capacity) {
    path = AnsiToDosText(host::ProgramPath(host::Current().ProgramFile()));
    if (path.len > capacity) path.SetLength(capacity);
}

void ChangeDir(std::string_view path) {
    // The size test in the loop keeps a lone backslash, which names the root folder.
    std::string p(path);
    // A trailing backslash names the same folder.
    while (p.size() > 1 && p.back() == '\\') p.pop_back();
    ChDir(p);
}

// The nearest equivalents of the platform folders: the shared data folder (its "fonts" folder
// holds the system's fonts) and the folder of added programs.
Str255 GetWindowsDir() {
    return "\\usr\\share";
}
Str255 GetProgramFilesDir() {
    return "\\opt\\";
}

// Names from the system come in UTF-8; the program keeps its text in its own code page.
Str255 GetWindowsUserName() {
    return Str255(AnsiToDosText(host::Utf8ToCp1252(host::UserName())));
}

Str255 GetWindowsComputerName() {
    std::string n = AnsiToDosText(host::Utf8ToCp1252(host::ComputerName()));
    // Cut after the conversion to one byte per character, so no UTF-8 sequence can be split.
    if (n.size() > 15) n.resize(15);
    return Str255(n);
}

// Nothing is unloaded here; the handle is only set to 0.
void FreeLibraryIfLoaded(uintptr_t& handle) {
    handle = 0;
}

// ---- Starting programs -------------------------------------------------------------------

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    std::vector<std::string> args;
    std::string cur;
    // "have" tells an argument that is empty from no argument: "" in quotes yields an empty one,
    // while several blanks in a row yield none. Quotes are dropped and may start inside an
    // argument, so a"b c"d becomes one argument, ab cd. An unclosed quote runs to the end of the
    // line.
    bool inQuotes = false, have = false;
    for (char c : commandLine) {
        if (c == '"') {
            inQuotes = !inQuotes;
            have = true;
        } else if (c == ' ' && !inQuotes) {
            if (have) args.push_back(cur);
            cur.clear();
            have = false;
        } else {
            cur += c;
            have = true;
        }
    }
    if (have) args.push_back(cur);
    return args;
}

namespace {
// The program's command line as the host's argument vector: names with backslashes are file
// names in the program's spelling and become real paths.
std::vector<std::string> HostArguments(const Str255& commandLine) {
    Str255 t = commandLine;
    const char* p = ToWinPChar(t, 255);
    std::vector<std::string> args = SplitCommandLine(std::string_view(p, t.len));
    for (auto& a : args)
        a = a.find('\\') != std::string::npos ? host::RealPath(a) : host::Cp1252ToUtf8(a);
    return args;
}
} // namespace

void RunProgram(const Str255& commandLine) {
    int pid = host::Current().Spawn(HostArguments(commandLine), false);
    (void)pid; // not waited for; a program that cannot be started is not reported
}

bool RunProgramWait(const Str255& commandLine, bool hidden) {
    int pid = host::Current().Spawn(HostArguments(commandLine), hidden);
    // A failed start must not reach WaitProcess. The result tells only whether the program was
    // started and waited for; its exit code is not passed on.
    if (pid < 0) return false;
    return host::WaitProcess(pid) >= 0;
}

// Gives the mouse up for the started program and captures it again at the end. With wait at 0 or
// below it returns without waiting for the program.
void RunProgramWaitClick(const Str255& commandLine, int16_t wait) {
    ReleaseMouse();
    int pid = host::Current().Spawn(HostArguments(commandLine), false);
    PumpAndUpdateButtons();
    // Cleared before the loop, since the loop takes a state of 1 as a sign that the user is back.
    ScreenFrame.ScreenState = 0;
    ChangeDir(Program.WorkFolder.view());
    if (wait > 0) {
        // The user is back when the started program has ended or when a click reached this
        // window; then the buttons must stay released for six polls in a row.
        bool back = false;
        int quiet = 0;
        // Six quiet polls of 20 ms mean at least 120 ms without a pressed button. Any press starts
        // the count again, so the click that brought the user back is over before the mouse is
        // captured.
        while (quiet < 6) {
            Delay(20);
            PumpAndUpdateButtons();
            const bool pressed = GetMouseButtons() != 0;
            if (pressed) back = true;
            if (!back && host::ProcessEnded(pid)) back = true;
            if (!pressed && (back || ScreenFrame.ScreenState == 1))
                ++quiet;
            else
                quiet = 0;
        }
    }
    ScreenFrame.ScreenState = 0;
    CaptureMouse();
}

// ---- Clipboard ---------------------------------------------------------------------------

void CopyTextToClipboard(const Str255& text) {
    host::Current().SetClipboardText(host::Cp1252ToUtf8(text.view()));
}

Str255 PasteTextFromClipboard() {
    auto t = host::Current().ClipboardText();
    // A clipboard without text gives an empty string, which the caller cannot tell from an empty
    // text.
    if (!t) return Str255();
    return Str255(host::Utf8ToCp1252(*t));
}

void CopyLongTextToClipboard(std::string_view text) {
    host::Current().SetClipboardText(host::Cp1252ToUtf8(text));
}

// Works like PasteTextFromClipboard, but returns a std::string for texts longer than a Str255 can
// hold.
std::string PasteLongTextFromClipboard() {
    auto t = host::Current().ClipboardText();
    return t ? host::Utf8ToCp1252(*t) : std::string();
}

// The host's clipboard carries text only.
bool ClipboardHasBitmap() {
    return false;
}
bool ClipboardBitmapToScanFile() {
    return false;
}

} // namespace vumo
