// The fixture of the manual control and setup page tests: the started program (texts, boxes,
// the screen) and a Mimaki on a pseudo-terminal at port 2, which takes each operation as one
// text ended by CR (a rapid move is "ZM<x>,<y>,<z>;" in steps of 0.025 mm).
#pragma once

#include "machine/MachineJob.h"
#include "platform/DefaultRecords.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "tests/machine/DriverPeer.h"

#include <regex>
#include <string>
#include <vector>

namespace vumo::test {

class ManualControlTest : public DriverTest {
  protected:
    void SetUp() override {
        DriverTest::SetUp();
        StartProgramWithoutLoop();
        s_ = Settings();
        s_.MachineType = MachineMimaki;
        s_.Serial.Port = 2;
        s_.DustExtraction = s_.CoolantSpray = 'N';
        for (int k = 0; k < 4; ++k) s_.Resolution[k] = 0.025f;
        s_.ReferenceTool = s_.ToolInSpindle = 1;
        WriteMachineSettings(s_);
        PendingErrorCode = Code(ErrorCode::None);
        MachineError = 0;
    }

    // The rapid moves among the texts the machine received.
    static std::vector<std::string> Moves(const std::string& sent) {
        std::vector<std::string> out;
        static const std::regex kMove("ZM-?[0-9]+,-?[0-9]+,-?[0-9]+;");
        for (auto it = std::sregex_iterator(sent.begin(), sent.end(), kMove);
             it != std::sregex_iterator(); ++it)
            out.push_back(it->str());
        return out;
    }
};

// The part of a picture from (x1, y1) to (x2, y2), both included.
inline host::Framebuffer Crop(const host::Framebuffer& fb, int x1, int y1, int x2, int y2) {
    host::Framebuffer part;
    part.Resize(x2 - x1 + 1, y2 - y1 + 1, 0);
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x)
            part.pixels[static_cast<size_t>(y) * part.width + x] = fb.At(x1 + x, y1 + y);
    return part;
}

} // namespace vumo::test
