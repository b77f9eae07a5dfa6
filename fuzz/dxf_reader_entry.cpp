// The libFuzzer entry of the DXF reader: any text read with the reader's limits lowered so that
// one input stays quick, and what it read written back by the DXF writer in both modes and read
// again. Seeds: fuzz/seeds/dxf/ (the files of an outside DXF writer, tests/exchange/fixtures).
//
// Built on its own until the fuzz harness takes it in: compile the program's library with clang
// and -fsanitize=fuzzer-no-link,address,undefined, then
//   clang++ -std=c++20 -I. -fsanitize=fuzzer,address,undefined fuzz/dxf_reader_entry.cpp \
//       <build>/libvumo_lib.a <the library's link libraries>
//   ./a.out fuzz/seeds/dxf -max_total_time=60
#include "exchange/DXFImp.h"
#include "exchange/VumoDXF.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vumo;
    TDxfLimits limits;
    limits.MaxEntities = 100000;
    TDxfOutput out;
    ReadDxfText(std::string_view(reinterpret_cast<const char*>(data), size), out, limits);
    for (uint8_t mode : {DxfLinesAndArcs, DxfPolylines}) {
        const std::string text =
            DxfTextOfRecords(out.Records.data(), out.Records.size(), 4, mode, 0, 1.0f);
        TDxfOutput back;
        ReadDxfText(text, back, limits);
    }
    return 0;
}
