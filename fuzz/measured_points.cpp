// Measured point files: the WinPC-NC measuring file, the Kuhlmann IBL and MF files and the DXF
// support points joined into paths; the first byte picks the format.
#include "exchange/DXFImp.h"
#include "fuzz/FuzzTarget.h"
#include "relief/exchange/MeasuredPointFiles.h"

#include <cstdlib>
#include <cstring>

namespace vumo::fuzz::measured_points {

// The joined points never outnumber the records they came from.
void Chain(const std::vector<TVectorRecord>& records, float pitch) {
    if (ChainDxfSupportPoints(records, pitch, pitch).size() > records.size()) std::abort();
}

void RunInput(const uint8_t* data, size_t size) {
    if (size == 0) return;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    TNoProgress none;
    std::vector<TVectorRecord> records;
    switch (data[0] % 4) {
    case 0:
        ParseWinPcNcMes(text, records, none);
        break;
    case 1:
        ParseKuhlmannIbl(text, records, none);
        break;
    case 2:
        ParseKuhlmannMf(text, records, none);
        break;
    default: {
        TDxfOutput dxf;
        TDxfLimits limits;
        limits.MaxEntities = 20000;
        ReadDxfText(text, dxf, limits);
        Chain(dxf.Records, 1);
        // The bytes as records too, with a pitch from the input.
        std::vector<TVectorRecord> raw(text.size() / sizeof(TVectorRecord));
        if (!raw.empty()) std::memcpy(raw.data(), text.data(), raw.size() * sizeof(TVectorRecord));
        Chain(raw, float(data[0]) / 16);
        break;
    }
    }
}

std::vector<TSeed> Seeds() {
    const struct {
        const char* file;
        char format;
    } files[] = {{"probe.MES", 0}, {"probe.IBL", 1}, {"probe.MF", 2}, {"support.dxf", 3}};
    std::vector<TSeed> seeds;
    for (const auto& f : files) {
        seeds.push_back(
            {f.file, std::string(1, f.format) +
                         SourceFileBytes(std::string("tests/relief/fixtures/") + f.file)});
    }
    return seeds;
}

VUMO_FUZZ_TARGET(measured_points)

} // namespace vumo::fuzz::measured_points
