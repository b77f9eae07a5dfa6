// Point text files read into 3D lines, with every path-break rule.
#include "fuzz/FuzzTarget.h"
#include "relief/exchange/PointTextFile.h"

#include <fstream>
#include <sstream>

namespace vumo::fuzz::point_texts {

void RunInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TNoProgress none;
    // The same vector goes into all six calls and is not emptied here, so each later call is
    // handed whatever the one before left in it.
    std::vector<TVectorRecord> records;
    for (int rule = 1; rule <= 5; ++rule) {
        // Fresh rules on each pass keep every other setting at its default, so the passes differ
        // in the rule number alone.
        TPointTextRules rules;
        rules.Rule = rule;
        ParsePointText(text, rules, records, none);
    }
    TPointTextRules rows;
    rows.RowWise = true;
    rows.FactorX = rows.FactorY = rows.FactorZ = 0.001f;
    ParsePointText(text, rows, records, none);
}

std::vector<TSeed> Seeds() {
    // Binary mode keeps the line ends as stored; a file that can't be opened gives an empty seed,
    // not an error.
    std::ifstream in(SourceFile("tests/relief/fixtures/points.txt"), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return {{"points.txt", bytes.str()}};
}

VUMO_FUZZ_TARGET(point_texts)

} // namespace vumo::fuzz::point_texts
