// Helpers of the machine control tests: a program folder with the factory settings, a machine
// played by a pseudo-terminal on port 2, and path files with tool blocks.
#pragma once

#include "machine/MachineDriver.h"
#include "machine/MachineJob.h"
#include "machine/MachineSettings.h"
#include "machine/SerCom.h"
#include "platform/HMessages.h"
#include "platform/ParamDefaults.h"
#include "platform/host/HostSerial.h"
#include "state/VecRecords.h"
#include "tests/support/PathRecords.h"
#include "tests/support/Session.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace vumo::test {

class MachineTest : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        SetDefaultParams();
    }
    void TearDown() override {
        ResetMachineState();
        peer_.Close();
        SessionTest::TearDown();
    }

    static TMachineSettings Settings() {
        TMachineSettings s{};
        ReadMachineSettings(s);
        return s;
    }

    // The machine on port 2: a pseudo-terminal named in the port map.
    host::PseudoTerminal& Peer() { return peer_; }
    void ConnectPeer(uint8_t port = 2) {
        ASSERT_TRUE(peer_.Open());
        WriteFile(kComPortMapFile, "# test machine\r\nCOM" + std::to_string(port) + " = " +
                                       peer_.DevicePath() + "\r\n");
    }

    void WriteRecords(const std::string& name, const std::vector<TVectorRecord>& recs) {
        std::string bytes(recs.size() * sizeof(TVectorRecord), '\0');
        if (!recs.empty()) std::memcpy(bytes.data(), recs.data(), bytes.size());
        WriteFile(name, bytes);
    }

  private:
    host::PseudoTerminal peer_;
};

// A record holding a short string of up to 10 characters in its data bytes (tool names).
inline TVectorRecord NameRecord(uint8_t op, const std::string& text) {
    TVectorRecord r{op, 0, 0, 0};
    uint8_t bytes[12] = {};
    bytes[0] = static_cast<uint8_t>(std::min<size_t>(text.size(), 10));
    std::memcpy(bytes + 1, text.data(), bytes[0]);
    std::memcpy(&r.X, bytes, 12);
    return r;
}

struct TTestTool {
    int number = 1;
    float depth = 1.0f, offset = 0.0f;
    float feedXY = 1.2f, feedZ = 0.6f; // m/min
    float speed = 12000;
    float life = 0;
    std::string name = "ENGRAVER";
};

// The twelve records of a tool block as the path files carry them, with the bounds of its path.
inline std::vector<TVectorRecord> ToolBlock(const TTestTool& t, float xMin = 0, float yMin = 0,
                                            float xMax = 0, float yMax = 0) {
    return {R(OpExtentsMin, xMin, yMin, 0),
            R(OpExtentsMax, xMax, yMax, t.depth),
            R(OpToolHeader),
            R(OpToolNumber),
            R(OpTool1, 1.5f, 0.1f, 30.0f),
            R(OpTool2, 0.0f),
            NameRecord(OpToolName1, t.name),
            NameRecord(OpToolName2, ""),
            R(OpTool5),
            R(OpTool6, 0, 0, t.feedZ),
            R(OpTool7, t.feedXY, t.depth, t.offset),
            R(OpTool8, t.speed, t.life, static_cast<float>(t.number))};
}

// The lines as a text, each ended by CR LF.
inline std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* l : lines) text += std::string(l) + "\r\n";
    return text;
}

} // namespace vumo::test
