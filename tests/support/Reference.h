// Pictures compared pixel for pixel with a reference PNG kept under tests/. After a deliberate
// change of the drawing, run the test with VUMO_WRITE_REFERENCE=1 to write a new reference, look
// at it, and commit it.
#pragma once

#include "platform/host/Host.h"

#include <string>

namespace vumo::test {

// Compares fb with the reference (a path below the source folder, e.g.
// "tests/frame/data/MainScreen.png"); on a difference the picture drawn is written beside the
// temporary folder's other files and named in the failure. With VUMO_WRITE_REFERENCE set it
// writes the reference instead and returns false (the caller skips).
bool MatchReferencePicture(const host::Framebuffer& fb, const std::string& reference);

// The part of a picture from (x1, y1) to (x2, y2), both corners included: a reference of what
// matters, without what changes from run to run (the status line names the test's folder).
host::Framebuffer CutPicture(const host::Framebuffer& fb, int x1, int y1, int x2, int y2);

// The smallest rectangle (corners included) of the pixels in which two pictures of one size
// differ; empty when none does.
struct TPixelRect {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    bool Empty() const { return x2 < x1; }
};
TPixelRect ChangedRect(const host::Framebuffer& a, const host::Framebuffer& b);

// What changed between two pictures of the screen (a dialog's field before and after typing into
// it) shows, and lies within halfWidth and halfHeight pixels of the screen's centre, as a dialog
// centred on the screen has it.
void ExpectChangedAroundCentre(const host::Framebuffer& a, const host::Framebuffer& b,
                               int halfWidth, int halfHeight);

} // namespace vumo::test
