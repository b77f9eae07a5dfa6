// What the relief workspace needs of the program frame and of other features beside the common
// services (platform/FrameServices.h, platform/SharedDialogs.h): the icon menu bar of a relief
// tab, the top menu line, the start options, the tool table's files, the project commands and
// the take-over of the path layers, the 3D views of paths, the DIN/ISO reading, the projection
// of a path file onto the relief and the hand-over target of the NC output with its check. The
// frame installs its routines at start-up; until then they do nothing.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>

namespace vumo {

struct TPathViewSettings;

struct TReliefWorkspaceHooks {
    // The icon menu bar of a menu mode with its tab highlighted.
    void (*BuildMenuBar)(int16_t mode, bool redraw) = [](int16_t, bool) {};
    // The top text-menu line of a menu group.
    void (*BuildTopMenuLine)(int16_t group) = [](int16_t) {};
    // The start options menu; true when the menus must be rebuilt.
    bool (*StartOptionsMenu)() = [] { return false; };
    void (*ExportToolTable)() = [] {};
    void (*ImportToolTable)() = [] {};
    // The path layers of a family taken over into the drawing.
    void (*TakeOverPathLayers)(int16_t kind) = [](int16_t) {};
    // The top bar's indicator of the photo path layers: whether they hold records.
    void (*ShowPathLayerIndicator)(bool held) = [](bool) {};
    // The help page (7940), the full repaint of the screen and the Z-above-zero warning switch
    // (the photo workspace).
    void (*ShowHelpPage)() = [] {};
    void (*RedrawWorkspace)() = [] {};
    void (*SetZAboveZeroWarning)(uint8_t on) = [](uint8_t) {};
    // The one-item dialog of the relief's height direction (1758).
    void (*EditHeightDirection)() = [] {};
    void (*CloseProject)() = [] {};
    void (*ProjectMenu)() = [] {};
    void (*SaveProject)() = [] {};
    // The lines of a line file in an oblique view with their box; a confirmed Esc sets cancelled.
    void (*DrawLinesOblique3D)(std::string_view lineFile, const TExtentsPair& extents,
                               bool& cancelled) = [](std::string_view, const TExtentsPair&,
                                                     bool& cancelled) { cancelled = false; };
    // The 3D view of the path layers with its rotation panel; the work area is redrawn when the
    // panel is cancelled.
    void (*ShowProjectedPaths3D)() = [] {};
    // A DIN/ISO program as 3D lines into a new line file (left empty when nothing was read).
    void (*ConvertIsoNcToLines)(std::string_view program, std::string_view lineFile) =
        [](std::string_view, std::string_view) {};
    // The source's paths projected onto the working relief and appended to the target (the
    // relief wizard's drawing); cancelled is set by a confirmed Esc. False when a file could not
    // be read or written.
    bool (*ProjectFileOntoRelief)(TPathViewSettings& settings, std::string_view source,
                                  std::string_view target, bool& cancelled, float depth) =
        [](TPathViewSettings&, std::string_view, std::string_view, bool& cancelled, float) {
            cancelled = false;
            return false;
        };
    // The choice of the automatic hand-over target of the NC output (command 3191).
    void (*ChooseAutoHandOver)() = [] {};
    // Before the output hands its paths to a machine-control program: the automatic target is
    // chosen when none is set and its program checked; false (after saying why) when the
    // hand-over must not start.
    bool (*ReadyForAutoHandOver)() = [] { return true; };
    // The question before the program ends (9999), as File, Exit asks it: the command word stays
    // 9999 on yes and becomes 0 on no.
    void (*ConfirmQuit)() = [] {};
};
extern TReliefWorkspaceHooks ReliefWorkspaceFrame;

} // namespace vumo
