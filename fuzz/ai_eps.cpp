// Illustrator and EPS files: their path operators read into records, then imported into the
// drawing as the import command does (layer ends, curves, the messages of the stops).
#include "exchange/HEPS.h"
#include "fuzz/FuzzSeeds.h"
#include "vectordata/LayerWork.h"

namespace vumo::fuzz::ai_eps {

void RunInput(const uint8_t* data, size_t size) {
    TEpsImport out;
    ReadAiEpsText(std::string_view(reinterpret_cast<const char*>(data), size), 0, 0, 9, out);
    PutFile("FUZZ.AI", data, size);
    if (IsNotPdfFile("FUZZ.AI")) ImportAiEps("FUZZ.AI", CurrentLayerFileName().view(), 10);
}

std::vector<TSeed> Seeds() {
    // The files of the outside Illustrator writers and the program's own EPS.
    std::vector<TSeed> seeds = ExchangeFixtures({"shapes_ps2ai.ai", "shapes_libplot.ai"});
    const std::vector<TVectorRecord> paths = {
        {OpTool1, 0, 0.1f, 0}, {OpMove, 0, 0, 0},     {OpLine, 10, 0, 0},
        {OpLine, 10, 10, 0},   {OpLine, 0, 0, 0},     {OpMove, 20, 0, 0},
        {OpBezier1, 25, 5, 0}, {OpBezier2, 30, 5, 0}, {OpBezierEnd, 35, 0, 0}};
    seeds.push_back({"own.eps", EpsTextOfRecords(paths, EpsFillAndStroke, 0, 0, 35, 10)});
    return seeds;
}

VUMO_FUZZ_TARGET(ai_eps)

} // namespace vumo::fuzz::ai_eps
