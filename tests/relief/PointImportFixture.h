// A relief workspace session for the point and line imports: the parameter file loaded, the file
// dialog answered with a file of the work folder, and an older backup that an import must not
// bring back.
#pragma once

#include "tests/relief/ReliefCommandFixture.h"

#include "frame/ParamLoad.h"
#include "platform/FrameServices.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"

#include <string>

namespace vumo::test {

class PointImportSession : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        LoadParamFile();
        saved_ = FrameServices.ChooseFile;
        WriteFile(kWorkReliefBackupFile, "older backup");
    }
    void TearDown() override {
        FrameServices.ChooseFile = saved_;
        ReliefCommandSession::TearDown();
    }
    std::string Path(const std::string& name) const {
        return std::string(Program.WorkFolder.view()) + name;
    }
    // The next file dialog chooses this file of the work folder.
    void Answer(const std::string& name) {
        answer_ = Path(name);
        FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t, Str255& out) {
            out = Str255(answer_);
        };
    }
    static inline std::string answer_;

  private:
    decltype(FrameServices.ChooseFile) saved_{};
};

} // namespace vumo::test
