// Project files: the header and note block, the LHA archive inside (any method libarchive reads),
// and opening such a file into the project folder.
#include "exchange/project/LhaArchive.h"
#include "exchange/project/ProjectArchive.h"
#include "fuzz/FuzzSeeds.h"

namespace vumo::fuzz::project_file {

void RunInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<TLhaFile> files;
    std::string why, archive;
    UnpackLhaArchive(bytes, files, why, 1 << 20);
    TFileNoteLines note;
    SplitProjectFile(bytes, archive, note);
    PutFile("FUZZ.PRO", bytes);
    OpenProjectFile("FUZZ.PRO", why);
}

std::vector<TSeed> Seeds() {
    // The archive an outside LHA writer made (see the fixtures' README), as it is and inside a
    // project file.
    std::vector<TSeed> seeds = ExchangeFixtures({"project_jlha.lzh"});
    TFileNoteLines note;
    note[0] = std::string_view("note");
    seeds.push_back({"project.PRO", ProjectFileBytes(seeds.front().Bytes, "Vumo", note)});
    return seeds;
}

VUMO_FUZZ_TARGET(project_file)

} // namespace vumo::fuzz::project_file
