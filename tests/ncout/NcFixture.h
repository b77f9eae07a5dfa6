// Helpers of the NC writer tests: a headless writer (questions answered, notes collected, no
// preview), states of one dialect with the default settings, path files with tool blocks.
#pragma once

#include "ncout/DINISO.h"
#include "platform/HMessages.h"
#include "platform/ParamDefaults.h"
#include "state/VecRecords.h"
#include "state/VumoPar.h"
#include "tests/support/PathRecords.h"
#include "tests/support/Session.h"

#include <cstring>
#include <string>
#include <vector>

namespace vumo::test {

struct NcAnswers {
    static inline bool yes = false;
    static inline bool abort = false;
    static inline std::vector<std::string> notes;
};

class NcTest : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        SetDefaultParams();
        NcAnswers::yes = false;
        NcAnswers::abort = false;
        NcAnswers::notes.clear();
        NcUi = NcWriterUi{};
        NcUi.AskYesNo = [](const std::string&) { return NcAnswers::yes; };
        NcUi.ShowNote = [](const std::string& text) { NcAnswers::notes.push_back(text); };
        NcUi.AbortRequested = [] { return NcAnswers::abort; };
        NcUi.TurretDialog = [](uint8_t&) { return false; };
    }

    static TNcOutputSettings Settings() {
        TNcOutputSettings g{};
        ReadNcOutputSettings(g);
        return g;
    }
    static void Store(const TNcOutputSettings& g) { WriteNcOutputSettings(g); }

    // A state of one dialect with the stored settings, as a run starts it; it writes to memory.
    static std::unique_ptr<NcWriterState> State(int32_t code, TNcOutputSettings g = Settings()) {
        auto s = std::make_unique<NcWriterState>();
        InitNcWriterState(*s, code, g);
        return s;
    }

  public:
    // What the state has written since the last call.
    static std::string Out(NcWriterState& s) {
        FlushNcBuffer(s);
        std::string t = s.MemoryOutput;
        s.MemoryOutput.clear();
        return t;
    }

  protected:
    void WriteRecords(const std::string& name, const std::vector<TVectorRecord>& recs) {
        std::string bytes(recs.size() * sizeof(TVectorRecord), '\0');
        if (!recs.empty()) std::memcpy(bytes.data(), recs.data(), bytes.size());
        WriteFile(name, bytes);
    }
    std::vector<TVectorRecord> ReadRecords(const std::string& name) {
        const std::string bytes = ReadFile(name);
        std::vector<TVectorRecord> recs(bytes.size() / sizeof(TVectorRecord));
        if (!recs.empty())
            std::memcpy(recs.data(), bytes.data(), recs.size() * sizeof(TVectorRecord));
        return recs;
    }
};

} // namespace vumo::test
