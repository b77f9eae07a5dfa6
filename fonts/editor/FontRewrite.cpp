/*
 * Reworks whole fonts in memory. A font file is read into a THzeFontSource with one glyph per
 * code, the scaling, measuring and code-shifting functions change that image, and WriteFontImage
 * builds a complete file from it again. Nothing reaches the disk before that write. ShiftFontCodes
 * shows the full path and adds a backup copy that lasts until the write has succeeded.
 */
#include "fonts/editor/FontRewrite.h"

#include "platform/FileUtils.h"
#include "platform/H3SYS_files.h"
#include "platform/Rounding.h"
#include "platform/RunTime.h"
#include "vectordata/ImportFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace vumo {

namespace {

// An empty file succeeds with no bytes, so callers that need content check the size themselves. A
// short read counts as failure, and the file is closed on each path once it is open.
bool ReadWhole(std::string_view path, std::vector<uint8_t>& bytes) {
    if (!FileExistsChecked(path)) return false;
    TFile f;
    AssignFileChecked(f, path);
    ResetFileChecked(f, 1, 0);
    if (f.state == FileState::Closed) return false;
    // A file far beyond any font is not read into memory.
    if (FileSize(f) > kMaxImportFileBytes) {
        CloseFileChecked(f);
        return false;
    }
    const int32_t size = FileSizeChecked(f);
    bytes.assign(static_cast<size_t>(std::max<int32_t>(size, 0)), 0);
    uint32_t got = 0;
    if (!bytes.empty())
        BlockReadLongChecked(f, bytes.data(), static_cast<uint32_t>(bytes.size()), got);
    CloseFileChecked(f);
    return got == bytes.size();
}

bool WriteWhole(std::string_view path, const std::vector<uint8_t>& bytes) {
    return SaveWholeFile(path, bytes.data(), bytes.size());
}

} // namespace

bool ReadFontImage(std::string_view path, THzeFontSource& font) {
    std::vector<uint8_t> bytes;
    // Checked before font is touched, so a failed read leaves the caller's image as it was.
    if (!ReadWhole(path, bytes) || bytes.size() < sizeof(THzeHeader)) return false;
    std::memcpy(static_cast<void*>(&font.Header), bytes.data(), sizeof(THzeHeader));
    // Records are appended below, so an image used before must be emptied first.
    for (auto& g : font.Glyphs) g.clear();
    const int32_t available = static_cast<int32_t>(bytes.size()) - kHzeHeaderSize;
    const uint8_t* data = bytes.data() + kHzeHeaderSize;
    const int32_t d = HzeDataSize(font.Header);
    for (int c = kHzeFirstCode; c <= 255; ++c) {
        // A glyph runs from its own offset to that of the next code, counted from the end of the
        // header.
        int32_t a = IndexEntry(font.Header, c).Offset, b = IndexEntry(font.Header, c + 1).Offset;
        if (b <= a || a < 0) continue;
        // An end beyond the file is cut back. With 120 bytes available, offsets 100 and 140 read
        // 20 bytes, while a start at 130 reads nothing because the loop bound is then a itself.
        b = std::min(b, available);
        int32_t damaged = 0;
        size_t pos = static_cast<size_t>(a);
        while (pos < static_cast<size_t>(std::max(a, b))) {
            TVectorRecord r{};
            const int len = DecodeHzeElement(data + pos, static_cast<size_t>(b) - pos, r, damaged);
            // An element that cannot be decoded ends this glyph; the records before it are kept
            // and the next code goes on from its own offset.
            if (len <= 0) break;
            font.Glyphs[c].push_back(r);
            pos += static_cast<size_t>(len);
        }
    }
    // The kerning table follows the glyph data and is taken just when it fits entirely in the
    // file. The sum is made in 64 bits because d comes from the file and could overflow 32;
    // without a table the values are zeroed.
    font.HasKerningTable = d >= 0 && static_cast<int64_t>(bytes.size()) >=
                                         int64_t{kHzeHeaderSize} + d + kHzeKerningTableSize;
    if (font.HasKerningTable)
        std::memcpy(font.KerningTable.Values, data + d, sizeof(THzeKerningTable));
    else
        std::memset(font.KerningTable.Values, 0, sizeof(THzeKerningTable));
    return true;
}

bool WriteFontImage(std::string_view path, THzeFontSource& font) {
    font.Compact = false;
    return WriteWhole(path, BuildHzeFontImage(font));
}

// Scales the outlines but leaves the widths in the header; RemeasureFontImage derives those from
// the glyphs.
void ScaleFontImage(THzeFontSource& font, float t, float k) {
    for (int c = kHzeFirstCode; c <= 255; ++c) ScaleGlyph(font.Glyphs[c], t, k);
}

void RemeasureFontImage(THzeFontSource& font, void (*progress)(uint8_t, float)) {
    auto width = [&](int c) { return IndexEntry(font.Header, c).Width / 100.0f; };
    auto setWidth = [&](int c, float w) {
        // Widths are stored as whole hundredths in 16 bits: 7.256 becomes 726, and the largest
        // possible width is 655.35.
        IndexEntry(font.Header, c).Width =
            static_cast<uint16_t>(std::clamp<int64_t>(RoundEven(w * 100.0), 0, 65535));
    };
    // Decided before the loop, because measuring may itself change the width of code 32.
    const bool spaceFromE = width(32) <= 1.0f;
    for (int c = kHzeFirstCode; c <= 255; ++c) {
        TGlyph& g = font.Glyphs[c];
        // An empty glyph keeps the width it has, which matters for a space without an outline.
        if (g.empty()) continue;
        if (g.size() < 2) {
            // Too little to be a glyph: it is written as it is, and measures nothing.
            setWidth(c, 0);
            continue;
        }
        const float w = MeasureAndMoveGlyph(g);
        setWidth(c, w);
        if (progress) progress(static_cast<uint8_t>(c), w);
    }
    // Comes after the loop so that the space gets the newly measured width of E.
    if (spaceFromE && !font.Glyphs[uint8_t('E')].empty()) setWidth(32, width('E'));
}

// Gives the code whose glyph moves to i in a shift by d, treating 32..255 as a ring of 224: i =
// 40, d = 5 gives 35, and i = 32, d = 1 gives 31 + 224 = 255.
int ShiftedSourceCode(int i, int d) {
    int s = i - d;
    while (s < 32) s += 224;
    while (s > 255) s -= 224;
    return s;
}

void ShiftFontImageCodes(THzeFontSource& font, int d) {
    // All glyphs and widths are set aside first; shifting in place would overwrite sources that
    // later codes still need.
    std::vector<TGlyph> glyphs(256);
    uint16_t widths[256] = {};
    for (int c = kHzeFirstCode; c <= 255; ++c) {
        glyphs[c] = std::move(font.Glyphs[c]);
        widths[c] = IndexEntry(font.Header, c).Width;
    }
    for (int i = kHzeFirstCode; i <= 255; ++i) {
        const int s = ShiftedSourceCode(i, d);
        font.Glyphs[i] = glyphs[s];
        IndexEntry(font.Header, i).Width = widths[s];
    }
}

// Drops folder and extension, so "C:\F\ABC.HZE" gives "ABC___Org.HZE", a name relative to the
// current directory.
Str255 CodeShiftBackupName(std::string_view fontFile) {
    std::string_view n = fontFile;
    const size_t folder = n.find_last_of("\\/:");
    if (folder != std::string_view::npos) n = n.substr(folder + 1);
    const size_t ext = n.find_last_of('.');
    if (ext != std::string_view::npos) n = n.substr(0, ext);
    Str255 b(n);
    b.Append("___Org.HZE");
    return b;
}

std::string CodeShiftReport(std::string_view fontFile, std::string_view displayName, int d) {
    std::string r =
        "Font: " + std::string(fontFile) + "  '" + std::string(displayName.substr(0, 20)) + "'\r\n";
    char shift[8];
    std::snprintf(shift, sizeof shift, "%4d", d);
    // The number is padded to four places, so for a small positive shift the sign replaces a
    // blank: 5 becomes "+  5", while -12 stays " -12".
    if (d > 0) shift[0] = '+';
    r += "Verschiebung aller Char um " + std::string(shift) + "Stellen\r\n";
    r += "Ursprung      > Zielposition\r\n";
    for (int i = 32; i <= 255; ++i) {
        // Uses the same mapping as ShiftFontImageCodes, so each line names the source and target
        // the shift really uses.
        const int s = ShiftedSourceCode(i, d);
        r += CharacterDescription(static_cast<uint8_t>(s)).str() + "  >  " +
             CharacterDescription(static_cast<uint8_t>(i)).str() + "\r\n";
    }
    return r;
}

bool ShiftFontCodes(std::string_view fontFile, int d) {
    // The old font is kept under the backup name until the shifted font stands in its place.
    const Str255 backup = CodeShiftBackupName(fontFile);
    if (!CopyFontFile(fontFile, backup.view())) return false;
    auto font = std::make_unique<THzeFontSource>();
    // Reading from the backup also proves that the copy can be read before the font is
    // overwritten. If this or the write fails, the backup stays on disk.
    if (!ReadFontImage(backup.view(), *font)) return false;
    ShiftFontImageCodes(*font, d);
    if (!WriteFontImage(fontFile, *font)) return false;
    DeleteFileIfExists(backup.view());
    return true;
}

bool WriteFontFileBytes(std::string_view path, const std::vector<uint8_t>& bytes) {
    return WriteWhole(path, bytes);
}

bool CopyFontFile(std::string_view source, std::string_view target) {
    std::vector<uint8_t> bytes;
    // The target is written just when the source was read completely, so a failed read does not
    // touch it.
    return ReadWhole(source, bytes) && WriteWhole(target, bytes);
}

} // namespace vumo
