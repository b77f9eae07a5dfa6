// Sessions of the save question at exit and before opening: a drawing that is saved as it stands
// is not asked about, across restarts and after it was opened again; a change brings the
// question back.
#include "frame/pVumo.h"
#include "platform/HMessages.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "tests/support/Session.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/LayerWork.h"

#include <cstring>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class SaveQuestion : public SessionTest {
  protected:
    void WriteSquareLayer(const std::string& name, float size) {
        std::string layer;
        const float pts[5][2] = {
            {10, 10}, {10 + size, 10}, {10 + size, 10 + size}, {10, 10 + size}, {10, 10}};
        for (int i = 0; i < 5; ++i) {
            char rec[13] = {};
            rec[0] = static_cast<char>(i == 0 ? 11 : 10);
            std::memcpy(rec + 1, &pts[i][0], 4);
            std::memcpy(rec + 5, &pts[i][1], 4);
            layer.append(rec, 13);
        }
        WriteFile(name, layer);
    }
    // Types a file name into the file dialog that is open by then and takes it (the save
    // dialog proposes the extension ".SLD", which goes first).
    void TypeFileName(const std::string& folder, const std::string& name, bool clear = false) {
        Host().ScriptWait(200);
        for (int k = 0; clear && k < 4; ++k) Host().ScriptKey(Key(host::VkBack, 14));
        // The key buffer holds 16 keys: the name is typed in parts, as a person types.
        Host().ScriptText(folder);
        Host().ScriptWait(30);
        Host().ScriptText(name);
        Host().ScriptKey(Key(host::VkReturn, 28));
        Host().ScriptWait(300);
    }
    // The save questions the session showed: the exit question names the drawing with
    // "Save the changes first?", the one before opening says that the drawing is not saved.
    int SaveQuestions() const { return saveQuestions_; }
    void CountQuestions() {
        Host().ScriptCall([this] {
            const std::string& box = Messages.LastBoxText;
            if (box.find(GetText(40, -39).str()) != std::string::npos) ++saveQuestions_;
            Messages.LastBoxText.clear();
        });
    }
    // Ends the program and counts a save question that it asks (answered no).
    void Quit(bool expectQuestion) {
        Host().ScriptCall([] { Messages.LastBoxText.clear(); });
        ScriptQuit(expectQuestion);
    }
    int Run() { return RunVumo(); }
    int saveQuestions_ = 0;
};

TEST_F(SaveQuestion, ASavedDrawingIsNotAskedAboutAcrossRestarts) {
    // The exit asks about the drawing (the display settings' switch, off by default).
    WriteParamFile([](std::vector<uint8_t>& g3) { g3[87] = 0; });
    std::filesystem::create_directories(Path("PROJECT"));
    WriteSquareLayer(DrawingLayerFileName(0), 40);
    // Saved under a new name, then the program ends: nothing to ask.
    Host().ScriptWait(3000);
    ScriptFileMenuCommand(3114, [this] {
        TypeFileName("PROJECT\\", "square.sld", true);
        Quit(false);
    });
    ASSERT_EQ(Run(), 0);
    ASSERT_TRUE(std::filesystem::exists(Path("PROJECT/square.SLD")));
    EXPECT_EQ(SaveQuestions(), 0);
    EXPECT_GT(ReadFile(DrawingLayerFileName(0)).size(), 0u) << "the drawing stays in work";

    // Started again with the drawing in work, then ended.
    ResetProgramState();
    Host().ScriptWait(3000);
    Quit(false);
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(SaveQuestions(), 0);

    // Started again, the drawing opened from its file (no question before), then ended.
    ResetProgramState();
    Host().ScriptWait(3000);
    ScriptFileMenuCommand(3011, [this] {
        CountQuestions();
        // The dialog opens in the drawing's folder.
        TypeFileName("", "square.sld");
        CountQuestions();
        Quit(false);
    });
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(SaveQuestions(), 0);

    // A change since the save: the question comes back at exit, and its "No" clears the drawing.
    ResetProgramState();
    WriteSquareLayer(DrawingLayerFileName(0), 30);
    Host().ScriptWait(3000);
    Quit(true);
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(ReadFile(DrawingLayerFileName(0)).size(), 0u);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
