// Rebuilding the working relief from the relief objects of the current relief object layer: the
// objects are taken out in stored order and each one's recompute entry combines its grid, from
// its raster cache when there is one, into the relief. Also the auto-recompute switch that ends
// every generator command with a full rebuild, and the common steps of recomputing one object.
#pragma once

#include "relief/core/ReliefCombine.h"
#include "state/Progress.h"
#include "state/ShortString.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vumo {

struct TReliefRecomputeState {
    uint8_t AutoRecomputeFlag = 0; // byte 120 of parameter group 58, loaded on workspace entry
    // The 0-based position of the current object among the numbered path starts of the layer.
    int32_t CurrentReliefObjectIndex = 0;
    // The rebuild without clearing that the insert-object-layer generator runs.
    void (*ReliefLayerCallback)() = nullptr;
};
extern TReliefRecomputeState ReliefRecompute;

// The byte of parameter group 58 that holds the auto-recompute switch.
inline constexpr size_t kAutoRecomputeByte = 120;

void LoadAutoRecomputeFlag();
// RecomputeAllReliefObjects with clearing when the switch is on; nothing otherwise.
void AutoRecomputeReliefObjects();
// RecomputeAllReliefObjects without clearing.
void RecomputeReliefObjectsOnTop();
// The rebuild: clear 1 starts from a relief of height 0 at its size, 0 adds onto it.
void RecomputeAllReliefObjects(uint8_t clear);
// The slow rebuild that shows every object; always clears. An error in one object does not stop
// it, Esc does. True when it ran to its end (the command then opens the relief view options).
bool RecomputeAllReliefObjectsFresh();
// True when the rebuild must not start: the disk is short of room for one cache per object and
// the user declined.
bool CheckReliefRecomputeSpace(int32_t objects);
// The working relief at its size with every height 0; without a working relief, the new-relief
// dialog (PendingErrorCode 1 when it is cancelled).
void ClearReliefForRecompute();
// The relief objects as stored (their contours and parameter lines), to tell whether a command
// changed any.
std::string ReliefObjectsAsStored();
// The auto-recompute, when the objects differ from those stored before the command: a command
// that was cancelled, or changed nothing, leaves the relief alone.
void AutoRecomputeIfObjectsChanged(const std::string& before);
// Runs a generator command and then the auto-recompute when it changed an object (the
// workspace's generator rows).
void RunThenAutoRecompute(void (*command)());
// The same for a command that a table runs by its number; false (and no rebuild) when the table
// does not know the command.
bool RunThenAutoRecompute(uint16_t command, bool (*run)(uint16_t));

// "Obj:" i "/" total "  EigNr:" n "  " type name; the total's text at most 10 characters.
Str255 ReliefRecomputeProgressLine(int32_t i, int32_t total, int32_t n, int16_t code);

// ---- The rebuild as a function of its inputs
// --------------------------------------------------------------------------

// The recompute-by-object step for object n of the code, its contours in the selection file;
// false when the object contributed nothing. Esc inside it is left as PendingErrorCode 1.
using TRecomputeObjectEntry = bool (*)(int16_t code, int32_t n);

enum class TRecomputeError : uint8_t {
    None,
    Cancelled, // Esc: the working relief is as it was before the rebuild
    Failed,    // an object failed (PendingErrorCode); the objects before it are in the relief
    Declined,  // the space check or the new-relief dialog said no: nothing changed
};

struct TRecomputeSettings {
    bool Clear = true;
    bool Fresh = false; // errors of one object do not stop the run
    std::string_view Layer;
    std::string_view Selection;
    TRecomputeObjectEntry Entry = nullptr;
    // Called before each object's entry (the progress line) and after it (the fresh rebuild's
    // redraw); null for none.
    std::function<void(int32_t i, int32_t total, int32_t n, int16_t code)> BeforeObject;
    std::function<void()> AfterObject;
    // Makes the relief of height 0 (clearing); false declines.
    std::function<bool()> ClearRelief;
};

struct TRecomputeResult {
    TRecomputeError Error = TRecomputeError::None;
    int32_t Total = 0; // objects counted
    int32_t Done = 0;  // objects whose entry ran
};

// The loop of the rebuild over a layer that holds objects (the caller has handled the empty
// layer and the space check). The working relief is kept aside until the run ends, so that Esc,
// from the progress or as an object's PendingErrorCode 1, puts it back as it was.
TRecomputeResult RebuildReliefObjects(const TRecomputeSettings& settings, TProgress& progress);

// The common steps of one object's recompute entry: an inactive object returns at once; a cache
// that fits the relief is replayed (unless the kind's result depends on the relief below it);
// otherwise the kernel runs and its own grid, and only that, becomes the object's cache. The
// kernel fills its grid and ends it with EndReliefGenerator; it returns that result (a run that
// stopped before returns a result with the Cancelled error).
using TObjectKernel = std::function<TGeneratorEnd(TProgress& progress)>;
void RecomputeReliefObjectSteps(int32_t n, TReliefLogic code, bool cacheable,
                                const TObjectKernel& kernel, TProgress& progress);

} // namespace vumo
