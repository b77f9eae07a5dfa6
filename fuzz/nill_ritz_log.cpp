// Nill & Ritz LOG files: the reader on the input, the writer on what it read, and the import
// into the active layer.
#include "exchange/NRLOG.h"
#include "fuzz/FuzzSeeds.h"
#include "platform/DefaultRecords.h"
#include "vectordata/LayerWork.h"

namespace vumo::fuzz::nill_ritz_log {

void RunInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TToolRecord tool;
    InitToolRecord(tool, 1);
    const TLogRead read = ReadLogText(text, tool);
    TExtentsPair e{R(OpExtentsMin), R(OpExtentsMax, 1, 1)};
    ReadLogText(LogTextOfRecords(read.Records, e), tool);
    PutFile("FUZZ.LOG", data, size);
    ReadLogFile("FUZZ.LOG", CurrentLayerFileName().view());
}

std::vector<TSeed> Seeds() {
    std::vector<TSeed> seeds = ExchangeFixtures({"plate.log"});
    seeds.push_back({"keywords.log",
                     ">\tKOPF\r\n{\r\nINFO=MGCAD\r\nSCALE=250\r\nOFFSET=1,2,3\r\n}\r\n"
                     "WV\t2\t50\t20\t9000\r\nGDO\t1\t1\t1\r\nGD\t2\t2\t-1\r\n"
                     "GR\t1\t0\r\nGWO\t3\t45\r\nKE\t0\t0\t3\t0\r\nKEN\t0\t0\t0\t3\r\n"
                     "EB\t3\r\nGE\t1\t1\r\nGE\t2\t0\r\nGE\t3\t1\r\nEB\t12\r\n"
                     "DF\t7\r\nMP\r\nMVZ\t5\r\nWZ\t4\r\nQQ\r\n"});
    return seeds;
}

VUMO_FUZZ_TARGET(nill_ritz_log)

} // namespace vumo::fuzz::nill_ritz_log
