/*
 * Turns a Type 1 font, a .PFB program with an optional .afm metrics file, into two fonts of the
 * program's own format. ImportType1Font lets the user choose the file, asks before replacing fonts
 * and calls ReadType1Font. There the code table and the metrics fill the glyph entries,
 * ReadType1Outlines then works on them, and BuildType1Font runs twice, for the entries from 32 and
 * for those from 256 on. A nonzero result is shown to the user and both target files are removed;
 * after success the font is remeasured and selected for the character editor.
 */
#include "fonts/import/Type1Import.h"

#include "fonts/HZE_index.h"
#include "fonts/editor/EditorCommands.h"
#include "fonts/import/ImportCommon.h"
#include "kernel/fonts/HZE_font.h"
#include "kernel/fonts/HZE_format.h"
#include "platform/D_Fenster.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_files.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ImportFiles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

namespace vumo {

namespace {

// Applies to the code table and the metrics text alike; entries beyond this many bytes are not
// seen.
constexpr size_t kTextLimit = 60000;

// A decimal number at p (a sign allowed); false when there is none.
bool NumberAt(std::string_view s, size_t& p, int32_t& v) {
    while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) ++p;
    size_t q = p;
    if (q < s.size() && (s[q] == '-' || s[q] == '+')) ++q;
    // At most nine digits are taken, so the largest value is 999999999 and std::stoi cannot
    // overflow.
    const size_t digits = q;
    while (q < s.size() && std::isdigit(static_cast<unsigned char>(s[q])) && q - digits < 9) ++q;
    // On failure v keeps the caller's value, though p has already moved past the blanks. Callers
    // that ignore the result rely on the value they set before.
    if (q == digits) return false;
    v = std::stoi(std::string(s.substr(p, q - p)));
    // Fractions of metrics values are dropped.
    if (q < s.size() && s[q] == '.')
        while (++q < s.size() && std::isdigit(static_cast<unsigned char>(s[q]))) {
        }
    // For "-12.75;" v is -12 and p stands on the semicolon.
    p = q;
    return true;
}

// The name after position p, up to a blank, a semicolon or the end of the line.
std::string NameAt(std::string_view s, size_t p) {
    std::string n;
    while (p < s.size() && s[p] != ' ' && s[p] != ';' && s[p] != '\r' && s[p] != '\n') n += s[p++];
    return n;
}

int16_t Clamp16(double v) {
    // A value out of range becomes 0, not the nearest limit. The negated test also catches NaN,
    // which fails both comparisons. Fractions are cut off, so callers round first.
    if (!(v >= -32768.0 && v <= 32767.0)) return 0;
    return static_cast<int16_t>(v);
}

// An element takes five bytes: the op, then X and Y as 16-bit values in the machine's byte order.
// X and Y must already fit, which BuildType1Font ensures through Clamp16.
void PutElement(std::string& out, uint8_t op, int32_t x, int32_t y) {
    out += static_cast<char>(op);
    const int16_t v[2] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
    out.append(reinterpret_cast<const char*>(v), 4);
}

} // namespace

std::string Type1MainFontName(std::string_view name) {
    return std::string(name.substr(0, 8)) + ".HZE";
}

// The eighth place is reserved for the S, and shorter names are padded: "Abc" gives
// "Abc____S.HZE".
std::string Type1SecondFontName(std::string_view name) {
    std::string n(name.substr(0, 8));
    n.resize(8, '_');
    n[7] = 'S';
    return n + ".HZE";
}

// Keeps the last 29 characters, since the end of a path holds the file name.
std::string ShortenForDisplay(std::string_view text) {
    return std::string(text.size() >= 29 ? text.substr(text.size() - 29) : text);
}

int16_t ReadAfmAndCodeTable(std::string_view codeTable, const std::string* afm, TType1Import& t,
                            TType1Metrics& m) {
    // Clears the whole table, so this must run before ReadType1Outlines receives it.
    for (TType1GlyphEntry& e : t.Glyphs) e = TType1GlyphEntry{};
    // The code table: "C code ; N name ;" entries.
    const std::string_view table = codeTable.substr(0, kTextLimit);
    size_t p = 0;
    for (int n = 0; n < 256; ++n) {
        p = table.find('C', p);
        if (p == std::string_view::npos) break;
        // For "C 65 ; N A ;" p skips "C " and reads 65, then the search finds "N", skips two
        // characters and reads "A", which names entry 65.
        p += 2;
        int32_t code = 0;
        const bool number = NumberAt(table, p, code);
        const size_t nAt = table.find('N', p);
        if (nAt == std::string_view::npos) break;
        p = nAt + 2;
        const std::string name = NameAt(table, p);
        // The next entry is searched after the name: a glyph named "C" is no entry's start.
        p += name.size();
        // Names are cut to 15 characters here and again for the metrics lines, so both sides of
        // the later comparison are shortened alike.
        if (number && code >= 0 && code < kType1FirstFurther)
            t.Glyphs[code].Name = std::string_view(name).substr(0, 15);
    }
    m = TType1Metrics{};
    // Without metrics the names from the code table are all that is known; a cap height of 1000
    // makes the scale in BuildType1Font exactly 1.
    if (!afm) {
        m.CapHeight = 1000;
        return 0;
    }
    const std::string_view text = std::string_view(*afm).substr(0, kTextLimit);
    size_t at = text.find("StartCharMetrics ");
    if (at == std::string_view::npos) return kType1NoCharMetrics;
    // The font's own keys are looked for only ahead of the character list, so text in the list
    // cannot be mistaken for them.
    const std::string_view head = text.substr(0, at);
    if (size_t f = head.find("FullName "); f != std::string_view::npos) {
        f += 9;
        const size_t e = head.find_first_of("\r\n", f);
        m.FullName = head.substr(
            f, std::min<size_t>(39, (e == std::string_view::npos ? head.size() : e) - f));
    }
    if (size_t c = head.find("CapHeight "); c != std::string_view::npos) {
        c += 10;
        int32_t v = 0;
        if (NumberAt(head, c, v)) m.CapHeight = static_cast<int16_t>(std::clamp(v, -32768, 32767));
    }
    // Skips the 17 characters of "StartCharMetrics " to reach the count. If no number follows, n
    // stays 0 and no character line is read.
    at += 17;
    int32_t n = 0;
    NumberAt(text, at, n);
    int further = kType1FirstFurther;
    for (int32_t k = 0; k < n; ++k) {
        // The next line that begins with "C"; "END" ends the list.
        size_t line = text.find_first_of("\r\n", at);
        // Runs of CR and LF are skipped together, so blank lines and both kinds of line ending
        // work. The first pass leaves the StartCharMetrics line itself.
        while (line != std::string_view::npos && line < text.size() &&
               (text[line] == '\r' || text[line] == '\n'))
            ++line;
        if (line == std::string_view::npos || line >= text.size()) break;
        at = line;
        std::string upper(text.substr(at, 3));
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (upper == "END") break;
        if (text[at] != 'C') {
            // n counts character lines only, so another line gives its count back. The loop still
            // ends, because at moves on with each line and the end of the text breaks it.
            --k;
            continue;
        }
        const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        const std::string_view l = text.substr(at, end - at);
        // The line's items are "key values" separated by semicolons; a key is looked for only at
        // an item's start, so a glyph named "B" is not taken for its bounding box.
        TType1GlyphEntry e;
        // Stays -1 for a glyph without a code, which then goes to the further entries.
        int32_t code = -1;
        bool hasCode = false;
        // In "C 65 ; WX 722 ; N A ; B 15 0 706 674 ;" the items yield code 65, width 722, name A,
        // Left 15, Bottom 0, Right 706 and Top 674. Items without a blank after the key are
        // skipped.
        for (size_t from = 0; from < l.size();) {
            size_t to = l.find(';', from);
            if (to == std::string_view::npos) to = l.size();
            std::string_view item = l.substr(from, to - from);
            from = to + 1;
            while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
                item.remove_prefix(1);
            const size_t blank = item.find_first_of(" \t");
            if (blank == std::string_view::npos) continue;
            const std::string_view key = item.substr(0, blank);
            size_t q = blank;
            int32_t v = 0;
            if ((key == "C" || key == "CH") && !hasCode) {
                hasCode = true;
                NumberAt(item, q, code);
            } else if (key == "WX" && NumberAt(item, q, v)) {
                e.Width = static_cast<int16_t>(std::clamp(v, -32768, 32767));
            } else if (key == "N") {
                while (q < item.size() && item[q] == ' ') ++q;
                e.Name = std::string_view(NameAt(item, q)).substr(0, 15);
            } else if (key == "B") {
                int32_t box[4] = {};
                for (int32_t& x : box) NumberAt(item, q, x);
                e.Left = static_cast<int16_t>(std::clamp(box[0], -32768, 32767));
                e.Bottom = static_cast<int16_t>(std::clamp(box[1], -32768, 32767));
                e.Right = static_cast<int16_t>(std::clamp(box[2], -32768, 32767));
                e.Top = static_cast<int16_t>(std::clamp(box[3], -32768, 32767));
            }
        }
        if (!hasCode) { // a comment among the character lines
            --k;
            continue;
        }
        // With the code table, a glyph it lists takes the entry of its code; every other glyph
        // takes the next further entry while there is one (a glyph beyond the table's 512
        // entries is left out).
        if (!codeTable.empty()) {
            int found = -1;
            // The search begins at 1, so a name listed under code 0 is not matched and its glyph
            // goes to the further entries.
            for (int c = 1; c < kType1FirstFurther && found < 0; ++c)
                if (!t.Glyphs[c].Name.Empty() && t.Glyphs[c].Name.view() == e.Name.view())
                    found = c;
            if (found >= 0) {
                t.Glyphs[found] = e;
                continue;
            }
        }
        // The code in the metrics file decides only when there is no code table; with one, a glyph
        // that gets here was not listed and its own code is ignored.
        const int entry = (code < 0 || code >= kType1FirstFurther || !codeTable.empty())
                              ? further++
                              : static_cast<int>(code);
        if (entry < kType1GlyphEntries) t.Glyphs[entry] = e;
    }
    return 0;
}

std::string BuildType1Font(const TType1Import& t, const TType1Metrics& m, int first,
                           std::string_view displayName) {
    THzeHeader h;
    FillDefaultHzeHeader(h);
    h.Flag = 0;
    h.DisplayName = displayName.substr(0, 32);
    // Scales the cap height to 1000 units. With 662 the factor is about 1.5106, so a box from 15
    // to 706 becomes 1044 wide. A cap height outside 11 to 29999 leaves the coordinates unscaled.
    const double s = m.CapHeight >= 11 && m.CapHeight <= 29999 ? 1000.0 / m.CapHeight : 1.0;
    std::string data;
    for (int c = 32; c <= 255; ++c) {
        // With first 0 character 32 takes entry 32; with first 224 it takes entry 256, and
        // character 255 takes entry 479.
        const TType1GlyphEntry& e = t.Glyphs[c + first];
        IndexEntry(h, c).Offset = static_cast<int32_t>(data.size());
        const int32_t w = e.Right - e.Left;
        // The width is that of the bounding box, not the advance from WX. A box of negative width
        // or wider than 1000 counts as 0.
        IndexEntry(h, c).Width = static_cast<uint16_t>(
            std::clamp<double>(std::round((w >= 0 && w <= 1000 ? w : 0) * s), 0, 65535));
        const size_t from = static_cast<size_t>(std::max(0, e.Position));
        // Capped at the words present; a start beyond them makes the loop below empty, and the
        // character gets an offset but no elements.
        const size_t to = std::min(from + e.WordCount, t.Words.size());
        // Subtracting Left before scaling puts the left edge of the box at X 0; Y keeps its
        // distance from the baseline.
        auto X = [&](int32_t x) { return Clamp16(std::round((x - e.Left) * s)); };
        auto Y = [&](int32_t y) { return Clamp16(std::round(y * s)); };
        bool open = false;
        int32_t sx = 0, sy = 0, lx = 0, ly = 0;
        auto close = [&] {
            // Compares scaled and rounded points, so a contour that already returns to its start
            // gets no extra line of zero length.
            if (open && (lx != sx || ly != sy)) PutElement(data, HzeLine16, sx, sy);
            open = false;
        };
        size_t i = from;
        while (i < to) {
            const int16_t op = t.Words[i];
            const size_t points = op == T1Curve ? 3 : (op == T1Move || op == T1Line) ? 1 : 0;
            if (points == 0 || i + 1 + 2 * points > to) break;
            const int16_t* w6 = &t.Words[i + 1];
            if (op == T1Move) {
                close();
                sx = lx = X(w6[0]), sy = ly = Y(w6[1]);
                PutElement(data, HzeMove16, sx, sy);
                open = true;
            } else if (op == T1Line) {
                lx = X(w6[0]), ly = Y(w6[1]);
                PutElement(data, HzeLine16, lx, ly);
            } else {
                // A curve becomes three elements: the two control points, then the end point,
                // which is the current point for what follows.
                PutElement(data, 14, X(w6[0]), Y(w6[1]));
                PutElement(data, 15, X(w6[2]), Y(w6[3]));
                lx = X(w6[4]), ly = Y(w6[5]);
                PutElement(data, 16, lx, ly);
            }
            i += 1 + 2 * points;
        }
        // The last contour has no move after it that would close it.
        close();
    }
    // Marks the end of the data, so character 255 also has a following offset to be measured
    // against. Offsets count from the end of the header.
    IndexEntry(h, 256).Offset = static_cast<int32_t>(data.size());
    IndexEntry(h, 256).Width = 0;
    // The header is copied byte for byte, so the memory layout of THzeHeader is the layout in the
    // file.
    std::string out(reinterpret_cast<const char*>(&h), sizeof h);
    return out + data;
}

int16_t ReadType1Font(std::string_view fontPath, std::string_view mainFont,
                      std::string_view secondFont, std::string_view codeTable) {
    std::string table, program, afm;
    if (!FileExistsChecked(codeTable) || !LoadBytesUpTo(codeTable, table, kMaxImportFileBytes))
        return kType1NoCodeTable;
    const std::string pfb = std::string(fontPath) + ".PFB";
    if (!FileExistsChecked(pfb) || !LoadBytesUpTo(pfb, program, kMaxImportFileBytes))
        return kType1NoFontFile;
    const std::string afmName = std::string(fontPath) + ".afm";
    const bool hasAfm =
        FileExistsChecked(afmName) && LoadBytesUpTo(afmName, afm, kMaxImportFileBytes);
    auto t = std::make_unique<TType1Import>();
    TType1Metrics m;
    // A blank keeps an empty table file working as a code table: nothing matches, and the glyphs
    // go to the further entries instead of to their metrics codes.
    if (table.empty()) table = " ";
    int16_t result = ReadAfmAndCodeTable(table, hasAfm ? &afm : nullptr, *t, m);
    if (result >= 0) {
        ReadType1Outlines(program, *t);
        result = t->Result;
    }
    // Nothing has been written up to here, so an input that cannot be read leaves the target files
    // untouched by this function.
    if (result < 0) return result;
    const std::string main = BuildType1Font(*t, m, 0, m.FullName.view());
    if (!SaveWholeFile(mainFont, main.data(), main.size())) return kType1NoFontFile;
    if (!secondFont.empty()) {
        // The prefix has 9 characters, and BuildType1Font cuts the display name to 32, which
        // leaves 23 for the font's own name.
        const std::string second =
            BuildType1Font(*t, m, 224, "SonderZ. " + std::string(m.FullName.view()));
        SaveWholeFile(secondFont, second.data(), second.size());
    }
    return 0;
}

void ImportType1Font(TEditorFont& font) {
    Str255 chosen;
    FrameServices.ChooseFile(FontImportFolder(), Str255(".PFB"), 12, 0, chosen);
    if (chosen.Empty()) return;
    StoreFontImportFolder(chosen.view());
    const std::string_view path = chosen.view();
    const size_t dot = path.find_last_of('.');
    const size_t sep = path.find_last_of("\\/");
    // Only a dot after the last separator starts an extension; a dot in a folder name must not
    // shorten the path.
    const std::string base(dot != std::string_view::npos &&
                                   (sep == std::string_view::npos || dot > sep)
                               ? path.substr(0, dot)
                               : path);
    const std::string name(BareFileName(path));
    const std::string mainFont = Type1MainFontName(name), secondFont = Type1SecondFontName(name);

    // Fonts of the same names are replaced only when the user agrees.
    if (!AgreeToReplaceFonts({mainFont, secondFont})) {
        FontInfo(GetText(2264, -40).view());
        return;
    }
    TPopupWindow popup;
    OpenCellPopup(popup, 0, 0, 52, 10);
    WriteCellText(1, 1, GetText(402, 39), 274, 261);
    WriteCellText(1, 2, GetText(403, 21) + ShortenForDisplay(base).c_str(), 274, 261);
    WriteCellText(1, 3, GetText(404, 21) + ShortenForDisplay(mainFont).c_str(), 274, 261);
    WriteCellText(1, 4, GetText(405, 21) + ShortenForDisplay(secondFont).c_str(), 274, 261);
    WriteCellText(1, 5, GetText(406, 21) + ShortenForDisplay(kType1CodeTable).c_str(), 274, 261);
    const int16_t result = FileExistsChecked(kType1CodeTable)
                               ? ReadType1Font(base, mainFont, secondFont, kType1CodeTable)
                               : kType1NoCodeTable;
    if (result != 0) {
        bool unused = false;
        if (result == kType1NoCodeTable) {
            AskYesNo2Lines(GetText(49, -39), Str255(kType1CodeTable), unused);
        } else {
            // Room for the longest 16-bit number, "-32768", and its terminator.
            char code[8];
            std::snprintf(code, sizeof code, "%-3d", result);
            AskYesNo2Lines(GetText(58, -39), Str255(code), unused);
        }
    }
    ClosePopup(popup);
    if (result != 0) {
        // Neither name is left behind after a failure, whether its file was written in this run or
        // was an older font that the user agreed to replace.
        DeleteFileIfExists(mainFont);
        DeleteFileIfExists(secondFont);
        return;
    }
    font.FileName = std::string_view(mainFont).substr(0, 16);
    font.State = 1;
    // The glyphs stand at their bounding boxes' left edges and the space has the box width (0 in
    // most fonts): measured anew, each starts at its ink and the space takes the width of "E".
    if (!RemeasureFont(1, font)) ReportRewriteFailed(font.FileName.view());
    // Comes after the remeasuring so that the menu, the selection and the editor follow the
    // finished font. A failed rewrite is reported, but the font is still selected.
    FontIndexMenu();
    SetCurrentFontName("");
    SelectFontFile(font.FileName.view());
    RedrawCharacterEditor();
}

} // namespace vumo
