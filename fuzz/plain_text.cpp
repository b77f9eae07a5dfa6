// Plain text files taken in as text lines: the file of the plain-text editing and of the text
// import (lines with and without line numbers, appended and replacing) read into the text-line
// store and written out again, and a separated file (semicolons, tabs) split into lines.
#include "fuzz/DrawingSeeds.h"
#include "state/WorkFiles.h"
#include "text/PlainText.h"
#include "text/TextViewer.h"

namespace vumo::fuzz::plain_text {

void RunInput(const uint8_t* data, size_t size) {
    const Str255 store = TextLineFileName();
    for (const bool numbered : {false, true}) {
        for (const bool replace : {false, true}) {
            PutFile(kPlainTextFile, data, size);
            ImportTextLines(store.view(), replace, numbered, kMaxTextLines, 0);
            ExportTextLines(store.view(), numbered);
        }
    }
    PutFile("FUZZ.CSV", data, size);
    ConvertSeparatedFile("FUZZ.CSV", "FUZZ.LST", ';', "#");
    ConvertSeparatedFile("FUZZ.CSV", "FUZZ.LST", '\t', "");
}

std::vector<TSeed> Seeds() {
    // Text from outside tools: make_seeds.sh has iconv write German text in the code pages that
    // editors of the program's users save in.
    return {};
}

VUMO_FUZZ_TARGET(plain_text)

} // namespace vumo::fuzz::plain_text
