// Windows metafiles: read into records, then imported into the drawing as the import command
// does.
#include "exchange/WIN_WMF.h"
#include "fuzz/FuzzSeeds.h"
#include "vectordata/LayerWork.h"

namespace vumo::fuzz::wmf {

void RunInput(const uint8_t* data, size_t size) {
    TWmfImport out;
    ReadWmfBytes(std::string_view(reinterpret_cast<const char*>(data), size), out);
    PutFile("FUZZ.WMF", data, size);
    ImportWmfFile("FUZZ.WMF", CurrentLayerFileName().view());
}

std::vector<TSeed> Seeds() {
    // LibreOffice's metafile and pstoedit's enhanced metafile.
    return ExchangeFixtures({"shapes_libreoffice.wmf", "shapes_pstoedit.emf"});
}

VUMO_FUZZ_TARGET(wmf)

} // namespace vumo::fuzz::wmf
