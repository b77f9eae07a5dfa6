// The screen frame: the layout of top bar, menu bar, graphic area, tool bar strip, rulers and
// side panel; the repaint of the whole window; the journal's start entry.
#pragma once

#include "platform/ViewLayout.h"
#include "state/ScreenState.h"

#include <cstdint>
#include <string>

namespace vumo {

void ComputeScreenLayout();
void RebuildScreenFrame();
// The repaint hook (also command 1) and the routine that runs before every repaint.
void RedrawWorkspace();
void PrePaintWorkspace();

void StartJournal();
void JournalMachineParameters();
void JournalMillingFlags();

} // namespace vumo
