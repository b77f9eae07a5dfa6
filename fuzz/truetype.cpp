// TrueType fonts: the faces that the font configuration lists from a folder that holds the input
// as a font file, each face's outlines of a set of characters read through FreeType into the
// native contour form and converted into records as the import converts them, and their
// advances; the input itself read as a native outline.
#include "fonts/import/TrueTypeImport.h"
#include "fuzz/FuzzTarget.h"
#include "platform/host/Host.h"
#include "platform/host/HostOutline.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vumo::fuzz::truetype {

namespace {

namespace fs = std::filesystem;

// A configuration that lists the fonts of one folder and keeps its cache beside it (never in the
// system's cache folder).
fs::path FontFolder() {
    static const fs::path folder = [] {
        const fs::path f = fs::current_path() / "fuzzfonts";
        fs::create_directories(f);
        const fs::path conf = fs::current_path() / "fuzzfonts.conf";
        std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << f.string()
                            << "</dir><cachedir>"
                            << (fs::current_path() / "fuzzfonts.cache").string()
                            << "</cachedir></fontconfig>\n";
        setenv("FONTCONFIG_FILE", conf.c_str(), 1);
        return f;
    }();
    return folder;
}

void ConvertFace(const host::OutlineFace& face) {
    std::vector<TVectorRecord> records(kTrueTypeRecordCapacity);
    for (const int code : {0x41, 0x67, 0x25, 0x30, 0x20, 0x80, 0xC4, 0xE4, 0xDF, 0xFF}) {
        TTFParRec par;
        par.FamilyName = host::Utf8ToCp1252(face.family).substr(0, 32);
        par.CodeAndFields = "1000\t" + std::to_string(face.charset) + "\t" +
                            std::to_string(face.emSize) + "\t" + std::to_string(face.cellHeight) +
                            "\t";
        par.Bold = face.bold;
        par.Italic = face.italic;
        par.CharCode = code;
        par.Records = records.data();
        const int32_t n = ReadTrueTypeGlyph(par);
        if (n > 0)
            FlattenGlyphCurves(std::vector<TVectorRecord>(records.begin(), records.begin() + n));
        host::OutlineFontRequest font;
        font.family = face.family;
        font.height = face.emSize;
        font.bold = face.bold;
        font.italic = face.italic;
        host::GetGlyphAdvance(font, static_cast<uint8_t>(code));
    }
}

} // namespace

void RunInput(const uint8_t* data, size_t size) {
    // Each input under a new name, the last one removed: the folder changes, so the font
    // configuration lists it anew instead of taking its cache of the last input.
    static int serial = 0;
    fs::remove(FontFolder() / ("fuzz" + std::to_string(serial) + ".ttf"));
    const fs::path file = FontFolder() / ("fuzz" + std::to_string(++serial) + ".ttf");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    host::ForgetTrueTypeFaces();
    for (const host::OutlineFace& face : host::ListTrueTypeFaces()) ConvertFace(face);
    std::vector<TVectorRecord> records(kTrueTypeRecordCapacity);
    TTFParRec par;
    par.Records = records.data();
    DecodeNativeOutline(data, static_cast<int32_t>(std::min<size_t>(size, INT32_MAX)), par);
}

std::vector<TSeed> Seeds() {
    // Fonts come from outside tools: make_seeds.sh has fontTools cut small fonts out of the
    // DejaVu and Liberation fonts of the system.
    return {};
}

VUMO_FUZZ_TARGET(truetype)

} // namespace vumo::fuzz::truetype
