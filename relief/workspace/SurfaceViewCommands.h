// The 3D surface view's commands: opening it on the working relief (lit) or on a vector file
// (turned lines), the loop that runs while it is open (fit, zoom, the preset directions, the
// mouse rotation, the "Surf Parameter" dialog) and closing it. The pictures come from the pure
// renderer in relief/view3d; this shell reads the work files, keeps group 58 current and draws.
#pragma once

#include "relief/view3d/SurfaceView.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// What lives only while a view is open.
struct TSurfaceViewState {
    int16_t Kind = 0;                 // SurfaceViewKind: 0 none, 1 line view, 3 relief view
    uint8_t RebuildPending = 0;       // SurfaceRebuildPending: the next redraw builds the facets
    std::vector<TVectorRecord> Lines; // the line view's vector file, held here, not in group 58
    std::vector<TSurfaceQuad> Facets; // the relief's facets; "REL4PKT0.TMR" holds the same
    // The last lit picture of the view box, kept to put the picture back after a mouse rotation
    // drew boxes and status lines over it; 0 when none is kept.
    uint32_t SavedPicture = 0;
    int16_t SavedX = 0, SavedY = 0;
};
extern TSurfaceViewState SurfaceView;

// The menu group and icon bar shown while the view is open.
constexpr int16_t kSurfaceViewMenuGroup = 25;

void ShowRelief3DView();                    // workspace 1747
void ShowFile3DView(std::string_view file); // the line view of a vector file
void ShowDrawing3DView();                   // main 1201, 1840: the active layer
void ShowReliefWireframe3D();               // workspace 1748

// The steps of opening and closing without the view's loop: the model put into group 58 (the
// user's relief settings, bytes 0 to 11, stay as they are), and everything of the model dropped
// again. Prepare... false when there is nothing to show.
bool PrepareRelief3DView();
void PrepareFile3DView(std::string_view file);
void CloseSurfaceView();

// Builds "REL4PKT0.TMR" from the working relief and the model fields of group 58 (angles 0).
// False when there is no working relief to build from.
bool BuildSurfaceFacets();
// The view's redraw: the facets built when pending, then the lit surface or the lines.
void RedrawSurfaceView();
// Stores the angles (degrees) and renders.
void SetSurfaceViewAngles(float angleXY, float angleYZ, float angleXZ);
void RotateSurfaceViewByMouse();  // command 1115
void EditSurfaceViewParameters(); // "Surf Parameter"
// One command of the view's loop.
void RunSurfaceViewCommand(uint16_t command);

} // namespace vumo
