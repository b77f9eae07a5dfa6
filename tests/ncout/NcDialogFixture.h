// Headless sessions of the NC output dialogs: the window open, the default settings and the
// message file, the writer's questions answered, and pointers that reach the controls of the
// controller chooser and of the settings popup.
#pragma once

#include "frame/pVumo.h"
#include "ncout/DINISO.h"
#include "ncout/ISOEing.h"
#include "ncout/ISOFilter.h"
#include "platform/HMessages.h"
#include "platform/ParamDefaults.h"
#include "state/VumoPar.h"
#include "tests/ncout/NcFixture.h"
#include "tests/platform/WidgetFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace vumo::test {

class NcDialogTest : public WidgetTest {
  protected:
    void SetUp() override {
        WidgetTest::SetUp();
        SetDefaultParams();
        OpenMessageFile();
        NcUi = NcWriterUi{};
        NcUi.AskYesNo = [](const std::string&) { return true; };
        NcUi.ShowNote = [](const std::string& text) { Notes().push_back(text); };
        NcUi.AbortRequested = [] { return false; };
        NcUi.TurretDialog = [](uint8_t&) { return false; };
        Notes().clear();
    }
    static std::vector<std::string>& Notes() {
        static std::vector<std::string> notes;
        return notes;
    }
    static TNcOutputSettings Settings() {
        TNcOutputSettings g{};
        ReadNcOutputSettings(g);
        return g;
    }
    static void Store(const TNcOutputSettings& g) { WriteNcOutputSettings(g); }

    // Input comes after a pause, so that nothing is left over when a dialog ends with it.
    void Tap(int x, int y, host::MouseButton b = host::MouseButton::Left) {
        Host().ScriptWait(20);
        Host().ScriptMouseMove(x, y);
        Host().ScriptMouseButton(b, true, x, y);
        Host().ScriptWait(20);
        Host().ScriptMouseButton(b, false, x, y);
    }
    void Chooser(ChooserControl control, int row = 0) {
        int16_t x = 0, y = 0;
        ControllerChooserPoint(control, row, x, y);
        Tap(x, y);
    }
    void Area(int area) {
        int16_t x = 0, y = 0;
        NcSettingsAreaPoint(area, x, y);
        Tap(x, y);
    }
    void Keys(const host::KeyEvent& key) {
        Host().ScriptWait(20);
        Host().ScriptKey(key);
    }
    void Type(const std::string& text) {
        Host().ScriptWait(20);
        Host().ScriptText(text);
    }
    void Enter() { Keys(Key(host::VkReturn, 28)); }
    void Esc() { Keys(Key(host::VkEscape, 1)); }
    void PageDown() { Keys(Key(host::VkNext, 81, true)); }

    void WriteRecords(const std::string& name, const std::vector<TVectorRecord>& recs) {
        std::string bytes(recs.size() * sizeof(TVectorRecord), '\0');
        if (!recs.empty()) std::memcpy(bytes.data(), recs.data(), bytes.size());
        WriteFile(name, bytes);
    }
    // One tool cutting a square at depth 0.5.
    static std::vector<TVectorRecord> SquareJob() {
        std::vector<TVectorRecord> f = ToolBlock(1, 0.5f, 2.0f, 0.6f, 0.3f, 12000, "ENGRAVER");
        const std::vector<TVectorRecord> square = {R(OpMove, 0, 0, 0), R(OpLine, 20, 0),
                                                   R(OpLine, 20, 20),  R(OpLine, 0, 20),
                                                   R(OpLine, 0, 0),    R(OpToolEnd)};
        f.insert(f.end(), square.begin(), square.end());
        return f;
    }
};

} // namespace vumo::test
