// A tool length measured over the serial port: the driver's answer while the machine is there,
// and a failure, never a length of 0, when the port breaks off during the measurement.
#include "machine/SerCom.h"
#include "tests/machine/MachineFixture.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// A machine that measures on request: "M" out, the measured Z back as text up to a CR. When the
// port fails the driver notes it, as the drivers do, and gives what it has: 0.
float MeasureOverThePort(TMachineSettings&) {
    SendComByteChecked('M');
    std::string answer;
    for (char c = ReadComByteTimeout(2000); SerCom.ComStatus == ComOk && c != '\r';
         c = ReadComByteTimeout(2000))
        answer += c;
    if (SerCom.ComStatus != ComOk) {
        MachineError = PortErrorWord(SerCom.ComStatus);
        return 0.0f;
    }
    return std::stof(answer);
}

bool MeasuresTools(TMachineSettings&, int16_t feature) {
    return feature == MachineMeasuresTools;
}

class ToolMeasure : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        driver_.MeasureToolLength = MeasureOverThePort;
        driver_.Supports = MeasuresTools;
        MachineControl.Drivers[MachineMimaki] = &driver_;
        s_ = Settings();
        s_.MachineType = MachineMimaki;
        ConnectPeer();
        OpenComPort(2, 9600, 'N', 1, 8, 0, 0);
        ASSERT_EQ(SerCom.ComStatus, ComOk);
    }
    TMachineDriver driver_;
    TMachineSettings s_{};
};

TEST_F(ToolMeasure, TheMachinesAnswerIsTheMeasuredZ) {
    ASSERT_TRUE(Peer().Write("42.5\r"));
    EXPECT_EQ(MeasureToolLength(s_), 42.5f);
    EXPECT_EQ(Peer().ReadAvailable(), "M");
    EXPECT_EQ(MachineError, 0);
}

TEST_F(ToolMeasure, APortThatFailsDuringTheMeasurementMeasuresNothing) {
    Peer().Close();
    EXPECT_LT(MeasureToolLength(s_), 0.0f) << "a failure, not the driver's 0";
    EXPECT_EQ(MachineError & 0xFF, MachineErrorPort);
    // The next operations do nothing until the next job starts.
    EXPECT_TRUE(MachineDriverFailed());
}

TEST_F(ToolMeasure, AMachineThatNeverAnswersMeasuresNothing) {
    const float z = MeasureToolLength(s_);
    EXPECT_LT(z, 0.0f);
    EXPECT_EQ(MachineError & 0xFF, MachineErrorPort);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
