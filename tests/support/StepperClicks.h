// Scripted clicks on the stepper dialog that a session has open.
#pragma once

#include "platform/HStepper.h"
#include "platform/host/HostHeadless.h"

#include <gtest/gtest.h>

namespace vumo::test {

// A click (press and release) on the minus or plus button of the stepper dialog that is open by
// the time the script reaches it; fails the test when none is open.
inline void ScriptStepperClick(host::HeadlessBackend& session, bool plus) {
    static int x = 0, y = 0;
    for (bool down : {true, false}) {
        session.ScriptCall([&session, plus, down] {
            const TStepperBox* box = OpenStepperDialogBox();
            ASSERT_NE(box, nullptr) << "no stepper is open";
            if (down) {
                const TButtonRect r = plus ? box->plusButton : box->minusButton;
                x = (r.x1 + r.x2) / 2, y = (r.y1 + r.y2) / 2;
            }
            session.Input().MouseMove(x, y);
            session.Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
        });
        session.ScriptWait(60);
    }
}

} // namespace vumo::test
