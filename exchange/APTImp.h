// The APT import: the tool path of a cutter location file ("GOTO/", "FROM/", "FEDRAT/" ...
// statements) appended to the active layer as one tool block of 3D path records. The reader
// works on the text in memory; the front end asks for the file and brings the block in.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// The most statements shown on the screen (screen lines 3 to 24).
constexpr int kAptShownLines = 22;

// One statement of the file: starts at `from`, ends before `next`.
struct TAptStatement {
    std::string Text; // upper case, single blanks, no leading blanks
    size_t Next = 0;  // where the following statement starts
};
// Reads the statement that starts at `from`; control characters (codes up to 13) end it, those
// in front of it are skipped, at most 255 characters are taken.
TAptStatement ReadAptStatement(std::string_view text, size_t from);
// The numbers after the keyword (whose length is given): each the first run of digits, signs
// and points; missing ones are 0, a run that is no number gives 0.
void AptNumbers(std::string_view statement, size_t keywordLength, float* values, int count);

struct TAptRead {
    std::vector<TVectorRecord> Path; // the path records between the block head and its end
    std::vector<std::string> Shown;  // the "CUTTER/" and "$$" texts shown on the screen
    float LowestFeed = 10.0f;        // m/min
    float HighestSpeed = 1000.0f;    // 1/min
    float MinX = 10000, MinY = 10000, MaxX = -10000, MaxY = -10000;
    bool Cancelled = false; // the reading stopped early; what was read is kept
};

// Polled after every statement that is not empty: true stops the reading. Step is told how far
// the reading has come (in bytes) at every statement that ends on a multiple of 16.
struct TAptUi {
    std::function<bool()> Cancelled;
    std::function<void(size_t)> Step;
};

void ReadAptText(std::string_view text, const TAptUi& ui, TAptRead& out);
// The twelve records of the tool block head with the read values (extents, feed, speed).
std::vector<TVectorRecord> AptToolBlockHead(const TAptRead& read);
// The whole block: its head, the path and the end record.
std::vector<TVectorRecord> AptToolBlock(const TAptRead& read);

// Reads the APT file and appends its tool block to the target vector file; the view follows.
void ImportApt(std::string_view aptFile, std::string_view target);
// Command 3028: asks for the ".APT" file (folder of parameter group 50) and imports it.
void ImportAptCommand(std::string_view target);

} // namespace vumo
