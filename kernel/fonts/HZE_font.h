// The font engine: one current font (its name, its header in memory, its glyph data cached when
// small enough, its kerning buffer), selecting and creating font files, reading glyphs as vector
// records, replacing glyphs and reading and setting advance widths.
#pragma once

#include "kernel/fonts/HZE_format.h"
#include "platform/RunTime.h"
#include "state/ShortString.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace vumo {

constexpr const char* kDefaultFontFile = "G1500010.HZE";

#pragma pack(push, 1)
// Class map of the codes 32..256, the current font's class kerning table and its present flag.
struct THzeKerningBuffer {
    uint8_t ClassMap[kHzeIndexEntries];
    THzeKerningTable Table;
    uint8_t Present;
};
#pragma pack(pop)
static_assert(sizeof(THzeKerningBuffer) == 6627, "the kerning buffer is 6627 bytes");

struct TFontEngineState {
    ShortString<16> CurrentFontName; // empty: no font current
    THzeHeader Header{};
    std::unique_ptr<uint8_t[]> GlyphCache; // kHzeGlyphCacheSize bytes when present
    bool DataCached = false;               // the cache holds the current font's data
    std::unique_ptr<THzeKerningBuffer> Kerning;
    // Bytes of glyph data that the current font file really holds (at most the data size of its
    // index). Glyph ranges are clipped to it, so that a damaged index cannot read past the data.
    int32_t SoundDataSize = 0;
    // Glyphs of the current font whose index range does not lie within its data.
    int32_t DamagedGlyphs = 0;
    // Damaged float values replaced by 0 in the last ReadGlyphRecords.
    int32_t DamagedValues = 0;
    // The last text font found missing, and the last font found damaged: each is reported
    // once, not at every redraw.
    ShortString<16> LastMissingFont;
    ShortString<16> LastDamagedFont;
    // The text of the last information box, question or error of the engine (for the journal
    // and for checks).
    Str255 LastMessage;
    // How the engine's messages and Yes/No questions reach the user: the frame shows them in
    // boxes. Without them a message is only kept in LastMessage and a question is answered No.
    void (*ShowMessage)(std::string_view text, bool error) = nullptr;
    bool (*AskYesNo)(std::string_view text) = nullptr;
};
extern TFontEngineState FontEngine;

// Start-up: no cache, no kerning buffer, no current font.
void InitFontEngine();
void ResetFontHeader();
void InitDefaultFontHeader();
void FreeFontBuffers();

Str255 MakeFontFileName(std::string_view name);
void SelectFontFile(std::string_view name);
void SetCurrentFontName(std::string_view path);
ShortString<16> GetCurrentFontName();
void ReloadFontHeader();
// On a font file opened and positioned behind its header.
void LoadGlyphCache(TFile& f);
void CreateEmptyFontFile();
void WriteFontHeaderFile(std::string_view path);
Str255 MakeNewFontFileName(std::string_view name);

bool GlyphExists(uint8_t code);
float GetCharWidth(uint8_t code);
void SetCharWidth(uint8_t code, float width);

// The byte range [start, end) of the glyph of a code within the current font's data, clipped to
// the data that the file holds; false when there is nothing sound to read.
bool GlyphDataRange(uint8_t code, int32_t& start, int32_t& end);

void ReadGlyphRecords(std::string_view vectorFile, uint8_t code);
void EncodeGlyphElements(std::string_view vectorFile, TFile& output, uint8_t code,
                         int32_t& byteCounter);
void ReplaceGlyph(std::string_view vectorFile, uint8_t code);

// The font of a text: the named font when its file exists and holds a header; otherwise the
// missing font is reported (once per name) and the default font is selected. When the default
// font is missing as well, no font is current and nothing is set. Returns whether the named font
// itself became current.
bool SelectTextFont(std::string_view name);

// The engine's messages (kept in LastMessage and shown through ShowMessage) and its Yes/No
// question (through AskYesNo).
void FontInfo(std::string_view text);
bool FontAskYesNo(std::string_view text);

} // namespace vumo
