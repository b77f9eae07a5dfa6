// What the scripted sessions of the text commands share: the sign's lines as the store file holds
// them, and the main menu shown in the side panel.
#pragma once

#include "platform/HGRAF.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/Session.h"
#include "vectordata/TextLineStore.h"

#include <cstring>
#include <string>
#include <vector>

namespace vumo::test {

class TextSessionTest : public SessionTest {
  protected:
    // The lines of the store file; a file cut short gives the lines that are whole.
    std::vector<TTextLine> StoredLines() {
        const std::string s = ReadFile(kTextLinesFile);
        std::vector<TTextLine> lines;
        if (s.size() < static_cast<size_t>(kTextHeaderSize)) return lines;
        TTextHeader h;
        std::memcpy(static_cast<void*>(&h), s.data(), sizeof h);
        for (int i = 0; i < h.LineCount; ++i) {
            TTextLine l;
            if (s.size() < static_cast<size_t>(kTextHeaderSize + (i + 1) * kTextLineSize)) break;
            std::memcpy(static_cast<void*>(&l), s.data() + kTextHeaderSize + i * kTextLineSize,
                        sizeof l);
            lines.push_back(l);
        }
        return lines;
    }
    // The side panel of the main menu, as its setting in group 3 asks.
    static void ChooseSidePanel() {
        auto g3 = ReadParamGroupBytes(3);
        g3[63] = 1;
        WriteParamGroup(3, g3.data(), static_cast<uint16_t>(g3.size()));
        Params.SidePanelLayout = View.SidePanelLayout = 1;
    }
    // The same, and the screen repainted with it.
    void UseSidePanel() {
        ChooseSidePanel();
        Host().ScriptResize(Host().Fb().width, Host().Fb().height);
        Host().ScriptWait(50);
    }
};

} // namespace vumo::test
