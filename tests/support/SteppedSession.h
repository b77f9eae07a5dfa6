// A headless session driven by steps: each step is taken once it is ready, polled while the
// program waits for input, so that what a long command asks is answered when it is open.
#pragma once

#include "tests/support/Session.h"

#include "frame/pVumo.h"
#include "platform/HButtons.h"
#include "state/ProgramState.h"

#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace vumo::test {

class SteppedSession : public SessionTest {
  protected:
    struct TStep {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    std::deque<TStep> steps_;
    // How many steps a run left untaken.
    size_t left_ = 0;

    void Step(std::function<bool()> ready, std::function<void()> act) {
        steps_.push_back({std::move(ready), std::move(act)});
    }
    // A left click, once ready, at the middle of the rectangle where() gives then.
    void ClickAt(
        std::function<TButtonRect()> where, std::function<bool()> ready = [] { return true; }) {
        auto at = std::make_shared<std::pair<int, int>>();
        Step(std::move(ready), [this, where, at] {
            const TButtonRect r = where();
            const int x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2; // the record is packed
            *at = {(x1 + x2) / 2, (y1 + y2) / 2};
            Host().Input().MouseMove(at->first, at->second);
            Host().Input().MouseButtonEvent(host::MouseButton::Left, true, at->first, at->second);
        });
        Step([] { return true; },
             [this, at] {
                 Host().Input().MouseButtonEvent(host::MouseButton::Left, false, at->first,
                                                 at->second);
             });
    }
    void Key1(uint8_t vk, uint8_t scan) {
        Step([] { return true; }, [this, vk, scan] { Host().Input().Key(Key(vk, scan)); });
    }
    // The steps are taken from here on while the program runs.
    void StartSteps() {
        spins_ = 0;
        Host().ScriptWait(kGap);
        Host().ScriptCall([this] { Drive(); });
    }
    // Runs a main command with the steps; true when it ended with every step taken.
    bool RunMain(uint16_t command) {
        StartSteps();
        Program.CurrentCommand = command;
        bool ended = true;
        try {
            DispatchMainCommand();
        } catch (const host::ScriptExhausted&) {
            ended = false;
        }
        Host().ClearScript();
        const bool done = steps_.empty();
        left_ = steps_.size();
        steps_.clear();
        return ended && done;
    }

  private:
    static constexpr int kGap = 30;
    void Drive() {
        if (!steps_.empty() && steps_.front().ready()) {
            auto act = std::move(steps_.front().act);
            steps_.pop_front();
            act();
        }
        if (steps_.empty() || ++spins_ > 20000) return;
        Host().ScriptWait(kGap);
        Host().ScriptCall([this] { Drive(); });
    }
    int spins_ = 0;
};

} // namespace vumo::test
