/*
 * Keeps one font current at a time in the shared FontEngine state and moves its glyphs between the
 * font file and files of vector records. Selecting a font sets the name first, then reads the
 * header, then LoadGlyphCache, which works out from that header how much glyph data the file
 * really holds; the glyph functions rely on this order. A glyph's bytes run from its own index
 * offset to the offset of the next code, so the index needs an entry for 256 to end code 255.
 * Reading a glyph goes back to the file by name, while replacing one writes a whole new font and
 * then loads it again. Codes up to 31 have no glyph, and the functions that take a code turn them
 * away.
 */
#include "kernel/fonts/HZE_font.h"

#include "kernel/fonts/HZE_kerning.h"
#include "platform/H3SYS_files.h"
#include "platform/HMessages.h"
#include "platform/Rounding.h"
#include "state/ModuleState.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vumo {

TFontEngineState FontEngine;
// A fresh state has a zeroed header, so the default header is filled in afterwards. The message
// and question callbacks are cleared too and must be set again.
VUMO_STATE_RESET(FontEngine, Program, [] {
    FontEngine = TFontEngineState{};
    ResetFontHeader();
});

namespace {

constexpr uint32_t kReadChunk = 4096;
constexpr uint16_t kRecordBlock = 200;
constexpr int kEncodeBuffer = 4096;
// The buffer is flushed once more than 4082 bytes are in use, so at least 14 of its 4096 bytes are
// free whenever Add is called. An element longer than that would not be sure to fit.
constexpr int kEncodeFlushAt = 4082;
constexpr const char* kCrLf = "\r\n";

bool EndsWithHze(std::string_view f) {
    return f.size() >= 4 && f.substr(f.size() - 4) == ".HZE";
}

// The size in bytes of an existing file; -1 when it cannot be opened.
int32_t FileBytes(std::string_view name) {
    // The existence test comes first so that a missing file gives -1 without an attempt to open
    // it.
    if (!FileExistsChecked(name)) return -1;
    TFile f;
    AssignFileChecked(f, name);
    ResetFileChecked(f, 1, 0);
    if (f.state == FileState::Closed) return -1;
    int32_t n = FileSizeChecked(f);
    CloseFileChecked(f);
    return n;
}

// Reads up to n bytes in chunks of at most kReadChunk; returns the bytes read.
uint32_t ReadChunked(TFile& f, uint8_t* out, uint32_t n) {
    // A chunk that comes back short ends the reading, so the result can be less than n; callers
    // cut their data to the returned count.
    uint32_t done = 0;
    while (done < n) {
        uint32_t want = std::min(kReadChunk, n - done), got = 0;
        BlockReadLongChecked(f, out + done, want, got);
        done += got;
        if (got < want) break;
    }
    return done;
}

void WriteHeaderAt0(TFile& f) {
    SeekChecked(f, 0);
    uint32_t written = 0;
    BlockWriteLongChecked(f, &FontEngine.Header, sizeof(THzeHeader), written);
}

// Marks the data as absent without freeing the cache buffer, so that the buffer can be used again
// for the next font.
void ClearGlyphData() {
    FontEngine.DataCached = false;
    FontEngine.SoundDataSize = 0;
    FontEngine.DamagedGlyphs = 0;
}

// Output of encoded elements in blocks of about 4 KB.
struct TElementWriter {
    TFile& Out;
    uint8_t Buffer[kEncodeBuffer];
    int Used = 0;
    int32_t Total = 0;
    bool Failed = false;
    void Add(const uint8_t* p, int n) {
        std::memcpy(Buffer + Used, p, static_cast<size_t>(n));
        Used += n;
        Total += n;
        if (Used > kEncodeFlushAt) Flush();
    }
    void Flush() {
        if (Used == 0) return;
        uint32_t written = 0;
        BlockWriteLongChecked(Out, Buffer, static_cast<uint32_t>(Used), written);
        Failed = Failed || written != static_cast<uint32_t>(Used);
        Used = 0;
    }
};

// Encodes the records of an open vector file into elements; returns the bytes written.
int32_t EncodeRecordsOf(TFile& vec, TFile& out, bool onlyDrawing, bool* failed = nullptr) {
    TElementWriter w{out, {}, 0, 0, false};
    TVectorRecord block[kRecordBlock];
    uint8_t element[16];
    for (;;) {
        uint16_t got = 0;
        BlockReadChecked(vec, block, kRecordBlock, got);
        for (uint16_t i = 0; i < got; ++i) {
            int n = EncodeHzeElement(block[i], element, onlyDrawing);
            if (n > 0) w.Add(element, n);
        }
        // A block that is not full marks the end of the file. A file of exactly 200 records takes
        // a second read, which gives 0 and ends the loop.
        if (got < kRecordBlock) break;
    }
    w.Flush();
    if (failed) *failed = w.Failed;
    return w.Total;
}

} // namespace

// ---- Messages ----------------------------------------------------------------------------

void FontInfo(std::string_view text) {
    FontEngine.LastMessage = text;
    if (FontEngine.ShowMessage) FontEngine.ShowMessage(text, false);
}

bool FontAskYesNo(std::string_view text) {
    FontEngine.LastMessage = text;
    return FontEngine.AskYesNo && FontEngine.AskYesNo(text);
}

// ---- State -------------------------------------------------------------------------------

void InitFontEngine() {
    FontEngine.GlyphCache.reset();
    FontEngine.Kerning.reset();
    FontEngine.CurrentFontName = "";
    ClearGlyphData();
    FontEngine.DamagedValues = 0;
    FontEngine.LastMissingFont = "";
    FontEngine.LastDamagedFont = "";
}

void InitDefaultFontHeader() {
    FillDefaultHzeHeader(FontEngine.Header);
}

void ResetFontHeader() {
    FontEngine.CurrentFontName = "";
    InitDefaultFontHeader();
}

// Unlike InitFontEngine this keeps the names of the last missing and damaged font, so those are
// not reported a second time after the buffers are freed.
void FreeFontBuffers() {
    FontEngine.GlyphCache.reset();
    FontEngine.Kerning.reset();
    FontEngine.CurrentFontName = "";
    ClearGlyphData();
}

ShortString<16> GetCurrentFontName() {
    return FontEngine.CurrentFontName;
}

// ---- Names -------------------------------------------------------------------------------

Str255 MakeFontFileName(std::string_view name) {
    std::string_view n = name;
    if (n.find('.') != std::string_view::npos) {
        size_t folder = n.find_last_of("\\:/");
        if (folder != std::string_view::npos) n = n.substr(folder + 1);
        size_t ext = n.find_last_of('.');
        if (ext != std::string_view::npos) n = n.substr(0, ext);
    }
    if (n.empty()) return Str255(kDefaultFontFile);
    size_t dot = n.find('.');
    if (dot != std::string_view::npos) n = n.substr(0, dot);
    Str255 r(n.substr(0, std::min<size_t>(n.size(), 12)));
    r.Append(".HZE");
    return r;
}

// Sets only the name, without its folder, or empties it when the path does not exist. The header
// and glyph data in memory are not touched, so they belong to the earlier font until
// ReloadFontHeader is called.
void SetCurrentFontName(std::string_view path) {
    size_t folder = path.find_last_of("\\:/");
    std::string_view n = folder == std::string_view::npos ? path : path.substr(folder + 1);
    FontEngine.CurrentFontName = FileExistsChecked(path) ? n : std::string_view();
}

// An empty result means that the user declined to replace an existing font. The file itself is not
// created or changed here.
Str255 MakeNewFontFileName(std::string_view name) {
    std::string_view n = name;
    size_t folder = n.find_last_of("\\:/");
    if (folder != std::string_view::npos) n = n.substr(folder + 1);
    size_t ext = n.find_last_of('.');
    if (ext != std::string_view::npos) n = n.substr(0, ext);
    Str255 file(n.substr(0, std::min<size_t>(n.size(), 12)));
    file.Append(".HZE");
    if (!FileExistsChecked(file)) return file;
    Str255 question = file;
    question.Append(kCrLf).Append(GetText(2244, -40)).Append(kCrLf).Append(GetText(122, -40));
    // The old font stays until the new one takes its place whole.
    if (!FontAskYesNo(question)) return Str255();
    return file;
}

// ---- Reading fonts -----------------------------------------------------------------------

void LoadGlyphCache(TFile& f) {
    const int32_t d = HzeDataSize(FontEngine.Header);
    const int32_t fileSize = FileSizeChecked(f);
    const int32_t available = std::max<int32_t>(0, fileSize - kHzeHeaderSize);
    // The index may claim more than the file holds: with 50000 bytes claimed and 40000 behind the
    // header, 40000 count as sound. A negative size gives 0.
    FontEngine.SoundDataSize = std::clamp<int32_t>(d, 0, available);
    if (d <= kHzeGlyphCacheSize) {
        if (!FontEngine.GlyphCache)
            FontEngine.GlyphCache = std::make_unique<uint8_t[]>(kHzeGlyphCacheSize);
        SeekChecked(f, kHzeHeaderSize);
        // The sound size drops again to what was really read, so the cache is never taken to hold
        // more bytes than were filled.
        FontEngine.SoundDataSize = static_cast<int32_t>(ReadChunked(
            f, FontEngine.GlyphCache.get(), static_cast<uint32_t>(FontEngine.SoundDataSize)));
        FontEngine.DataCached = true;
    } else {
        FontEngine.GlyphCache.reset();
        FontEngine.DataCached = false;
    }
    // Glyphs whose index range lies outside the data: the sound part is used, the rest reported.
    int32_t damaged = 0;
    // This count needs the final sound size, so it comes after the caching. Empty glyphs, whose
    // two offsets are equal, are not damaged.
    for (int c = kHzeFirstCode; c <= 255; ++c) {
        int32_t a = IndexEntry(FontEngine.Header, c).Offset,
                b = IndexEntry(FontEngine.Header, c + 1).Offset;
        if (b > a && (a < 0 || b > FontEngine.SoundDataSize)) ++damaged;
    }
    FontEngine.DamagedGlyphs = damaged;
    // Remembering the font before reporting keeps later loads of the same font silent.
    if ((damaged > 0 || d < 0) && !(FontEngine.LastDamagedFont == FontEngine.CurrentFontName)) {
        FontEngine.LastDamagedFont = FontEngine.CurrentFontName;
        Str255 text = FontEngine.CurrentFontName;
        text.Append(kCrLf).Append(std::to_string(damaged)).Append(kCrLf).Append(GetText(1234, -40));
        WriteLogEntry(1234, Str255("Font damaged: ") + FontEngine.CurrentFontName);
        FontInfo(text);
    }
    LoadKerningTable(f);
}

// CurrentFontName must be set already, as it names the file to write. An existing file of that
// name is replaced by a header alone.
void CreateEmptyFontFile() {
    InitDefaultFontHeader();
    TFile f;
    AssignFileChecked(f, FontEngine.CurrentFontName);
    RewriteWholeChecked(f, 1);
    uint32_t written = 0;
    BlockWriteLongChecked(f, &FontEngine.Header, sizeof(THzeHeader), written);
    CloseFileChecked(f);
    if (!FontEngine.Kerning) FontEngine.Kerning = std::make_unique<THzeKerningBuffer>();
    FillKerningClassMap(*FontEngine.Kerning);
    FontEngine.Kerning->Present = 0;
    FontEngine.SoundDataSize = 0;
    FontEngine.DamagedGlyphs = 0;
    // With no glyph data at all, a buffer that exists already counts as a valid cache; none is
    // allocated just for this.
    FontEngine.DataCached = FontEngine.GlyphCache != nullptr;
}

// The file ends up holding the header alone: glyph data already in a file at this path does not
// survive.
void WriteFontHeaderFile(std::string_view path) {
    if (path.empty()) return;
    TFile f;
    AssignFileChecked(f, path);
    RewriteWholeChecked(f, 1);
    uint32_t written = 0;
    BlockWriteLongChecked(f, &FontEngine.Header, sizeof(THzeHeader), written);
    CloseFileChecked(f);
}

void SelectFontFile(std::string_view name) {
    Str255 f = MakeFontFileName(name);
    // The same name again costs nothing, but changes made to the file meanwhile are not seen;
    // ReloadFontHeader reads them.
    if (f == FontEngine.CurrentFontName) return;
    // The name is set before the loading because CreateEmptyFontFile writes to it and
    // LoadGlyphCache reports damage under it. The failing branches below empty it again.
    FontEngine.CurrentFontName = f;
    if (!FileExistsChecked(f)) {
        // Only names with a stem of up to 8 characters create a new font, although
        // MakeFontFileName lets through stems of 12. A longer name can select an existing font but
        // leaves no font current when the file is missing.
        if (f.len <= 12 && EndsWithHze(f))
            CreateEmptyFontFile();
        else
            FontEngine.CurrentFontName = "";
        return;
    }
    TFile file;
    AssignFileChecked(file, f);
    ResetFileChecked(file, 1, 0);
    if (file.state == FileState::Closed) {
        // Not readable now (reported by the file layer): no font, and the file stays as it is.
        FontEngine.CurrentFontName = "";
        return;
    }
    uint32_t got = 0;
    THzeHeader h;
    BlockReadLongChecked(file, &h, sizeof h, got);
    std::memcpy(static_cast<void*>(&FontEngine.Header), &h, got);
    if (got >= sizeof h) LoadGlyphCache(file);
    // Only a file that is really shorter than a header becomes an empty font; one whose read
    // failed is not overwritten.
    const bool shortFile = got < sizeof h && FileSizeChecked(file) < kHzeHeaderSize;
    CloseFileChecked(file);
    if (shortFile)
        CreateEmptyFontFile();
    else if (got < sizeof h)
        FontEngine.CurrentFontName = "";
}

void ReloadFontHeader() {
    if (FontEngine.CurrentFontName.Empty()) return;
    TFile f;
    AssignFileChecked(f, FontEngine.CurrentFontName);
    ResetFileChecked(f, 1, 0);
    uint32_t got = 0;
    BlockReadLongChecked(f, &FontEngine.Header, sizeof(THzeHeader), got);
    LoadGlyphCache(f);
    CloseFileChecked(f);
}

bool SelectTextFont(std::string_view name) {
    Str255 f = MakeFontFileName(name);
    if (!FontEngine.CurrentFontName.Empty() && f == FontEngine.CurrentFontName) return true;
    // SelectFontFile would create an empty font for a missing name. Checking the size first keeps
    // a text that merely mentions a font from leaving a new file behind.
    if (FileBytes(f) >= kHzeHeaderSize) {
        SelectFontFile(f);
        return FontEngine.CurrentFontName == f;
    }
    // One name is remembered, so a text redrawn with the same missing font is reported once, while
    // a different missing font is reported in its turn.
    if (!(FontEngine.LastMissingFont == f.view())) {
        FontEngine.LastMissingFont = f;
        WriteLogEntry(289, Str255("Font missing: ") + f);
        Str255 text = f;
        text.Append(kCrLf).Append(GetText(289, -40));
        FontEngine.LastMessage = text;
        if (FontEngine.ShowMessage) FontEngine.ShowMessage(text, true);
    }
    // When the missing font is the default itself there is nothing to fall back to. The size is
    // checked here too, so the default is not created empty.
    if (!(f == kDefaultFontFile) && FileBytes(kDefaultFontFile) >= kHzeHeaderSize) {
        SelectFontFile(kDefaultFontFile);
        // False although a font is now current: the caller learns that the text is set in a
        // substitute.
        if (FontEngine.CurrentFontName == kDefaultFontFile) return false;
    }
    // Nothing to set the text with: no font, and no leftovers of the font before.
    ResetFontHeader();
    ClearGlyphData();
    if (FontEngine.Kerning) FontEngine.Kerning->Present = 0;
    return false;
}

// ---- Glyphs and widths -------------------------------------------------------------------

bool GlyphExists(uint8_t code) {
    if (code <= 31) return false;
    return IndexEntry(FontEngine.Header, code + 1).Offset >
           IndexEntry(FontEngine.Header, code).Offset;
}

bool GlyphDataRange(uint8_t code, int32_t& start, int32_t& end) {
    if (code <= 31) return false;
    start = IndexEntry(FontEngine.Header, code).Offset;
    end = IndexEntry(FontEngine.Header, code + 1).Offset;
    if (end <= start || start < 0) return false;
    // With 9400 sound bytes, a glyph at 9000 to 9600 is cut to 9000 to 9400, and one that starts
    // at 9500 has nothing left and gives false. The outputs may have been changed even then, so
    // they count only on true.
    end = std::min(end, FontEngine.SoundDataSize);
    return start < end;
}

float GetCharWidth(uint8_t code) {
    if (code <= 31) return 0.0f;
    return static_cast<float>(IndexEntry(FontEngine.Header, code).Width / 100.0);
}

void SetCharWidth(uint8_t code, float width) {
    if (code <= 31 || FontEngine.CurrentFontName.Empty()) return;
    // Widths are kept as whole hundredths in 16 bits: 6.5 is stored as 650, and 700 would be 70000
    // and is held at 65535, which reads back as 655.35. Negative widths become 0.
    double w = std::clamp(static_cast<double>(width) * 100.0, 0.0, 65535.0);
    IndexEntry(FontEngine.Header, code).Width = static_cast<uint16_t>(RoundEven(w));
    TFile f;
    AssignFileChecked(f, FontEngine.CurrentFontName);
    // Mode 2 rather than 0, because the header is overwritten inside the existing file and the
    // glyph data behind it has to stay.
    ResetFileChecked(f, 1, 2);
    WriteHeaderAt0(f);
    CloseFileChecked(f);
}

void ReadGlyphRecords(std::string_view vectorFile, uint8_t code) {
    FontEngine.DamagedValues = 0;
    TFile v;
    AssignFileChecked(v, vectorFile);
    // The output is emptied before anything is checked, so a code without a glyph leaves a file of
    // no records rather than those of an earlier glyph.
    RewriteFileChecked(v, sizeof(TVectorRecord));
    int32_t start = 0, end = 0;
    if (code > 31 && !FontEngine.CurrentFontName.Empty() && GlyphDataRange(code, start, end)) {
        TFile f;
        AssignFileChecked(f, FontEngine.CurrentFontName);
        ResetFileChecked(f, 1, 0);
        // Index offsets count from the end of the header, so its size is added to get the place in
        // the file.
        SeekChecked(f, kHzeHeaderSize + start);
        std::vector<uint8_t> bytes(static_cast<size_t>(end - start));
        bytes.resize(ReadChunked(f, bytes.data(), static_cast<uint32_t>(bytes.size())));
        CloseFileChecked(f);
        TVectorRecord block[kRecordBlock];
        uint16_t n = 0, written = 0;
        size_t pos = 0;
        while (pos < bytes.size()) {
            int len = DecodeHzeElement(bytes.data() + pos, bytes.size() - pos, block[n],
                                       FontEngine.DamagedValues);
            // An element that cannot be decoded ends the glyph, since its length is needed to find
            // the next one. The records before it are still written.
            if (len <= 0) break;
            pos += static_cast<size_t>(len);
            // Full blocks go out at once and the rest after the loop: 450 records are written as
            // 200, 200 and 50.
            if (++n == kRecordBlock) {
                BlockWriteChecked(v, block, n, written);
                n = 0;
            }
        }
        if (n > 0) BlockWriteChecked(v, block, n, written);
    }
    CloseFileChecked(v);
    if (FontEngine.DamagedValues > 0) {
        Str255 text(std::to_string(FontEngine.DamagedValues));
        text.Append(kCrLf).Append(GetText(1234, -40));
        FontInfo(text);
    }
}

void EncodeGlyphElements(std::string_view vectorFile, TFile& output, uint8_t code,
                         int32_t& byteCounter) {
    if (code <= 31) return;
    TFile v;
    AssignFileChecked(v, vectorFile);
    ResetFileChecked(v, sizeof(TVectorRecord), 0);
    // The count is added to the caller's counter, so several glyphs can be written to one output
    // in turn. Only drawing records are asked for here, whereas ReplaceGlyph encodes with that
    // limit off.
    byteCounter += EncodeRecordsOf(v, output, true);
    CloseFileChecked(v);
}

// The file is rebuilt as header, glyphs below the code, new glyph, glyphs above it and kerning
// table. The header in memory changes only after the new file has taken its place, so each early
// return leaves file and memory in step.
void ReplaceGlyph(std::string_view vectorFile, uint8_t code) {
    if (code <= 31 || FontEngine.CurrentFontName.Empty()) return;
    // The old file whole; a font that cannot be read completely is left as it is.
    TFile f;
    AssignFileChecked(f, FontEngine.CurrentFontName);
    ResetFileChecked(f, 1, 0);
    if (f.state == FileState::Closed) return;
    const int32_t size = FileSizeChecked(f);
    std::vector<uint8_t> old(static_cast<size_t>(std::max<int32_t>(size, 0)));
    uint32_t got = 0;
    BlockReadLongChecked(f, old.data(), static_cast<uint32_t>(old.size()), got);
    CloseFileChecked(f);
    if (got != old.size()) return;
    // The new glyph's records; without them the font would lose the glyph for nothing.
    if (!FileExistsChecked(vectorFile)) return;
    TFile v;
    AssignFileChecked(v, vectorFile);
    ResetFileChecked(v, sizeof(TVectorRecord), 0);
    if (v.state == FileState::Closed) return;

    // The old data as the index describes it, clipped to what the file holds.
    const int32_t oldData = std::max<int32_t>(0, size - kHzeHeaderSize);
    // Each bound is clipped to the data and then held at or above the one before it, so a damaged
    // index cannot make a copy run outside the buffer or give it a negative length.
    auto clip = [&](int32_t o) { return std::clamp<int32_t>(o, 0, oldData); };
    const int32_t below = clip(IndexEntry(FontEngine.Header, code).Offset);
    const int32_t aboveFrom = std::max(below, clip(IndexEntry(FontEngine.Header, code + 1).Offset));
    const int32_t aboveTo = std::max(aboveFrom, clip(HzeDataSize(FontEngine.Header)));
    // The smaller of the two sizes keeps the pointer inside the buffer even when the file is
    // shorter than a header.
    const uint8_t* data = old.data() + std::min<int32_t>(size, kHzeHeaderSize);

    // The new font is written beside the old one and takes its place only when it was written
    // whole: a full disk or a write error leaves the old font as it was.
    std::string_view name = FontEngine.CurrentFontName.view();
    TFile t;
    AssignFileChecked(t, name);
    RewriteWholeChecked(t, 1);
    if (t.state == FileState::Closed) {
        CloseFileChecked(v);
        return;
    }
    bool ok = true;
    auto put = [&](const void* p, uint32_t n) {
        uint32_t written = 0;
        BlockWriteLongChecked(t, p, n, written);
        ok = ok && written == n;
    };
    THzeHeader header = FontEngine.Header;
    // This first header only takes up its space; the shifted offsets are known after the glyph is
    // encoded, and the header is then written again at position 0.
    put(&header, sizeof header);
    if (code > 32 && below > 0) put(data, static_cast<uint32_t>(below));
    bool encodeFailed = false;
    const int32_t n = EncodeRecordsOf(v, t, false, &encodeFailed);
    ok = ok && !encodeFailed;
    if (code < 255 && aboveTo > aboveFrom)
        put(data + aboveFrom, static_cast<uint32_t>(aboveTo - aboveFrom));
    // The class kerning table behind the old data goes along: it belongs to the font, not to
    // the glyph that changed.
    const int32_t oldD = HzeDataSize(FontEngine.Header);
    // The table is copied only when the file holds it complete behind the data.
    if (oldD >= 0 && oldData >= oldD + kHzeKerningTableSize)
        put(data + oldD, static_cast<uint32_t>(kHzeKerningTableSize));
    // If the old glyph ran from 1000 to 1300 and the new one takes 420 bytes, delta is 120, and
    // each later offset moves up by that much. The loop includes entry 256, so the end of the last
    // glyph moves as well; the replaced glyph keeps its start.
    const int32_t delta =
        n - (IndexEntry(header, code + 1).Offset - IndexEntry(header, code).Offset);
    for (int c = code + 1; c <= 256; ++c) IndexEntry(header, c).Offset += delta;
    SeekChecked(t, 0);
    put(&header, sizeof header);
    CloseFileChecked(v);
    // The result of all writes goes in here; on failure the header in memory still describes the
    // old font, which is still in place.
    if (!CloseWholeChecked(t, ok)) return;
    FontEngine.Header = header;
    AssignFileChecked(f, name);
    ResetFileChecked(f, 1, 0);
    // Cache, sound size, damage count and kerning still belong to the old file and are loaded
    // again from the new one.
    LoadGlyphCache(f);
    CloseFileChecked(f);
}

} // namespace vumo
