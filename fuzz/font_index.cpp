// The font index "VumoHZE.PAR": read for the font chooser and the font check of drawings, and
// the fonts it names checked at start-up.
#include "fonts/FontChooser.h"
#include "fonts/HZE_index.h"
#include "fuzz/FuzzTarget.h"

namespace vumo::fuzz::font_index {

void RunInput(const uint8_t* data, size_t size) {
    PutFile(kFontIndexFile, data, size);
    std::vector<TFontFileName> files;
    std::vector<TFontDisplayName> names;
    ReadFontIndex(files, names);
    LoadFontIndex();
    CheckFontsPresent();
    // The chooser opens on the index and Enter takes the current entry.
    ShortString<12> chosen = "SCRIPT.HZE";
    FontChooser(chosen);
}

std::vector<TSeed> Seeds() {
    RebuildFontIndex(true);
    std::vector<TSeed> seeds = {{"by_file.par", GetFile(kFontIndexFile)}};
    RebuildFontIndex(false);
    seeds.push_back({"by_name.par", GetFile(kFontIndexFile)});
    return seeds;
}

VUMO_FUZZ_TARGET(font_index)

} // namespace vumo::fuzz::font_index
