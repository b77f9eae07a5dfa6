/*
 * Builds a plain-text list of the tools used in a set of vector records and opens it in the text
 * viewer. ListToolData loads the records, gathers the job data into one input structure and has
 * ToolsOfBlocks rebuild the tools from their block records. ToolDataListingText then composes the
 * complete text in memory, and only after that is the work file written, closed and shown.
 */
#include "exchange/reports/ToolDataListing.h"

#include "kernel/ToolTable.h"
#include "platform/CodePage.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HFields.h"
#include "platform/HMessages.h"
#include "platform/SharedDialogs.h"
#include "platform/WindowTitle.h"
#include "state/ScreenSettings.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/TextLineStore.h"

#include <cstdio>

namespace vumo {

namespace {

const std::string kEol = "\r\n";

// Text longer than the width is kept whole, so a long translated label pushes its value to the
// right instead of losing letters.
std::string Padded(std::string s, size_t width) {
    if (s.size() < width) s.resize(width, ' ');
    return s;
}

} // namespace

std::vector<TToolRecord> ToolsOfBlocks(std::span<const TVectorRecord> records) {
    std::vector<TToolRecord> tools;
    for (size_t i = 0; i < records.size() && tools.size() < 200; ++i) {
        if (records[i].Op != 150) continue;
        TToolRecord t;
        // The size before the push is the index of the tool being built, so the first block gets
        // LayerColour(0), the second LayerColour(1) and so on.
        InitToolRecord(t, LayerColour(static_cast<int16_t>(tools.size())));
        // A block is read from its 150 record over at most eight records and ends early at the
        // first code outside 150..157. The outer index is not moved on; the 151..157 records are
        // passed over by the test for 150.
        for (size_t k = i;
             k < records.size() && k < i + 8 && records[k].Op >= 150 && records[k].Op <= 157; ++k)
            ApplyToolBlockRecord(records[k], t);
        tools.push_back(t);
    }
    return tools;
}

std::string TrimmedMillimetres(float value) {
    char buffer[64];
    // The three fixed decimals guarantee a decimal point, so stripping zeros stops there: 100
    // prints as "100.000", shrinks to "100." and then to "100", never to "1".
    std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(value));
    std::string s(buffer);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // Tiny negative values round to zero but keep their sign: -0.0004 prints as "-0.000" and would
    // be left as "-0".
    return s == "-0" ? "0" : s;
}

std::string ToolDataListingText(const TToolListingInput& in) {
    std::string s = in.Title + kEol + in.VersionLine + kEol + in.DateTime + kEol + kEol;
    s += Padded(GetText(3345, -39).str() + ":", 20) + in.ProjectName + kEol;
    const TAreaPoint a = in.Plate.lowerLeft, b = in.Plate.upperRight;
    s += Padded(GetText(3008, -39).str() + ":", 20) + "X0=" + TrimmedMillimetres(a.X) + "mm" +
         "  Y0=" + TrimmedMillimetres(a.Y) + "mm" + "  X1=" + TrimmedMillimetres(b.X) + "mm" +
         "  Y1=" + TrimmedMillimetres(b.Y) + "mm" + kEol;
    // The first note line is written even when it is empty, because it carries the label. The
    // following ones are indented by the same 20 columns and stop at the first empty line, so text
    // after a gap is not listed.
    s += Padded(GetText(2824, -39).str(), 20) + std::string(in.Note[0].view()) + kEol;
    for (int i = 1; i < kFileNoteLines && in.Note[i].len > 0; ++i)
        s += std::string(20, ' ') + std::string(in.Note[i].view()) + kEol;
    s += kEol + GetText(5951, -39).str() + ":" + kEol;
    for (size_t i = 0; i < in.Tools.size(); ++i) {
        const TToolRecord& t = in.Tools[i];
        s += "  " + GetText(501, -39).str() + " " + std::to_string(i) + kEol;
        s += "    " + Padded(GetText(127, -39).str(), 27) + DosToAnsiText(t.Name.view()) + kEol;
        struct Value {
            const char* label;
            float value; // a copy: the record is packed
        };
        // The degree sign and the o umlaut are single ANSI bytes, in line with the tool name
        // converted above. The letter after \xF6 is no hex digit, which is what ends the escape
        // there.
        const Value values[] = {{"    Schaftradius     [mm]: ", t.SnR},
                                {"    Spitzenradius    [mm]: ", t.FrS},
                                {"    Winkel            [\xB0]: ", t.FWi},
                                {"    Kugelradius      [mm]: ", t.FrK},
                                {"    Eintauchtiefe    [mm]: ", t.FEt},
                                {"    Flugh\xF6he         [mm]: ", t.Off},
                                {"    Vorschub XY   [m/min]: ", t.VXY},
                                {"    EintauchvorsZ [m/min]: ", t.EVZ},
                                {"    Spindeldrehz. [U/min]: ", t.Spd},
                                {"    Werkzeugstandweg [mm]: ", t.StZ},
                                {"    Wechselstation       : ", static_cast<float>(t.WSt)}};
        for (const auto& [label, value] : values)
            s += label + std::string(FormatFloat(8, 3, value).view()) + kEol;
        s += kEol;
    }
    return s;
}

void ListToolData(std::string_view file) {
    std::vector<TVectorRecord> records;
    LoadRecords(file, records);
    TToolListingInput in;
    in.Title = GetProductName().str();
    in.VersionLine = GetVersionLine().str();
    in.DateTime = FormatDate().str() + FormatTime().str();
    in.ProjectName = ReadGroupString(26).str();
    in.Plate = ReadGroup<TScreenSettings>().WorkArea;
    for (int i = 0; i < kFileNoteLines; ++i) in.Note[i] = TextStore.DrawingHeader.Note[i];
    in.Tools = ToolsOfBlocks(records);
    TTextFile f;
    // Writing starts the file anew, so an earlier listing under this name is replaced. It has to
    // be closed before the viewer opens it, or buffered text could be missing.
    AssignFileChecked(f, WorkFile(kLayerListingFile).view());
    RewriteTextChecked(f);
    Write(f, ToolDataListingText(in));
    CloseFileChecked(f);
    SharedDialogs.OpenSystemTextFile(2);
}

} // namespace vumo
