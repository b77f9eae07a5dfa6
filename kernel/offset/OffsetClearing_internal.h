// The engine calls of the offset clearing, kept in one place so that tests can watch the retry
// sequences (the distances, rounding angles and tolerances of every try) or make a try fail.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

struct TClearingCalls {
    // Point reduction before each preparation (ReducePathPoints).
    void (*Reduce)(std::string_view input, std::string_view output, std::string_view scratch,
                   int16_t colour, float tolerance, float scaleCode, float scaleMultiplier,
                   float mostDeviation);
    // Stage 1 of the offset engine (OffsetContours).
    void (*Prepare)(std::string_view file, uint8_t side, float Dw, float roundStep,
                    float cornerLimit);
    // Stage 2 in pieces mode and chaining (OffsetAndChain).
    void (*Chain)(std::string_view file3D, std::string_view target, uint8_t side, float Dw,
                  float Dt, int16_t colour);
};
extern TClearingCalls ClearingCalls;
void ResetClearingCalls();

namespace clearing {

// How a ring batch differs between its users.
enum TRetryKind : uint8_t {
    RetryNormal,      // Dw x 1.2, then the batch cut at the failing ring; angle -10, -5 or -2
    RetryFirstOffset, // Dw x 1.1, then the batch cut; angle -1
    RetryMedial,      // Dw x 1.1, then 1.05 x step; angle -10, -5 or -2
};
struct TBatchRules {
    char Mode = 'V';           // 'V' inward (box widened by 0.01), else outward (by Dw)
    bool Medial = false;       // only the deep part of each ring; sharp inner corners marked
    bool DrawAppended = false; // rings appended with drawing in the colour
    TRetryKind Retry = RetryNormal;
};

// Runs a step that writes the named files anew with each of them moved aside first, put back
// when the step left it unwritten and erased when it did not: a file cut to nothing and written
// again is forced out to the disk when it is closed (the file system's guard for files replaced
// in place), milliseconds each time for the small work files of every ring, where a new file
// costs nothing of the kind.
class TWrittenAnew {
  public:
    TWrittenAnew(std::initializer_list<std::string_view> files);
    ~TWrittenAnew();
    TWrittenAnew(const TWrittenAnew&) = delete;
    TWrittenAnew& operator=(const TWrittenAnew&) = delete;

  private:
    struct TAside {
        std::string File, Aside; // names on the disk
    };
    std::vector<TAside> asides_;
};

Str255 Work(std::string_view name);
int32_t RecordsIn(std::string_view file);
bool Failed(); // PendingErrorCode above 0 (a negative code counts as none)
void AppendRecords(std::string_view file, const TVectorRecord* recs, int32_t n);
void AppendFile(std::string_view source, std::string_view target);

} // namespace clearing

} // namespace vumo
