// The tool preview of the relief workspace: the tool and step-over chosen in a small dialog, then
// four panels beside the relief that show, for the spot the user clicks, the relief there, the
// surface the tool's tip follows, the surface the tool leaves and the material that remains.
#pragma once

namespace vumo {

// Runs the dialog and, unless it was cancelled, the preview on the working relief.
void PreviewToolInRelief();

} // namespace vumo
