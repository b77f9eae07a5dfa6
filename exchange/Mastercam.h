// Mastercam NCI files and ASCII point files. An NCI file is the CAM system's neutral tool-path
// text: pairs of a code line ("0" rapid, "1" line, "2"/"3" arcs, "1001"... tool and header
// codes) and a parameter line of numbers. The import turns it into a 3D form (lines with depth,
// rapids as points, a tool block for each tool) or a 2D form (moves and lines); the export writes
// a path file of the output pipeline as an NCI program. ".DOC" files hold "X Y Z" points, ".FIA"
// files "X.. Y.. Z.." words with "M" words between paths. Readers and writer work on text and
// records in memory; the commands bring the files in and out (import menu 3019, export 3125).
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

enum NciForm : uint8_t { Nci3D = 1, Nci2D = 2 };

// The status notes of an NCI import: two lines (the first may be empty); attention asks for a
// beep. Unset: no notes.
struct TNciUi {
    std::function<void(const std::string& first, const std::string& second, bool attention)> Status;
};

struct TNciRead {
    std::vector<TVectorRecord> Records;
    int32_t ToolBlocks = 0;
};
// Reads an NCI program in the given form. Unreadable moves and unknown codes give a note and are
// passed over.
TNciRead ReadNciText(std::string_view text, uint8_t form, const TNciUi& ui);

// A number as the NCI writer puts it: three decimals, trailing zeros dropped, always with its
// point ("2.", "1.5", "-0.25").
std::string FormatNciNumber(double value);
std::string FormatNciInteger(double value);

// The park position written after the program (and into each tool line).
struct TNciEndPosition {
    float X = 0, Y = 0, Z = 0;
};

// Writes a path file's records as an NCI program: header, body by record kind, trailer.
class TNciWriter {
  public:
    explicit TNciWriter(const TNciEndPosition& end) : end_(end) {}
    // Each call gives the lines it adds (code and parameter lines, no line ends).
    std::vector<std::string> Header() const;
    std::vector<std::string> Take(const TVectorRecord& r);
    std::vector<std::string> Trailer() const;

  private:
    void StartPath(float z);
    void Rapid(TVectorRecord p);
    void Line(TVectorRecord p, float feed);
    void Arc(const TVectorRecord& end);
    void Put(std::string code, std::string parameters);
    std::string Feed(float feed);
    std::string Point(const TVectorRecord& p) const;

    TNciEndPosition end_;
    std::vector<std::string> lines_;
    TVectorRecord current_{OpMove, 0, 0, 0};
    TVectorRecord start_{OpMove, 0, 0, 0};
    bool movePending_ = false;
    bool arcPending_ = false;
    TVectorRecord arc_{};
    int32_t currentTool_ = 0, pathTool_ = 0;
    float spindle_ = 1000, spindleWritten_ = 1000;
    float feedXY_ = 1.0f, feedZ_ = 1.0f, feedWritten_ = 0;
    float depth_ = 0, offset_ = 0;
    bool firstTool_ = true;
};
// The whole program of records in memory, as the export writes it (CR LF after each line).
std::string NciTextOfRecords(const std::vector<TVectorRecord>& records, const TNciEndPosition& end);

// The point files: records to append, starting each path with a move. Points closer than the
// tolerance in X and Y to the last one written are left out.
std::vector<TVectorRecord> ReadDocPoints(std::string_view text, float tolerance);
std::vector<TVectorRecord> ReadFiaPoints(std::string_view text, float tolerance);

// Reads an NCI file and appends what it holds to the target vector file.
void RunNciImport(std::string_view nciFile, std::string_view target, uint8_t form);
// Writes the path file as an NCI file after asking for the end position (parameter group 14);
// false when cancelled or a write failed.
bool WriteNciFile(std::string_view pathFile, std::string_view nciFile);

// Command 3019: the import menu (NCI 3D, NCI 2D, ".DOC" points, ".FIA" points) into the active
// layer.
void ImportMastercamMenu();
// Command 3125: asks for the ".NCI" file (folder of parameter group 11) and writes it; an empty
// path file writes nothing.
void ExportNciFile(std::string_view pathFile);

} // namespace vumo
