// The photo and raster-cut workspace (workspace 6): a picture becomes the working relief, is
// filtered, mirrored or scaled, one of the photo engraving methods turns it into tool paths in the
// path layer files, the result is previewed and the paths go to the export menu or a machine
// program. Also its two guided wizards, the automatic job from stored settings, and the commands
// of the main menu that run a fixed chain without the workspace: the direct outputs to machine
// programs (1791, 1794-1797) and the stone-blast stencil (1792).
#pragma once

#include "platform/CommandTable.h"
#include "state/PhotoSettings.h"

#include <cstdint>
#include <span>

namespace vumo {

// Main commands 1754 and 9923: the workspace's loop until the command word is 9998 or more.
void RunPhotoWorkspace();
// Main commands 1791, 1794, 1795, 1796, 1797.
void RunPhotoDirectOutput(uint16_t command);
// Main command 1792.
void RunStoneBlastCommand();

// A result shown by the preview kind (0 the path view, 1 and 2 the relief previews of path layer
// file 0 with the scheme code and depth).
void ShowPhotoResult(int16_t kind, int16_t scheme, float depth);
// Scheme 1007 when the code says so, else 1006, stored in group 3 and applied.
void SetPhotoDisplayScheme(int16_t code);
// The engraving tool of group 27 made usable (an index outside 0..199 counts as 0).
void EnsurePhotoTool();
// Command 1104: the path view of kind 36 with the path widths.
void ShowPathWidthView();
// Commands 9926 and 9927: the path layers merged into "VekAR1.TMP" and handed to the export
// menu or the machine program.
void OutputPhotoPaths();

// The automatic job (command 1703): the engine part runs the chain on the stored settings and
// returns what went wrong; the shell shows it.
enum class TPhotoAutoError : uint8_t {
    None,
    NoPicture,   // no picture name stored (text 2357)
    PictureType, // neither PCX nor BMP (no message)
    PictureRead, // the picture could not be read into the relief
    TooSmall,    // fewer than 2 x 2 points or 2 height steps (text 2359)
    NoPaths,     // the raster engine made no paths
    Output,      // the DIN/ISO output failed
};
TPhotoAutoError PhotoAutoJobSteps(const TPhotoRasterParams& settings);
bool RunPhotoAutoJob();
// Command 1704: the two yes/no options of the automatic job.
void EditPhotoAutoOptions();

// The wizards (1753 and 1754 inside the workspace): their result is the photo result kind that
// their fourth step made (0 none).
int RunPhotoWizard();
int RunCrossHatchWizard();
// The engraving method of the photo wizard's fourth step; the result kind made (0 none).
int ChoosePhotoMethod();

struct TPhotoWorkspaceState {
    // 0 none, 1 raster engraving, 2 dither, 3 photo layers, line cut or relief pattern.
    int16_t PhotoResultKind = 0;
    float PhotoLineDepth = 20.0f;
    int16_t PreviewKind = 1, PreviewScheme = 1006;
    // The wizards' step (0..4) survives from one wizard run to the next.
    uint8_t ModuleStep = 0, ModuleStep2 = 0;
};
extern TPhotoWorkspaceState PhotoWorkspace;

// The photo engines the workspace runs; the unattended raster run of the automatic job writes
// path layer file 0 from the stored settings without asking. Tests put their own in.
struct TPhotoEngines {
    bool (*RasterEngraving)(int mode);
    bool (*DitherPicture)();
    void (*StoneBlast)();
    bool (*LineCut)(float& depth);
    bool (*ReliefPattern)(float& depth, int variant);
    bool (*PhotoLayers)();
    bool (*RasterFromSettings)(const TPhotoRasterParams& settings);
};
extern TPhotoEngines PhotoEngines;

// The workspace's switch: one row per command number or range.
using TPhotoCommandRun = void (*)(uint16_t command);
std::span<const TCommandRow<TPhotoCommandRun>> PhotoWorkspaceRows();
bool RunPhotoWorkspaceCommand(uint16_t command);

} // namespace vumo
