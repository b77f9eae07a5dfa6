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

} // namespace vumo::test
