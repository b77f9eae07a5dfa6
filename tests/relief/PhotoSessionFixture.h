// A headless session of the photo workspace and the commands around it: the program started
// without its loop, a file dialog that hands out a picture or an output name, and scripted
// steps that are taken when the program is ready for them (polled while it waits for input).
#pragma once

#include "tests/relief/GreyBmp.h"
#include "tests/support/SteppedSession.h"

#include "frame/pVumo.h"
#include "platform/FrameServices.h"
#include "platform/HIconMenu.h"
#include "platform/LanguageWords.h"
#include "platform/MenuData.h"
#include "platform/host/HostFiles.h"
#include "state/FrameAreas.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/Extents.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vumo::test {

class PhotoSessionFixture : public SteppedSession {
  protected:
    void SetUp() override {
        SteppedSession::SetUp();
        StartProgramWithoutLoop();
        keptChoose_ = FrameServices.ChooseFile;
        chosenFiles_.clear();
        picture_ = "ramp.bmp";
        FrameServices.ChooseFile = [](const Str255&, const Str255& extension, uint8_t fileClass,
                                      uint8_t, Str255& path) {
            // The picture dialog gets the picture; a save dialog gets "OUT" with its extension,
            // and the path file it writes from is kept as it was then.
            if (fileClass == 15) {
                path = Program.WorkFolder + Str255(picture_);
                return;
            }
            path = Program.WorkFolder + Str255("OUT") + extension;
            chosenFiles_.push_back(Slurp(host::RealPath(WorkFile(kVekAR1).view())));
        };
        inputLoop_ = FrameServices.ShowMainMenuLoop;
        FrameServices.ShowMainMenuLoop = [] {
            reading_ = true;
            inputLoop_();
            reading_ = false;
        };
    }
    void TearDown() override {
        FrameServices.ChooseFile = keptChoose_;
        FrameServices.ShowMainMenuLoop = inputLoop_;
        SteppedSession::TearDown();
    }
    static std::string Slurp(const std::string& path) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return {};
        std::string s;
        char b[4096];
        for (size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;) s.append(b, n);
        std::fclose(f);
        return s;
    }

    // A command chosen once the workspace's input loop reads.
    void Choose(uint16_t command) {
        Step([] { return reading_; },
             [command] {
                 Program.CurrentCommand = command;
                 Program.CommandPending = 1;
             });
    }
    // A click on the row of a command in the side panel, once the input loop reads.
    void ClickSidePanel(uint16_t command) {
        Step([] { return reading_; }, [] {});
        ClickAt([command] {
            int16_t line = 0;
            for (int16_t k = 1; k <= kMenuGroupLines && line == 0; ++k)
                if (ReadMenuEntry(Program.MenuMode, k).command == command) line = k;
            EXPECT_GT(line, 0) << "no row of " << command << " in menu " << Program.MenuMode;
            const int16_t x = static_cast<int16_t>(ScreenLayout.SidePanelLeft + 40);
            const int16_t y = static_cast<int16_t>(FrameAreas.SidePanelArea.top + 17 * line + 8);
            TButtonRect r;
            r.x1 = r.x2 = x, r.y1 = r.y2 = y;
            return r;
        });
    }
    // Entry n of the icon menu that is open by then; then the menu closed, or shown again with
    // other texts (a step menu that marks what was done).
    void MenuEntry(int n) {
        auto shown = std::make_shared<std::string>();
        Step([] { return OpenIconMenuEntries() > 0; }, [shown] { *shown = OpenIconMenuTexts(); });
        ClickAt([n] { return IconMenuEntryRect(n); });
        Step([shown] { return OpenIconMenuEntries() == 0 || OpenIconMenuTexts() != *shown; },
             [] {});
    }
    // Runs a main command with the steps; the workspace's input loop reads no more after it.
    bool RunMain(uint16_t command) {
        const bool ran = SteppedSession::RunMain(command);
        reading_ = false;
        return ran;
    }
    size_t NotAvailableCount() {
        const std::string j = ReadFile("MENUREC.TXT");
        const std::string word = LanguageWord(kWordNotAvailable).str();
        size_t n = 0;
        for (size_t at = j.find(word); at != std::string::npos; at = j.find(word, at + 1)) ++n;
        return n;
    }
    TExtentsPairH2R ExtentsOf(const std::string& bytes) {
        WriteFile("probe.tmp", bytes);
        TExtentsPairH2R e{};
        ScanFileExtents2D((Program.WorkFolder + "probe.tmp").view(), e);
        return e;
    }

    void (*keptChoose_)(const Str255&, const Str255&, uint8_t, uint8_t, Str255&) = nullptr;
    static inline std::vector<std::string> chosenFiles_;
    static inline std::string picture_;
    static inline bool reading_ = false;
    static inline void (*inputLoop_)() = nullptr;
};

} // namespace vumo::test
