// The parameter lines of the relief objects: every line of the input read by every reader of the
// family (as the relief object list describes any object by its line), each result written again
// and read back; then the input as the feature property store, read by section.
#include "fuzz/FuzzTarget.h"
#include "state/WorkFiles.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/ReliefObjectParams.h"
#include "vectordata/ReliefObjectParams_set2.h"

namespace vumo::fuzz::relief_params {

namespace {

// Splits the input into lines and hands each to the parsers whatever key it starts with, so a
// RELIEF line also reaches the SPIEGF parser. What a parser makes of the line is formatted back to
// text, put behind that parser's own key and parsed a second time. After the lines, the same bytes
// are written out as the store file and looked up by section number. Results are dropped without
// being compared, so a failure shows only as a fault inside the called functions.
template <class P>
void Again(std::string_view key, const std::string& values, P (*parse)(std::string_view)) {
    // The formatters return the values without the key, so key and one space are put in front
    // here, the same shape the seed lines have.
    parse(std::string(key) + " " + values);
}

// Format and first parse run as arguments, before Again is entered. The key literal, the formatter
// and both parser names in a row must belong to the same object; the compiler cannot catch a wrong
// key string.
void ReadLine(std::string_view line) {
    Again("SPIEGF", FormatFeatureSPIEGF(ParseFeatureSPIEGF(line)), ParseFeatureSPIEGF);
    Again("RANDFL", FormatFeatureRANDFL(ParseFeatureRANDFL(line)), ParseFeatureRANDFL);
    Again("STRECK", FormatFeatureSTRECK(ParseFeatureSTRECK(line)), ParseFeatureSTRECK);
    Again("LINIEA", FormatFeatureLINIEA(ParseFeatureLINIEA(line)), ParseFeatureLINIEA);
    Again("RELIEF", FormatFeatureRELIEF(ParseFeatureRELIEF(line)), ParseFeatureRELIEF);
    Again("ELLIPS", FormatFeatureELLIPS(ParseFeatureELLIPS(line)), ParseFeatureELLIPS);
    Again("VERLAU", FormatFeatureVERLAU(ParseFeatureVERLAU(line)), ParseFeatureVERLAU);
    Again("KOZYLI", FormatFeatureKOZYLI(ParseFeatureKOZYLI(line)), ParseFeatureKOZYLI);
    Again("LINVER", FormatFeatureLINVER(ParseFeatureLINVER(line)), ParseFeatureLINVER);
    Again("SURFA2", FormatFeatureSURFA2(ParseFeatureSURFA2(line)), ParseFeatureSURFA2);
    Again("GITTER", FormatFeatureGITTER(ParseFeatureGITTER(line)), ParseFeatureGITTER);
    Again("LINGRA", FormatFeatureLINGRA(ParseFeatureLINGRA(line)), ParseFeatureLINGRA);
    Again("SURFA3", FormatFeatureSURFA3(ParseFeatureSURFA3(line)), ParseFeatureSURFA3);
    Again("RMAUER", FormatFeatureRMAUER(ParseFeatureRMAUER(line)), ParseFeatureRMAUER);
    Again("SURFAS", FormatFeatureSURFAS(ParseFeatureSURFAS(line)), ParseFeatureSURFAS);
    Again("SAND__", FormatFeatureSAND__(ParseFeatureSAND__(line)), ParseFeatureSAND__);
    Again("ORNPKT", FormatFeatureORNPKT(ParseFeatureORNPKT(line)), ParseFeatureORNPKT);
    Again("STREKA", FormatFeatureSTREKA(ParseFeatureSTREKA(line)), ParseFeatureSTREKA);
    Again("RSSKAL", FormatFeatureRSSKAL(ParseFeatureRSSKAL(line)), ParseFeatureRSSKAL);
    // This parser takes a second argument and does not fit Again's function pointer, so the round
    // trip is written out. The two passes use different letters, 'a' and 'r', to run the parser
    // with both.
    const TFeatureSCHRAEG s = ParseFeatureSCHRAEG(line, 'a');
    ParseFeatureSCHRAEG(std::string(kKeySCHRAEG) + " " + FormatFeatureSCHRAEG(s), 'r');
    Again("KONTUR", FormatFeatureKONTUR(ParseFeatureKONTUR(line)), ParseFeatureKONTUR);
    Again("FLAE3D", FormatFeatureFLAE3D(ParseFeatureFLAE3D(line)), ParseFeatureFLAE3D);
    Again("POLYRA", FormatFeaturePOLYRA(ParseFeaturePOLYRA(line)), ParseFeaturePOLYRA);
    Again("SURFAR", FormatFeatureSURFAR(ParseFeatureSURFAR(line)), ParseFeatureSURFAR);
    Again("POLYLA", FormatFeaturePOLYLA(ParseFeaturePOLYLA(line)), ParseFeaturePOLYLA);
    Again("KORDEL", FormatFeatureKORDEL(ParseFeatureKORDEL(line)), ParseFeatureKORDEL);
    Again("BALLFL", FormatFeatureBALLFL(ParseFeatureBALLFL(line)), ParseFeatureBALLFL);
    Again("LINE3D", FormatFeatureLINE3D(ParseFeatureLINE3D(line)), ParseFeatureLINE3D);
    Again("RKETTE", FormatFeatureRKETTE(ParseFeatureRKETTE(line)), ParseFeatureRKETTE);
    Again("MUSTFL", FormatFeatureMUSTFL(ParseFeatureMUSTFL(line)), ParseFeatureMUSTFL);
    Again("RWEAVE", FormatFeatureRWEAVE(ParseFeatureRWEAVE(line)), ParseFeatureRWEAVE);
    Again("RSCHNE", FormatFeatureRSCHNE(ParseFeatureRSCHNE(line)), ParseFeatureRSCHNE);
    Again("HAMMER", FormatFeatureHAMMER(ParseFeatureHAMMER(line)), ParseFeatureHAMMER);
    Again("RWEAS1", FormatFeatureRWEAS1(ParseFeatureRWEAS1(line)), ParseFeatureRWEAS1);
    Again("MUSTLI", FormatFeatureMUSTLI(ParseFeatureMUSTLI(line)), ParseFeatureMUSTLI);
    Again("LEITKU", FormatFeatureLEITKU(ParseFeatureLEITKU(line)), ParseFeatureLEITKU);
    Again("SCULPT", FormatFeatureSCULPT(ParseFeatureSCULPT(line)), ParseFeatureSCULPT);
    Again("DREHBA", FormatFeatureDREHBA(ParseFeatureDREHBA(line)), ParseFeatureDREHBA);
    // Written out for the same reason, with 15 as the extra argument on the first pass and 0 on
    // the second.
    const TFeatureEINFUEG e = ParseFeatureEINFUEG(line, 15);
    ParseFeatureEINFUEG(std::string(kKeyEINFUEG) + " " + FormatFeatureEINFUEG(e), 0);
    ReliefLineLogic(line);
}

} // namespace

void RunInput(const uint8_t* data, size_t size) {
    // A view onto the caller's bytes without a copy: it has no terminating zero and may hold zero
    // bytes, and the lines cut from it are valid only as long as data is.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Lines as the store holds them: at most 255 characters.
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        // A last line without a newline runs to the end of the text. For "ab\r\ncd" the first line
        // ends at 3 and loses its \r; the second starts at 4, ends at 6, and at becomes 7, which
        // stops the loop.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        // The empty check must come first, since back() on an empty view is undefined. One \r at
        // most is removed; further ones stay in the line.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Empty lines are passed on too, so the parsers must cope with no text at all.
        ReadLine(line.substr(0, 255));
        at = end + 1;
    }
    // The file has to be in place before the lookups below. It gets the raw input, with no line
    // cut to 255 characters, and is written even when the input is empty.
    PutFile(kFeatureStoreFile, data, size);
    // Each reader is tried on each number, so sections of another object and missing sections are
    // met as well: short.txt from the seeds has sections 1 and 2 but no 3.
    for (int32_t id = 1; id <= 3; ++id) {
        ReadFeatureVERLAU(id);
        ReadFeatureSCHRAEG(id, 'a');
        ReadFeatureRSSKAL(id);
        ReadFeatureRELIEF(id);
        ReadFeatureEINFUEG(id);
        ReadFeatureMUSTFL(id);
        ReadFeatureRWEAVE(id);
    }
}

std::vector<TSeed> Seeds() {
    // One section of every key, as the writers write them, and the bare key of one.
    std::string store;
    // The position in this list becomes the section number, and only sections 1 to 3 are looked up
    // by number: here SCHRAEG, SPIEGF and RANDFL. The other lines serve the line pass.
    const std::string lines[] = {
        std::string(kKeySCHRAEG) + " " + FormatFeatureSCHRAEG({}),
        "SPIEGF " + FormatFeatureSPIEGF({}),
        "RANDFL " + FormatFeatureRANDFL({}),
        "STRECK " + FormatFeatureSTRECK({}),
        "LINIEA " + FormatFeatureLINIEA({}),
        "RELIEF " + FormatFeatureRELIEF({}),
        "ELLIPS " + FormatFeatureELLIPS({}),
        "VERLAU " + FormatFeatureVERLAU({}),
        "KOZYLI " + FormatFeatureKOZYLI({}),
        "LINVER " + FormatFeatureLINVER({}),
        "SURFA2 " + FormatFeatureSURFA2({}),
        "GITTER " + FormatFeatureGITTER({}),
        "LINGRA " + FormatFeatureLINGRA({}),
        "SURFA3 " + FormatFeatureSURFA3({}),
        "RMAUER " + FormatFeatureRMAUER({}),
        "SURFAS " + FormatFeatureSURFAS({}),
        "SAND__ " + FormatFeatureSAND__({}),
        "ORNPKT " + FormatFeatureORNPKT({}),
        "STREKA " + FormatFeatureSTREKA({}),
        "RSSKAL " + FormatFeatureRSSKAL({}),
        "KONTUR " + FormatFeatureKONTUR({}),
        "FLAE3D " + FormatFeatureFLAE3D({}),
        "POLYRA " + FormatFeaturePOLYRA({}),
        "SURFAR " + FormatFeatureSURFAR({}),
        "POLYLA " + FormatFeaturePOLYLA({}),
        "KORDEL " + FormatFeatureKORDEL({}),
        "BALLFL " + FormatFeatureBALLFL({}),
        "LINE3D " + FormatFeatureLINE3D({}),
        "RKETTE " + FormatFeatureRKETTE({}),
        "MUSTFL " + FormatFeatureMUSTFL({}),
        "RWEAVE " + FormatFeatureRWEAVE({}),
        "RSCHNE " + FormatFeatureRSCHNE({}),
        "HAMMER " + FormatFeatureHAMMER({}),
        "RWEAS1 " + FormatFeatureRWEAS1({}),
        "MUSTLI " + FormatFeatureMUSTLI({}),
        "LEITKU " + FormatFeatureLEITKU({}),
        "SCULPT " + FormatFeatureSCULPT({}),
        "DREHBA " + FormatFeatureDREHBA({}),
        std::string(kKeyEINFUEG) + " " + FormatFeatureEINFUEG({}),
        "VERLAU",
    };
    int32_t id = 0;
    // The number is raised before use, so sections count from 1, as the lookups in RunInput do.
    for (const std::string& l : lines)
        store += FeatureSectionMarker(++id).str() + "\r\n" + l + "\r\n";
    // The short store puts RELIEF and RSSKAL in sections 1 and 2, where the lookups by number
    // reach them with real values.
    return {{"store.tmp", store},
            {"short.txt", "#000001\r\nRELIEF \"a.hrl\" 1 2\r\n#000002\r\nRSSKAL 20 9 0.001\r\n"}};
}

VUMO_FUZZ_TARGET(relief_params)

} // namespace vumo::fuzz::relief_params
