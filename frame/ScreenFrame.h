// The screen frame: the layout of top bar, menu bar, graphic area, tool bar strip, rulers and
// side panel; the repaint of the whole window; the journal's start entry.
#pragma once

#include "state/HScreenLayout.h"

#include <cstdint>
#include <string>

namespace vumo {

struct TScreenFrameState {
    // What a repaint draws; 254 and above: the window is only validated (start-up uses 254).
    uint8_t RedrawMode = 254;
    // 0 nothing pending, 1 the user came back from another program, 2 set by every repaint,
    // 201 rebuild the menus, 255 skip the workspace redraw.
    uint8_t ScreenState = 0;
    TAreaRecord TopBarArea{};
    TAreaRecord HorizontalRuler{};
    TAreaRecord VerticalRuler{};
    TAreaRecord RulerStripTop{};
    TAreaRecord RulerStripLeft{};
};
extern TScreenFrameState ScreenFrame;

void ComputeScreenLayout();
// Graphic area, tool bar strip and rulers from the two switches of parameter group 3.
void ApplyViewLayout();
void ApplyViewLayoutWith(bool toolbar, bool rulers);
void ResetViewLayout();
void RebuildScreenFrame();
// The repaint hook (also command 1) and the routine that runs before every repaint.
void RedrawWorkspace();
void PrePaintWorkspace();

void StartJournal();
void JournalMachineParameters();
void JournalMillingFlags();
// Numbers of the journal lines: fixed decimals, or up to that many with trailing zeros dropped.
std::string FormatFixed(double value, int decimals);
std::string FormatTrimmed(double value, int decimals);

} // namespace vumo
