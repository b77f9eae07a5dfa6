// Kuhlmann SOR programs: the shape-macro interpreter on the input (with tight bounds, so that a
// hostile macro ends quickly), then the import into the layers and the preview's run.
#include "exchange/KSOR.h"
#include "exchange/ShapeMacro.h"
#include "fuzz/FuzzSeeds.h"
#include "vectordata/LayerWork.h"

namespace vumo::fuzz::sor {

void RunInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TShapeMacroLimits limits;
    limits.Lines = 20000;
    limits.Records = 20000;
    const TShapeMacroRun run = RunShapeMacroText(text, 26, {}, limits);
    // The written program of what was drawn reads back.
    RunShapeMacroText(SorTextOfRecords(run.Records, TSorOptions{}), 26, {}, limits);
    if (run.Error == MacroOk && run.Records.size() < 5000) {
        PutFile("FUZZ.SOR", data, size);
        RunSorImport("FUZZ.SOR", CurrentLayerFileName().view());
    }
}

std::vector<TSeed> Seeds() {
    std::vector<TSeed> seeds = ExchangeFixtures({"plate.sor"});
    seeds.push_back({"calls.sor", "PR A\nM 0 0\nD 1,5 0\nR 0.2\nDR 0 1\nEND\nPR MAIN\n"
                                  "CALL A 2 0.5 10 30 XY 3\nO 0 0 3 0 3 +\nOBM 0 90 2 1 1\n"
                                  "RQA 0 0 4 4\nWZ 51\nfoo\nEND\n"});
    return seeds;
}

VUMO_FUZZ_TARGET(sor)

} // namespace vumo::fuzz::sor
