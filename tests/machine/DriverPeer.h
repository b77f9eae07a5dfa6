// The machine drivers' tests talk to a machine played on the other side of a pseudo-terminal.
// The machine answers while the program waits: at every sleep of the program the peer takes
// what has arrived, keeps it in the transcript and lets the machine's protocol answer.
#pragma once

#include "tests/machine/MachineFixture.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace vumo::test {

// A protocol takes the bytes not yet understood (it removes what it understood) and returns its
// answer (empty for none).
using MachineProtocol = std::function<std::string(std::string& unread)>;

class DriverTest : public MachineTest {
  protected:
    static constexpr int32_t kPeerLimitMs = 1000;

    void SetUp() override {
        MachineTest::SetUp();
        ConnectPeer();
        s_ = Settings();
        s_.Serial.Port = 2;
        s_.DustExtraction = s_.CoolantSpray = 'N';
        Host().onSleep = [this] { Pump(); };
        // Every millisecond of a wait costs a pump of the peer in real time: a silent machine
        // is given up after a second of the program's clock, not after thirty. The peer answers
        // within a few milliseconds of that clock.
        SerCom.InputLimitMs = SerCom.WriteLimitMs = kPeerLimitMs;
    }
    void TearDown() override {
        Host().onSleep = nullptr;
        MachineTest::TearDown();
    }

    void Answer(MachineProtocol protocol) { protocol_ = std::move(protocol); }

    void Pump() {
        if (!Peer().IsOpen()) return;
        const std::string in = Peer().ReadAvailable();
        if (in.empty()) {
            // The pseudo-terminal hands bytes over a little later than they were written: let
            // a moment of real time pass while the program's virtual clock runs.
            std::this_thread::sleep_for(std::chrono::microseconds(20));
            return;
        }
        transcript_ += in;
        unread_ += in;
        if (protocol_) {
            const std::string answer = protocol_(unread_);
            if (!answer.empty()) Peer().Write(answer);
        }
    }

    // Everything the machine received since the last call.
    std::string Sent() {
        int quiet = 0;
        while (quiet < 5) {
            const size_t before = transcript_.size();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Pump();
            quiet = transcript_.size() == before ? quiet + 1 : 0;
        }
        std::string t = std::move(transcript_);
        transcript_.clear();
        unread_.clear();
        return t;
    }

    // The machine goes away.
    void Unplug() { Peer().Close(); }

    TMachineSettings s_{};
    TMachineJob job_{};

  private:
    MachineProtocol protocol_;
    std::string transcript_, unread_;
};

// The texts between separators (the separator kept at each text's end).
inline std::vector<std::string> SplitAfter(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::string cur;
    for (const char c : text) {
        cur += c;
        if (c == separator) {
            out.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

} // namespace vumo::test
