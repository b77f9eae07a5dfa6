// The probing functions run as the operator runs them: a LANG MCG on a pseudo-terminal whose
// probe meets a surface, the texts drawn on the screen kept, values typed into the dialogs that
// are open by then and the buttons of choice dialogs clicked where they were drawn.
#pragma once

#include "platform/HChoicePlaces.h"
#include "platform/HIconMenu.h"
#include "platform/TextPlaces.h"
#include "tests/machine/DriverPeer.h"
#include "tests/machine/LangMcgPeer.h"
#include "vectordata/ReliefFile.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vumo::test {

inline std::vector<std::string> Drawn;
inline void WatchDrawn(const Str255& text) {
    Drawn.push_back(text.str());
}

// The working relief of a grid probe: its rows and columns at the pitches, each height (rows top
// first, each left to right) the depth of the surface at its place, from the field's corner.
inline void ExpectProbedRelief(const std::string& relief, int rows, int columns, float pitchX,
                               float pitchY, const std::function<double(double, double)>& depth) {
    ASSERT_EQ(relief.size(), 128u + 2u * size_t(rows * columns));
    TReliefHeader h;
    std::memcpy(&h, relief.data(), 128);
    EXPECT_EQ(h.Rows, rows);
    EXPECT_EQ(h.Columns, columns);
    EXPECT_FLOAT_EQ(float{h.PitchX}, pitchX);
    EXPECT_FLOAT_EQ(float{h.PitchY}, pitchY);
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < columns; ++c) {
            int16_t v = 0;
            std::memcpy(&v, relief.data() + 128 + 2 * (row * columns + c), 2);
            EXPECT_NEAR(v * float{h.ZStep} + float{h.ZOffset},
                        depth(pitchX * c, pitchY * (rows - 1 - row)), 0.011)
                << row << " " << c;
        }
}

class ProbeSession : public DriverTest {
  protected:
    void SetUp() override {
        DriverTest::SetUp();
        StartProgramWithoutLoop();
        s_.MachineType = MachineLangMcg;
        s_.AutomaticProbe = 'J';
        s_.AxisLetters[0] = 'X', s_.AxisLetters[1] = 'Y', s_.AxisLetters[2] = 'Z';
        s_.Resolution[0] = s_.Resolution[1] = s_.Resolution[2] = 0.01f;
        s_.WorkAreaZ = 200; // no park question
        WriteMachineSettings(s_);
        Answer([this](std::string& u) { return mcg_(u); });
        // The probe touches 3 mm down; every place the probe reached is kept.
        mcg_.contactAt = [this](int64_t x, int64_t y, int64_t z) {
            reached_.insert({x, y});
            return z >= 300;
        };
        Drawn.clear();
        DrawnTextWatch = WatchDrawn;
    }
    void TearDown() override {
        DrawnTextWatch = nullptr;
        DriverTest::TearDown();
    }
    void Enter() {
        Host().ScriptKey(Key(host::VkReturn, 28));
        Host().ScriptWait(30);
    }
    // The values typed into the rows of the dialog that is open by then, the first row's label
    // checked as drawn before anything is typed.
    void Type(std::string firstLabel, const std::vector<std::string>& values) {
        // The label's name, without its unit part, which is drawn on its own.
        firstLabel = firstLabel.substr(0, firstLabel.find_first_of("[(:"));
        while (!firstLabel.empty() && firstLabel.back() == ' ') firstLabel.pop_back();
        Host().ScriptWait(300); // the step before closes, the dialog opens
        Host().ScriptCall([firstLabel] {
            EXPECT_NE(std::find_if(Drawn.begin(), Drawn.end(),
                                   [&](const std::string& t) {
                                       return t.find(firstLabel) != std::string::npos;
                                   }),
                      Drawn.end())
                << "the dialog with the row \"" << firstLabel << "\" is not drawn";
        });
        for (const std::string& v : values) {
            Host().ScriptText(v);
            Enter();
        }
    }
    // Enter for every new box the program shows, until the icon menu showing the text waits;
    // Esc then leaves that menu. The boxes answered are kept.
    void AnswerUntilMenu(const std::string& text, int limit = 300) {
        Host().ScriptWait(100);
        Host().ScriptCall([this, text, limit] {
            if (OpenIconMenuEntries() > 0 && OpenIconMenuTexts().find(text) != std::string::npos) {
                Host().ScriptKey(Key(host::VkEscape, 1));
                return;
            }
            if (limit == 0) return;
            if (!Messages.LastBoxText.empty() &&
                (answered_.empty() || answered_.back() != Messages.LastBoxText)) {
                answered_.push_back(Messages.LastBoxText);
                Host().ScriptKey(Key(host::VkReturn, 28));
            }
            AnswerUntilMenu(text, limit - 1);
        });
    }
    // A click on button n of the choice dialog that is open by then.
    void ChoiceButton(int n) {
        // Long enough for the dialog before to close and this one to wait.
        Host().ScriptWait(300);
        Host().ScriptCall([this, n] {
            const TButtonRect r = ChoiceDialogButtonRect(n);
            const int x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
            ASSERT_NE(x2, 0);
            Host().Input().MouseMove((x1 + x2) / 2, (y1 + y2) / 2);
        });
        Host().ScriptWait(20);
        Host().ScriptCall([this, n] {
            const TButtonRect r = ChoiceDialogButtonRect(n);
            const int x = (r.x1 + r.x2) / 2, y = (r.y1 + r.y2) / 2;
            Host().Input().MouseButtonEvent(host::MouseButton::Left, true, x, y);
        });
        Host().ScriptWait(20);
        Host().ScriptCall([this, n] {
            const TButtonRect r = ChoiceDialogButtonRect(n);
            const int x = (r.x1 + r.x2) / 2, y = (r.y1 + r.y2) / 2;
            Host().Input().MouseButtonEvent(host::MouseButton::Left, false, x, y);
        });
        Host().ScriptWait(30);
    }

    Controller mcg_;
    std::set<std::pair<int64_t, int64_t>> reached_;
    std::vector<std::string> answered_;
};

} // namespace vumo::test
