// Scripted clicks on the layer list that a session has open, where the list drew its rows.
#pragma once

#include "platform/host/HostHeadless.h"
#include "text/LayerList.h"

#include <gtest/gtest.h>

namespace vumo::test {

// A click (press and release) in the middle of a rectangle of the layer list that is open by the
// time the script reaches it (a layer's row, or the action button for layer -1); fails the test
// when no list shows it or it lies outside the window. The script's next step comes with the
// release.
inline void ScriptLayerListClick(host::HeadlessBackend& session, int layer) {
    static int x = 0, y = 0;
    session.ScriptWait(40);
    session.ScriptCall([&session, layer] {
        const TButtonRect r = layer < 0 ? LayerListActionRect() : LayerListRowRect(layer);
        const int x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2; // the record is packed
        ASSERT_EQ(r.flag, 1) << "no layer list shows layer " << layer;
        EXPECT_TRUE(x1 >= 0 && y1 >= 0 && x2 < session.Fb().width && y2 < session.Fb().height)
            << "the row of layer " << layer << " lies outside the window";
        x = (x1 + x2) / 2, y = (y1 + y2) / 2;
        session.Input().MouseMove(x, y);
    });
    // As in the real window, the press comes a moment after the pointer got there.
    session.ScriptWait(40);
    // No wait behind the release: the list closes on it, and a command that ends with the list
    // polls no more.
    for (bool down : {true, false}) {
        session.ScriptCall([&session, down] {
            session.Input().MouseButtonEvent(host::MouseButton::Left, down, x, y);
        });
        if (down) session.ScriptWait(60);
    }
}

} // namespace vumo::test
