/*
 * Turns a Type 1 font program into absolute outline words for each glyph. The program is first
 * brought into binary form and the part behind "eexec" decrypted; a token reader then walks that
 * text strictly forwards, through the private part and the subroutines to the glyphs. Each
 * charstring is decrypted a second time with its own key and run by a small stack interpreter,
 * which follows a pen and appends moves, lines and curves to the one word list in TType1Import.
 * The glyph table entry keeps where a glyph's words start and how many there are. Names from the
 * code table must be in the table before the outlines are read, because they decide which entry a
 * glyph gets.
 */
#include "fonts/import/Type1Reader.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vumo {

namespace {

constexpr uint16_t kEexecKey = 55665;
constexpr uint16_t kCharstringKey = 4330;
constexpr int kLenIV = 4;

bool IsHex(uint8_t c) {
    return std::isxdigit(c) != 0;
}
// Expects a character that passed IsHex; anything else gives a meaningless value.
int HexValue(uint8_t c) {
    return c <= '9' ? c - '0' : (std::tolower(c) - 'a' + 10);
}
bool IsBlank(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The decrypted private part, read token by token.
struct TPlainReader {
    // A reference, not a copy: the vector must outlive the reader and keep its size while it is
    // read.
    const std::vector<uint8_t>& p;
    size_t at = 0;
    bool End() const { return at >= p.size(); }
    // Moves behind the next occurrence of the text; false at the end of the data.
    bool Find(std::string_view text) {
        const auto it = std::search(p.begin() + static_cast<std::ptrdiff_t>(at), p.end(),
                                    text.begin(), text.end());
        // A miss leaves the reader at the end, so later searches miss as well. Callers therefore
        // have to look for the sections in the order in which they stand in the file.
        if (it == p.end()) {
            at = p.size();
            return false;
        }
        at = static_cast<size_t>(it - p.begin()) + text.size();
        return true;
    }
    // The characters up to the next blank; the blank is passed.
    std::string Token() {
        while (!End() && IsBlank(p[at])) ++at;
        std::string t;
        while (!End() && !IsBlank(p[at])) t += static_cast<char>(p[at++]);
        // Exactly one blank is passed. After the token in front of a charstring the binary bytes
        // begin at once, and the first of them may itself look like a blank.
        if (!End()) ++at;
        return t;
    }
    bool Number(int32_t& v) {
        const std::string t = Token();
        // Only plain digits are accepted, so a sign or an empty token fails. Nine digits at most
        // (999999999) keep std::stoi within 32 bits.
        if (t.empty() || t.size() > 9 || !std::all_of(t.begin(), t.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            }))
            return false;
        v = std::stoi(t);
        return true;
    }
    // Decrypts n charstring bytes from here and drops the first four; false when they run past
    // the data.
    bool Charstring(int32_t n, std::vector<uint8_t>& out) {
        out.clear();
        // The length is compared with the bytes that remain instead of being added to the
        // position, so a huge length cannot overflow. On failure the position stays where it was.
        if (n < 0 || static_cast<size_t>(n) > p.size() - std::min(at, p.size())) return false;
        uint16_t r = kCharstringKey;
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t plain = DecryptType1Byte(p[at + static_cast<size_t>(i)], r);
            // The leading bytes are dropped only after decryption, because each cipher byte also
            // changes the key for the next one. A charstring of four bytes or fewer comes out
            // empty.
            if (i >= kLenIV) out.push_back(plain);
        }
        at += static_cast<size_t>(n);
        return true;
    }
};

// The interpreter of one glyph.
struct TCharstringRun {
    TType1Import& t;
    const std::vector<std::vector<uint8_t>>& subrs;
    // The pen (x, y) is absolute. startX and startY keep the point where the next contour begins
    // until something is drawn from it.
    int32_t x = 0, y = 0, startX = 0, startY = 0;
    bool newContour = true;
    int32_t stack[kType1StackDepth] = {};
    int count = 0;
    int32_t written = 0;
    bool ended = false;
    // A flex sequence: the points that the moves between its start and its end reach.
    bool flex = false;
    int flexCount = 0;
    int32_t flexX[7] = {}, flexY[7] = {};

    // Operands are addressed from the bottom of the stack, and a missing one reads as 0, so a
    // short operand list never reads stale entries.
    int32_t S(int i) const { return i < count ? stack[i] : 0; }
    void Push(int32_t v) {
        // A stack deeper than the format allows keeps its first entries.
        if (count < kType1StackDepth) stack[count++] = static_cast<int16_t>(v);
    }
    void Word(int32_t v) {
        t.Words.push_back(static_cast<int16_t>(v));
        ++written;
    }
    // Writes the move of a contour only when its first line or curve arrives, so a contour made of
    // moves alone leaves no words. The saved start is needed because the callers of Line have
    // already advanced the pen to the end of the segment.
    void Open() {
        if (!newContour) return;
        Word(T1Move), Word(startX), Word(startY);
        newContour = false;
    }
    // Before anything is drawn, successive moves merge and the last one counts. Inside an open
    // contour a move changes only the pen, which is how the points of a flex are reached without
    // starting a new contour.
    void Moved() {
        if (newContour) startX = x, startY = y;
    }
    void Line() {
        Open();
        Word(T1Line), Word(x), Word(y);
    }
    void Curve(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
        Open();
        Word(T1Curve), Word(x1), Word(y1), Word(x2), Word(y2), Word(x3), Word(y3);
        x = x3, y = y3;
    }
    // The words of a glyph already read, moved by (dx, dy).
    void Append(int entry, int32_t dx, int32_t dy) {
        if (entry < 0 || entry >= kType1GlyphEntries) return;
        const TType1GlyphEntry& e = t.Glyphs[entry];
        const size_t from = static_cast<size_t>(std::max(0, e.Position));
        const size_t to = std::min(from + e.WordCount, t.Words.size());
        // The words are copied first because Word appends to the same vector, and its growth would
        // invalidate iterators into it. An entry that has no words yet gives an empty copy and
        // adds nothing.
        std::vector<int16_t> copy(t.Words.begin() + static_cast<std::ptrdiff_t>(std::min(from, to)),
                                  t.Words.begin() + static_cast<std::ptrdiff_t>(to));
        size_t i = 0;
        while (i < copy.size()) {
            const int16_t op = copy[i];
            const size_t points = op == T1Curve ? 3 : (op == T1Move || op == T1Line) ? 1 : 0;
            // Stops at an unknown word or at a record that is cut off, so only whole records are
            // appended: three words for a move or line, seven for a curve.
            if (points == 0 || i + 1 + 2 * points > copy.size()) break;
            Word(op);
            for (size_t k = 0; k < points; ++k)
                Word(copy[i + 1 + 2 * k] + dx), Word(copy[i + 2 + 2 * k] + dy);
            i += 1 + 2 * points;
        }
    }

    // Executes one charstring; subroutines recurse into it and share the pen, the operand stack
    // and the flex state through the members. Setting ended stops every level, since each loop
    // tests it, while a plain return leaves just the current level.
    void Run(const uint8_t* code, int32_t length, int depth) {
        int32_t i = 0;
        while (i < length && !ended) {
            const uint8_t v = code[i++];
            if (v >= 32) {
                if (v <= 246) {
                    // One byte covers -107 to 107: 139 is 0 and 239 is 100.
                    Push(v - 139);
                } else if (v <= 250) {
                    if (i >= length) return;
                    // Two bytes cover 108 to 1131: 248 followed by 10 gives 256 + 10 + 108 = 374.
                    // The next branch mirrors this, so 252 followed by 10 gives -374.
                    Push((v - 247) * 256 + code[i++] + 108);
                } else if (v <= 254) {
                    if (i >= length) return;
                    Push(-(v - 251) * 256 - code[i++] - 108);
                } else {
                    if (i + 4 > length) return;
                    const uint32_t n = (static_cast<uint32_t>(code[i]) << 24) |
                                       (static_cast<uint32_t>(code[i + 1]) << 16) |
                                       (static_cast<uint32_t>(code[i + 2]) << 8) | code[i + 3];
                    i += 4;
                    // Of the four bytes, high byte first, only the lower 16 bits are kept, with
                    // their sign: 0, 0, 1, 44 gives 300, and four times 255 gives -1.
                    Push(static_cast<int16_t>(n & 0xFFFF));
                }
                continue;
            }
            switch (v) {
            case 4:
                y += S(0), Moved();
                break;
            case 5:
                x += S(0), y += S(1), Line();
                break;
            case 6:
                x += S(0), Line();
                break;
            case 7:
                y += S(0), Line();
                break;
            case 8: {
                const int32_t x1 = x + S(0), y1 = y + S(1), x2 = x1 + S(2), y2 = y1 + S(3);
                Curve(x1, y1, x2, y2, x2 + S(4), y2 + S(5));
                break;
            }
            case 9:
                // Writes no word of its own; the next drawing operator starts with a fresh move.
                newContour = true;
                break;
            case 10: {
                const int32_t k = count > 0 ? stack[count - 1] : -1;
                count = 0;
                // Subroutines 1, 2 and 0 start, collect and end a flex: its seven points give
                // two curves, so that the flexed part keeps its shape. Subroutine 3 (hint
                // replacement) does nothing; deeper calls than the format allows end the glyph.
                if (k == 1) {
                    flex = true, flexCount = 0;
                } else if (k == 2 && flex && flexCount < 7) {
                    flexX[flexCount] = x, flexY[flexCount] = y, ++flexCount;
                } else if (k == 0 && flex) {
                    flex = false;
                    // Point 0 is the reference point of the flex and lies on neither curve, so the
                    // curves use points 1 to 6. With fewer than seven points nothing is drawn and
                    // the pen stays where the moves left it.
                    if (flexCount == 7) {
                        Curve(flexX[1], flexY[1], flexX[2], flexY[2], flexX[3], flexY[3]);
                        Curve(flexX[4], flexY[4], flexX[5], flexY[5], flexX[6], flexY[6]);
                    }
                } else if (k > 3 && k < static_cast<int32_t>(subrs.size())) {
                    if (depth >= kType1CallDepth) {
                        ended = true;
                        break;
                    }
                    const std::vector<uint8_t>& s = subrs[static_cast<size_t>(k)];
                    Run(s.data(), static_cast<int32_t>(s.size()), depth + 1);
                }
                break;
            }
            case 11:
                if (depth > 0) return; // back to the caller; the glyph's own return is ignored
                break;
            case 12: {
                if (i >= length) return;
                const uint8_t e = code[i++];
                if (e == 6) {
                    // An accented glyph is put together from two table entries, with bchar and
                    // achar used directly as indices. The accent is moved by adx - asb plus the
                    // pen's x: with adx 120, asb 50 and x 60 it shifts by 130. This completes the
                    // glyph, so the run ends here.
                    const int32_t asb = S(0), adx = S(1), ady = S(2), bchar = S(3), achar = S(4);
                    const int32_t sx = x;
                    Append(bchar, 0, 0);
                    Append(achar, adx - asb + sx, ady);
                    ended = true;
                } else if (e == 7) {
                    x = S(0);
                }
                break;
            }
            case 13:
                x = S(0);
                break;
            case 14:
                ended = true;
                break;
            case 21:
                x += S(0), y += S(1), Moved();
                break;
            case 22:
                x += S(0), Moved();
                break;
            // The curve leaves vertically and arrives horizontally, so four operands are enough.
            // From (100, 50) the operands 20, 10, 30, 40 give the control points (100, 70) and
            // (110, 100) and the end (150, 100). Case 31 is the counterpart that starts
            // horizontally and ends vertically.
            case 30: {
                const int32_t x1 = x, y1 = y + S(0), x2 = x1 + S(1), y2 = y1 + S(2);
                Curve(x1, y1, x2, y2, x2 + S(3), y2);
                break;
            }
            case 31: {
                const int32_t x1 = x + S(0), y1 = y, x2 = x1 + S(1), y2 = y1 + S(2);
                Curve(x1, y1, x2, y2, x2, y2 + S(3));
                break;
            }
            default:
                break;
            }
            // Operators use up the stack, but after a call the values that the subroutine left
            // must remain for the caller. If a subroutine pushes 50 and returns, a following
            // operator 6 draws a horizontal line of 50.
            if (v != 10) count = 0;
        }
    }
};

// The glyph table entry of a name: its entry when the code table has it, else the next free
// entry from 256 on; -1 when the table is full.
int EntryForName(TType1Import& t, std::string_view name) {
    // Table names hold 15 characters, so a longer name has to be cut before it is compared or it
    // would never match. Names that agree in their first 15 characters share one entry.
    const std::string_view n = name.substr(0, 15);
    for (int e = 0; e < kType1GlyphEntries; ++e)
        if (!t.Glyphs[e].Name.Empty() && t.Glyphs[e].Name.view() == n) return e;
    for (int e = kType1FirstFurther; e < kType1GlyphEntries; ++e)
        if (t.Glyphs[e].Name.Empty()) {
            t.Glyphs[e].Name = n;
            return e;
        }
    return -1;
}

} // namespace

// The key advances with the cipher byte, not the plain one, so bytes must be passed in file order
// with the same r and none left out. The unsigned factor matters: the product can exceed the range
// of int, while unsigned arithmetic wraps. With r = 55665 a cipher byte 0 gives 217 and the next
// key 56284.
uint8_t DecryptType1Byte(uint8_t cipher, uint16_t& r) {
    const auto plain = static_cast<uint8_t>(cipher ^ (r >> 8));
    r = static_cast<uint16_t>((cipher + r) * 52845u + 22719u);
    return plain;
}

int32_t NormaliseType1Program(std::string_view file, std::vector<uint8_t>& out) {
    out.clear();
    // PFB: segments of a 6-byte header (128, type, length) and their data, joined.
    std::vector<uint8_t> joined;
    size_t at = 0;
    if (file.size() >= 6 && static_cast<uint8_t>(file[0]) == 128) {
        while (at + 6 <= file.size() && static_cast<uint8_t>(file[at]) == 128) {
            const auto type = static_cast<uint8_t>(file[at + 1]);
            // Type 3 marks the end of the file and has no length or data.
            if (type == 3) break;
            uint32_t n = 0;
            std::memcpy(&n, file.data() + at + 2, 4);
            at += 6;
            // A segment that claims more than the file holds is cut to what is there, which also
            // keeps the position within the file.
            const size_t take = std::min<size_t>(n, file.size() - at);
            joined.insert(joined.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                          file.begin() + static_cast<std::ptrdiff_t>(at + take));
            at += take;
        }
    } else {
        joined.assign(file.begin(), file.end());
    }
    // "eexec" within the first window of the file.
    const std::string_view key = "eexec";
    const size_t limit = std::min<size_t>(joined.size(), kType1Window);
    const auto it = std::search(joined.begin(), joined.begin() + static_cast<std::ptrdiff_t>(limit),
                                key.begin(), key.end());
    // The search stops at the window's limit, so that position means "not found". The output is
    // still empty then.
    if (it == joined.begin() + static_cast<std::ptrdiff_t>(limit)) return -1;
    size_t start = static_cast<size_t>(it - joined.begin()) + key.size();
    while (start < joined.size() && (joined[start] == '\r' || joined[start] == '\n' ||
                                     joined[start] == ' ' || joined[start] == '\t'))
        ++start;
    // The clear text is copied unchanged, so the returned offset is valid in the output as well as
    // in the joined data.
    out.assign(joined.begin(), joined.begin() + static_cast<std::ptrdiff_t>(start));
    // The encrypted part in hex (four hex digits at its start) becomes binary.
    const bool hex = start + 4 <= joined.size() &&
                     std::all_of(joined.begin() + static_cast<std::ptrdiff_t>(start),
                                 joined.begin() + static_cast<std::ptrdiff_t>(start + 4), IsHex);
    if (hex) {
        // Holds the first digit of a pair, or -1 when none is waiting. Blanks may stand between
        // the digits, the first other character ends the data, and a single digit left over is
        // dropped.
        int high = -1;
        for (size_t i = start; i < joined.size(); ++i) {
            const uint8_t c = joined[i];
            if (IsBlank(c)) continue;
            if (!IsHex(c)) break;
            if (high < 0) {
                high = HexValue(c);
            } else {
                out.push_back(static_cast<uint8_t>(high * 16 + HexValue(c)));
                high = -1;
            }
        }
    } else {
        out.insert(out.end(), joined.begin() + static_cast<std::ptrdiff_t>(start), joined.end());
    }
    return static_cast<int32_t>(start);
}

// Each glyph gets a fresh run, with the pen at (0, 0) and an empty stack. The result counts all
// words added to the list, including those copied from other glyphs.
int32_t InterpretType1Charstring(const uint8_t* code, int32_t length,
                                 const std::vector<std::vector<uint8_t>>& subrs, TType1Import& t) {
    TCharstringRun run{t, subrs};
    run.Run(code, length, 0);
    return run.written;
}

void ReadType1Outlines(std::string_view file, TType1Import& t) {
    // Only the result is reset. The names already in the table have to survive, since the glyphs
    // are matched against them.
    t.Result = 0;
    std::vector<uint8_t> program;
    const int32_t start = NormaliseType1Program(file, program);
    if (start < 0) {
        t.Result = kType1NoEexec;
        return;
    }
    // The first four decrypted bytes are filler and are not removed here; the search for "/Private
    // " simply runs past them.
    std::vector<uint8_t> plain(program.size() - static_cast<size_t>(start));
    uint16_t r = kEexecKey;
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = DecryptType1Byte(program[static_cast<size_t>(start) + i], r);
    TPlainReader in{plain};
    if (!in.Find("/Private ") || !in.Find("/Subrs ")) {
        t.Result = kType1Unreadable;
        return;
    }
    int32_t n = 0;
    if (!in.Number(n) || n > kType1MaxSubrs) {
        t.Result = kType1Unreadable;
        return;
    }
    n = std::max(n, 1);
    std::vector<std::vector<uint8_t>> subrs;
    int32_t stored = 0;
    for (int32_t k = 0; k < n; ++k) {
        int32_t length = 0;
        std::vector<uint8_t> bytes;
        if (!in.Find("dup ")) break;
        in.Token(); // the subroutine number: subroutines are taken in file order
        if (!in.Number(length)) {
            t.Result = kType1Unreadable;
            return;
        }
        in.Token(); // RD
        if (!in.Charstring(length, bytes)) break;
        // The limit applies to the sum of all subroutines after decryption, not to each one.
        stored += static_cast<int32_t>(bytes.size());
        if (stored > kType1SubrBytes) {
            t.Result = kType1Unreadable;
            return;
        }
        subrs.push_back(std::move(bytes));
    }
    if (!in.Find("/CharStrings ")) {
        t.Result = kType1Unreadable;
        return;
    }
    std::vector<uint8_t> code;
    for (;;) {
        // To the next glyph name, or to the "end" of the dictionary.
        bool slash = false;
        while (!in.End()) {
            const uint8_t c = plain[in.at++];
            if (c == '/') {
                slash = true;
                break;
            }
            // Only the text between charstrings is scanned, because Charstring has moved past the
            // binary bytes, where a "/" or "end" could occur by chance.
            if (in.at >= 3 && std::memcmp(&plain[in.at - 3], "end", 3) == 0) break;
        }
        if (!slash) break;
        const std::string name = in.Token();
        int32_t length = 0;
        if (!in.Number(length)) break;
        in.Token(); // RD
        // A damaged entry ends the loop, but the glyphs read up to here are kept and the result
        // stays 0.
        if (!in.Charstring(length, code)) break;
        const int entry = EntryForName(t, name);
        // A glyph without a place in the table or longer than the charstring buffer is left out.
        if (entry < 0 || length > kType1CharstringBuffer - kType1CharstringStart) {
            ++t.SkippedGlyphs;
            // The reader already stands behind this charstring, so the next glyph can be read as
            // usual.
            continue;
        }
        TType1GlyphEntry& e = t.Glyphs[entry];
        // Must be taken before the interpreter runs, which appends at the end of the list. The
        // reference e stays valid meanwhile, because the glyph table is a fixed array and only the
        // word list grows.
        e.Position = static_cast<int32_t>(t.Words.size());
        const int32_t words =
            InterpretType1Charstring(code.data(), static_cast<int32_t>(code.size()), subrs, t);
        // The field has 16 bits, so the count is capped instead of wrapping round to a small
        // number.
        e.WordCount = static_cast<uint16_t>(std::min<int32_t>(e.WordCount + words, 65535));
    }
}

} // namespace vumo
