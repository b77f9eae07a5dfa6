// Small helpers for the vector data tests: record files written and read back as plain bytes,
// beside the program's own file layer, so that a test checks the layer against the file itself.
#pragma once

#include "platform/HMessages.h"
#include "state/VecRecords.h"
#include "tests/support/PathRecords.h"
#include "tests/support/Session.h"

#include <cstring>
#include <string>
#include <vector>

namespace vumo::test {

// Record fields are packed: tests read them by value (unary +) before comparing, since the
// comparison macros bind references.
class VecTest : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        WriteFile("MENUREC.TXT", ""); // the journal, as start-up leaves it
        OpenWindow();
        OpenMessageFile();
        Messages.LastBoxText.clear();
    }
    // Answers the next n message boxes with Enter (a box that nobody answers ends the test).
    void AnswerBoxes(int n = 1) {
        for (int i = 0; i < n; ++i) Host().ScriptKey(Key(host::VkReturn, 28));
    }
    // Scripted typing and key presses, each followed by a short wait.
    void TypeText(const std::string& text) {
        Host().ScriptText(text);
        Host().ScriptWait(20);
    }
    void PressKey(uint8_t vk, uint8_t scan, bool extended = false) {
        Host().ScriptKey(Key(vk, scan, extended));
        Host().ScriptWait(20);
    }
    // The text of the last box shown, cleared for the next check.
    static std::string TakeBox() {
        std::string t = Messages.LastBoxText;
        Messages.LastBoxText.clear();
        return t;
    }
    static std::string ErrorText(int n) {
        return ErrorTextByNumber(static_cast<uint16_t>(n)).str();
    }
    template <class Rec> void WriteRecords(const std::string& name, const std::vector<Rec>& recs) {
        std::string bytes(recs.size() * sizeof(Rec), '\0');
        if (!recs.empty()) std::memcpy(bytes.data(), recs.data(), bytes.size());
        WriteFile(name, bytes);
    }
    template <class Rec = TVectorRecord> std::vector<Rec> ReadRecords(const std::string& name) {
        const std::string bytes = ReadFile(name);
        std::vector<Rec> recs(bytes.size() / sizeof(Rec));
        if (!recs.empty()) std::memcpy(recs.data(), bytes.data(), recs.size() * sizeof(Rec));
        return recs;
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
};

inline bool SameRecord(const TVectorRecord& a, const TVectorRecord& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace vumo::test
