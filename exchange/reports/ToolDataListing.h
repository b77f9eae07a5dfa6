// The tool data listing of the export helper: the job (project, plate, file note) and every tool
// block of the output with its values, written as plain text into "LAYERINH.TXT" and shown in
// the text viewer.
#pragma once

#include "platform/DefaultRecords.h"
#include "platform/FileNote.h"
#include "state/VecRecords.h"
#include "state/VumoPar.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// The tools of the blocks of the records, in their order (at most 200): each starts from the
// default tool in its layer's colour and takes the values of its block records.
std::vector<TToolRecord> ToolsOfBlocks(std::span<const TVectorRecord> records);

struct TToolListingInput {
    std::string Title, VersionLine, DateTime, ProjectName;
    TAreaRect Plate{};
    TFileNoteLines Note;
    std::vector<TToolRecord> Tools;
};
// A number with three decimals without trailing zeros: "12.5", "100", "-0.125".
std::string TrimmedMillimetres(float value);
std::string ToolDataListingText(const TToolListingInput& in);

void ListToolData(std::string_view file);

} // namespace vumo
