/*
 * Draws a run's moves in a projected box and can record them to a work file. BeginRunViewBox sets
 * up the one shared view, the pen, rapid and feed calls then pass on the moves in order, and
 * EndRunViewBox closes it. Outside that span those calls do nothing, so a run can make them
 * without asking first.
 */
#include "machine/RunView.h"

#include "platform/H3SYS_files.h"
#include "platform/HGRAF.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/PathView3D.h"

namespace vumo {

namespace {
struct TRunView {
    bool active = false;
    bool drawPaths = true;
    TColourCode pathColour = 7;
    T3DProjection projection;
};
TRunView RunView;
VUMO_STATE(RunView, Command);
} // namespace

void BeginRunViewBox(const TExtentsPair& box, float angle1, float angle2, bool showRapids,
                     bool record, TColourCode pathColour, bool drawPaths) {
    RunView.active = true;
    RunView.drawPaths = drawPaths;
    RunView.pathColour = pathColour;
    Begin3DProjection(box, RunView.projection, showRapids ? 'J' : 'N', true, false, angle1, angle2);
    T3DProjection& p = RunView.projection;
    if (record) {
        AssignFileChecked(p.OutputFile, (Program.WorkFolder + kVekAR2).view());
        RewriteFileChecked(p.OutputFile, sizeof(TVectorRecord));
        // If the file could not be created, the view still draws but does not record.
        p.WriteFile = p.OutputFile.state != FileState::Closed;
    }
    p.ColourA = pathColour;
    p.ColourB = 7;
    // Moves that reach below the surface cut; the others are drawn in grey.
    p.LevelZ = 0.0f;
}

bool RunViewActive() {
    return RunView.active;
}

void RunViewPen(float x, float y, float z) {
    if (RunView.active) MoveTo3D(RunView.projection, x, y, z);
}

void RunViewRapid(float x, float y, float z) {
    if (!RunView.active) return;
    // With path drawing off, the position still follows the move.
    if (RunView.drawPaths)
        TravelTo3D(RunView.projection, x, y, z);
    else
        MoveTo3D(RunView.projection, x, y, z);
}

void RunViewFeed(float x, float y, float z) {
    if (!RunView.active) return;
    T3DProjection& p = RunView.projection;
    if (!RunView.drawPaths) {
        MoveTo3D(p, x, y, z);
        return;
    }
    // Depths grow into the material: a move that stays at or above the surface does not cut.
    const bool cuts = p.LastZ > 0.0005f || z > 0.0005f;
    // Either end below the surface is enough: Z 0 to 1 takes the path colour, 0 to 0.0004 stays
    // grey.
    SetColour(cuts ? p.ColourA : p.ColourB);
    DrawLineTo3D(p, x, y, z);
}

void EndRunViewBox() {
    // A second call does nothing.
    if (!RunView.active) return;
    End3DProjection(RunView.projection);
    RunView.active = false;
    ResetDrawMode();
}

void ResetRunViewState() {
    RunView = TRunView{};
}

} // namespace vumo
