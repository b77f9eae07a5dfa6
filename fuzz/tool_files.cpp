// Tool library files (".WZB", the whole table or one block of ten tools), correction sets
// (".AKV") and the tool block of a path file; the tool table read back and listed.
#include "cam/tools/ToolLibrary.h"
#include "fuzz/FuzzSeeds.h"
#include "kernel/ToolTable.h"

#include <memory>

namespace vumo::fuzz::tool_files {

void RunInput(const uint8_t* data, size_t size) {
    PutFile("FUZZ.WZB", data, size);
    ReadToolTableFile("FUZZ.WZB");
    ReadLibraryBlockFile("FUZZ.WZB", size > 0 ? data[0] % 20 : 0);
    PutFile("FUZZ.AKV", data, size);
    auto table = std::make_unique<TToolTable>();
    ReadToolTable(*table);
    TToolSetSettings settings;
    InitToolSetSettings(settings);
    ReadCorrectionSetFile("FUZZ.AKV", settings, *table);
    ReadToolTable(*table);
    for (TToolRecord& tool : table->Tools) {
        Str255 line;
        ToolListLine(tool, line);
        CheckToolValues(tool, ToolNeedsAll);
        ToolOutOfRange(tool);
    }
    PutFile("FUZZ.RO1", data, size);
    TToolRecord tool;
    ReadToolBlockOfFile("FUZZ.RO1", tool);
    Str255 line;
    ToolListLine(tool, line);
}

std::vector<TSeed> Seeds() {
    WriteToolTableFile("TABLE.WZB");
    WriteLibraryBlockFile("BLOCK.WZB", 0);
    auto table = std::make_unique<TToolTable>();
    ReadToolTable(*table);
    TToolSetSettings settings;
    InitToolSetSettings(settings);
    WriteCorrectionSetFile("SET.AKV", settings, *table);
    return {{"table.wzb", GetFile("TABLE.WZB")},
            {"block.wzb", GetFile("BLOCK.WZB")},
            {"set.akv", GetFile("SET.AKV")},
            {"paths.ro1", RecordBytes(PathRecords())}};
}

VUMO_FUZZ_TARGET(tool_files)

} // namespace vumo::fuzz::tool_files
