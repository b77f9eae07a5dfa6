// What the program reports about the computer it runs on: the newest system assessment when one
// is stored, and the machine's own facts (maker, model, system, processor, memory), in a popup
// (command 1090) and in the journal's start block.
#pragma once

#include "platform/H3SYS_draw.h"
#include "state/ShortString.h"

#include <string>
#include <string_view>
#include <vector>

namespace vumo {

struct TPerformanceInfo {
    Str255 AssessmentTime, WinSatVersion, CommandLine;
    Str255 SystemScore, MemoryScore, CpuScore, VideoEncodeScore, GraphicsScore, GamingScore,
        DiskScore;
    Str255 Manufacturer, ProductName, SystemVersion, ProcessorName, TotalMemory, AvailableMemory,
        GraphicsAdapter;
};

// Fills info from the newest assessment of the assessment folder; the machine fields that the
// assessment leaves empty take what the machine says about itself.
void ReadPerformanceAssessment(TPerformanceInfo& info);
// One line of the computer report: its place below the popup's top, indented or not, in the
// small font or not, its colour code and text.
struct TReportLine {
    int16_t dy;
    bool indent, small;
    TColourCode colour;
    Str255 text;
};
// The lines of the computer report in the interface's language.
std::vector<TReportLine> PerformanceReportLines(const TPerformanceInfo& info);
void ShowPerformanceIndex(); // 1090
void JournalPerformanceIndex();

// The greatest 23-character time stamp that starts an "*.xml" name of the folder ("" for none).
Str255 FindLatestAssessment(const Str255& folder);
// Reads the first line of a UTF-16 assessment file into the fields.
void ParseAssessmentXml(const Str255& file, TPerformanceInfo& info);
// The text between the first open tag and the first close tag after it ("" when either is missing).
std::string TextBetweenTags(std::string_view text, std::string_view open, std::string_view close);

} // namespace vumo
