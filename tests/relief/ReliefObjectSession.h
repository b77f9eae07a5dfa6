// A relief object generator run headless from its workspace command over the dome relief: automark
// on and no rebuild unless the test asks, the object's parameter line, the object copied into the
// selection for a re-edit, and the reference pictures of the relief and of the generator's menu.
#pragma once

#include "tests/relief/ReliefCommandFixture.h"
#include "tests/support/Reference.h"

#include "state/HScreenLayout.h"
#include "vectordata/FeatureStore.h"

#include <string>

namespace vumo::test {

class ReliefObjectSession : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        ScreenLayout.AutomarkOn = 1;
        RebuildOnlyOnRequest();
    }
    // The parameter line of object n.
    static std::string Line(int32_t n) {
        Str255 line;
        ReadFeatureSection(n, line);
        return line.str();
    }
    // The relief object layer as the selection, for a re-edit.
    void SelectObject() {
        WriteFile(kVekAR1, ObjectLayer());
        Drawing.MarkActive = 1;
    }
    // The menu at the right of the screen, grabbed once it shows.
    void GrabMenu(host::Framebuffer& fb) {
        Host().ScriptWait(300);
        Host().ScriptCall([&] { fb = Host().Fb(); });
    }
    void MenuPicture(const host::Framebuffer& fb, const char* name) {
        ASSERT_GT(fb.width, 0);
        const int top = ScreenLayout.GraphicArea.top;
        if (!MatchReferencePicture(CutPicture(fb, fb.width - 240, top, fb.width - 1, top + 540),
                                   name))
            wrote_ = true;
    }
    void Picture(const char* name) {
        RedrawFileInRect(Str255(""), View.WorkArea, 7);
        if (!MatchReferencePicture(Host().Fb(), name)) wrote_ = true;
    }
    bool wrote_ = false; // a reference was written: the test then skips
};

} // namespace vumo::test
