// The serial port layer against a machine played by a pseudo-terminal: line settings, the
// handshake of XON/XOFF in both directions, waits that end by their limit, by Esc or because
// the machine went away, and the port map that names the device of each port number.
#include "machine/RunPanels.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "state/ErrorCodes.h"
#include "tests/machine/MachineFixture.h"

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TEST(ComPortMap, NamesTheDeviceOfAPortNumber) {
    const std::string map = "# ports of this computer\r\n"
                            "  com1 =  /dev/ttyUSB0  \r\n"
                            "COM2=/dev/ttyACM0\n"
                            "; COM3=/dev/commented\n"
                            "COM3 /dev/no-equals\n"
                            "COMX=/dev/not-a-number\n"
                            "COM12=/dev/ttyS11\n"
                            "COM2=/dev/serial/by-id/the-later-line\n";
    const struct {
        uint8_t port;
        const char* device;
    } cases[] = {{1, "/dev/ttyUSB0"},
                 {2, "/dev/serial/by-id/the-later-line"},
                 {3, ""},
                 {4, ""},
                 {12, "/dev/ttyS11"},
                 {0, ""}};
    for (const auto& c : cases) EXPECT_EQ(ComPortFromMap(map, c.port), c.device) << int(c.port);
    EXPECT_EQ(ComPortFromMap("", 1), "");
    EXPECT_EQ(ComPortFromMap("COM1=", 1), "");
}

class SerialPort : public MachineTest {
  protected:
    void Open(uint8_t handshake, char parity = 'E', uint8_t stopBits = 1, uint8_t dataBits = 7) {
        OpenComPort(2, 9600, parity, stopBits, dataBits, handshake, 0);
    }
    // The virtual time that a call takes.
    template <class F> uint32_t Took(F f) {
        const uint32_t start = GetTicks();
        f();
        return GetTicks() - start;
    }
};

TEST_F(SerialPort, APortNumberWithoutAMapLineIsTheStandardSerialDevice) {
    EXPECT_EQ(ComPortDevice(1), "/dev/ttyS0");
    EXPECT_EQ(ComPortDevice(4), "/dev/ttyS3");
    EXPECT_EQ(ComPortDevice(0), "");
    WriteFile(kComPortMapFile, "COM4=/dev/ttyUSB1\n");
    EXPECT_EQ(ComPortDevice(4), "/dev/ttyUSB1");
    EXPECT_EQ(ComPortDevice(1), "/dev/ttyS0");
}

TEST_F(SerialPort, OpensTheMappedDeviceAndCarriesBytesBothWays) {
    ConnectPeer();
    Open(1);
    ASSERT_EQ(SerCom.ComStatus, ComOk);
    EXPECT_EQ(SerCom.DevicePath, Peer().DevicePath());
    SendComText("IN;PA10,20", ';');
    SendComByteChecked('X');
    SendComByteAlways('Y');
    PutComByte('Z');
    EXPECT_EQ(Peer().ReadAvailable(), "IN;PA10,20;XYZ");

    ASSERT_TRUE(Peer().Write("OK\r"));
    EXPECT_EQ(ReadComByte(), 'O');
    EXPECT_EQ(ComInputCount(), 2);
    EXPECT_EQ(ReadComByteQuick(), 'K');
    EXPECT_EQ(ReadComByteTimeout(100), '\r');
    EXPECT_EQ(SerCom.ComStatus, ComOk);
    // Without modem lines (a pseudo-terminal has none) the machine counts as ready.
    EXPECT_FALSE(ComBusy());
    EXPECT_TRUE(ComReady());

    // The device is this program's alone while it is open.
    host::SerialDevice second;
    EXPECT_FALSE(second.Open(Peer().DevicePath()));
    CloseComPort();
    EXPECT_EQ(SerCom.Open, 0);
    EXPECT_TRUE(second.Open(Peer().DevicePath()));
}

TEST_F(SerialPort, LineSettingsItCannotApplyLeaveTheStatusThatSaysSo) {
    ConnectPeer();
    struct Case {
        char parity;
        uint8_t stopBits, dataBits;
        int32_t baud;
        int16_t status;
        uint8_t open;
    } cases[] = {
        {'e', 1, 7, 9600, ComNotConfigured, 1}, // lower case is no parity it knows
        {'E', 0, 7, 9600, ComNotConfigured, 1}, // nor are 0 or 3 stop bits
        {'E', 3, 7, 9600, ComNotConfigured, 1},
        {'E', 1, 9, 9600, ComNotConfigured, 0},  // the device refuses: closed again
        {'N', 1, 8, 12345, ComNotConfigured, 0}, // a baud rate the system has no setting for
        {' ', 2, 8, 19200, ComOk, 1},            // space parity and two stop bits
        {'O', 1, 8, 57600, ComOk, 1},
    };
    for (const Case& c : cases) {
        OpenComPort(2, c.baud, c.parity, c.stopBits, c.dataBits, 3, 0);
        EXPECT_EQ(SerCom.ComStatus, c.status) << c.parity << int(c.stopBits) << int(c.dataBits);
        EXPECT_EQ(SerCom.Open, c.open) << c.parity << int(c.stopBits) << int(c.dataBits);
    }
    // A device that does not exist leaves no port open.
    WriteFile(kComPortMapFile, "COM2=/dev/no-such-serial-device\n");
    OpenComPort(2, 9600, 'E', 1, 7, 3, 0);
    EXPECT_EQ(SerCom.ComStatus, ComNotOpen);
    EXPECT_EQ(SerCom.Open, 0);
    // A closed port writes nothing and says nothing; its reads say that no port is open.
    PutComByte('A');
    EXPECT_EQ(SerCom.ComStatus, ComNotOpen);
    SerCom.ComStatus = 0;
    EXPECT_EQ(ReadComByte(), ' ');
    EXPECT_EQ(SerCom.ComStatus, ComNotOpen);
    SerCom.ComStatus = 0;
    EXPECT_EQ(ReadComByteQuick(), 0);
    EXPECT_EQ(SerCom.ComStatus, ComNotOpen);
    EXPECT_EQ(ComInputCount(), 0);
    EXPECT_FALSE(ComBusy());
}

TEST_F(SerialPort, XoffHoldsTheStreamUntilXonAndTheHandshakeCharactersAreNoData) {
    ConnectPeer();
    Open(3);
    ASSERT_EQ(SerCom.ComStatus, ComOk);
    ASSERT_TRUE(Peer().Write(std::string("A") + char(kXoff) + "B"));
    EXPECT_EQ(ReadComByte(), 'A');
    EXPECT_EQ(ReadComByte(), 'B');
    EXPECT_TRUE(ComBusy()) << "the machine asked us to wait";

    // The machine releases the line about a second after the waiting message shows (at two
    // seconds, when the wait starts to look at the keyboard); until then nothing reaches it.
    std::string whileHeld = "(not looked at)";
    Host().ScriptWait(1000);
    Host().ScriptCall([&] { whileHeld = Peer().ReadAvailable(); });
    Host().ScriptWait(100);
    Host().ScriptCall([&] { ASSERT_TRUE(Peer().Write(std::string(1, char(kXon)))); });
    const uint32_t took = Took([] { SendComText("PD;", '\r'); });
    EXPECT_EQ(whileHeld, "");
    EXPECT_GE(took, 3000u);
    EXPECT_LT(took, 3500u);
    EXPECT_EQ(SerCom.ComStatus, ComOk);
    EXPECT_FALSE(ComBusy());
    EXPECT_EQ(Peer().ReadAvailable(), "PD;\r");
    // The waiting message was up: the wait asks PendingErrorCode to stay quiet for the loop.
    EXPECT_EQ(PendingErrorCode, -1);
    PendingErrorCode = Code(ErrorCode::None);
    EXPECT_EQ(ComInputCount(), 0) << "XON is no data either";
}

TEST_F(SerialPort, AFullInputQueueAsksTheMachineToWaitAndAnEmptyingOneLetsItGoOn) {
    ConnectPeer();
    Open(3);
    ASSERT_TRUE(Peer().Write(std::string(800, 'd')));
    EXPECT_EQ(ComInputCount(), 800);
    EXPECT_EQ(Peer().ReadAvailable(), std::string(1, char(kXoff)));
    for (int i = 0; i < 287; ++i) ReadComByte();
    EXPECT_EQ(Peer().ReadAvailable(), "") << "513 bytes still wait";
    ReadComByte();
    EXPECT_EQ(Peer().ReadAvailable(), std::string(1, char(kXon)));
}

TEST_F(SerialPort, AMachineThatHoldsTheLineForTenMinutesIsAskedAbout) {
    ConnectPeer();
    Open(3);
    ASSERT_TRUE(Peer().Write(std::string(1, char(kXoff))));
    // The first question after ten minutes is answered No: ten minutes more, then Yes.
    Host().SetExhaustionLimits(4'000'000, 1'500'000);
    Host().ScriptWait(600'100);
    Host().ScriptText("N");
    Host().ScriptWait(600'100);
    Host().ScriptText("J");
    const uint32_t took = Took([] { SendComByteChecked('A'); });
    EXPECT_EQ(SerCom.ComStatus, ComNotReady);
    EXPECT_GE(took, 1'200'000u);
    EXPECT_EQ(Peer().ReadAvailable(), "") << "the byte was not sent";
}

TEST_F(SerialPort, EscEndsTheHoldOfAByteThatIsSentAnyway) {
    ConnectPeer();
    Open(3);
    ASSERT_TRUE(Peer().Write(std::string(1, char(kXoff))));
    Host().ScriptWait(3000);
    Host().ScriptKey(Key(host::VkEscape, 1));
    Host().ScriptText("J"); // yes, cancel
    SendComByteAlways('Q');
    EXPECT_EQ(SerCom.ComStatus, ComCancelled);
    EXPECT_EQ(Peer().ReadAvailable(), "Q");
    EXPECT_EQ(PortErrorWord(SerCom.ComStatus), 26627);
}

TEST_F(SerialPort, AMachineThatStopsReadingEndsTheWriteAfterItsLimitInsteadOfHanging) {
    ConnectPeer();
    Open(255, 'N', 1, 8);
    int sent = 0;
    uint32_t took = 0;
    // The pseudo-terminal holds some kilobytes; then the port takes nothing more.
    for (; sent < 1'000'000 && SerCom.ComStatus == ComOk; ++sent)
        took = Took([] { PutComByte('x'); });
    EXPECT_EQ(SerCom.ComStatus, ComWriteTimeout);
    EXPECT_LT(sent, 1'000'000);
    EXPECT_GE(took, static_cast<uint32_t>(kComWriteLimitMs));
    EXPECT_LT(took, static_cast<uint32_t>(kComWriteLimitMs) + 1000);
    EXPECT_EQ(Peer().ReadAvailable().size(), static_cast<size_t>(sent - 1));
    // What the user is told after the job.
    bool info = false;
    const std::string text = MachineErrorText(PortErrorWord(SerCom.ComStatus), info);
    EXPECT_EQ(text.rfind(GetText(835, -39).str() + " 4", 0), 0u) << text;
    EXPECT_NE(text.find(GetText(4761, -39).str()), std::string::npos) << text;
}

TEST_F(SerialPort, AMachineThatGoesAwayFailsTheNextWriteAndClosesThePort) {
    ConnectPeer();
    Open(1);
    SendComText("AB", ';');
    EXPECT_EQ(Peer().ReadAvailable(), "AB;");
    Peer().Close();
    const uint32_t took = Took([] { SendComByteAlways('C'); });
    EXPECT_EQ(SerCom.ComStatus, ComDeviceFailed);
    EXPECT_EQ(SerCom.Open, 0);
    EXPECT_LT(took, 100u) << "no wait for a machine that is gone";
    // Nothing more is tried; reads end at once.
    EXPECT_EQ(ReadComByteUntilCancel(), ' ');
    EXPECT_EQ(ReadComByteTimeout(60000), ' ');
    EXPECT_EQ(SerCom.ComStatus, ComDeviceFailed);
    bool info = false;
    EXPECT_NE(MachineErrorText(PortErrorWord(ComDeviceFailed), info).find(GetText(4760, -39).str()),
              std::string::npos);
}

TEST_F(SerialPort, ReadsEndByTheirLimitOrByEsc) {
    ConnectPeer();
    Open(2);
    uint32_t took = Took([] { EXPECT_EQ(ReadComByteQuick(), 0); });
    EXPECT_EQ(SerCom.ComStatus, ComTimeout);
    EXPECT_GE(took, 500u);
    EXPECT_LT(took, 520u);

    SerCom.ComStatus = 0;
    took = Took([] { EXPECT_EQ(ReadComByteTimeout(250), ' '); });
    EXPECT_EQ(SerCom.ComStatus, ComNoByte);
    EXPECT_GE(took, 250u);

    SerCom.ComStatus = 0;
    took = Took([] { EXPECT_EQ(ReadComByte(), ' '); });
    EXPECT_EQ(SerCom.ComStatus, ComTimeout);
    EXPECT_GE(took, static_cast<uint32_t>(kComInputLimitMs));

    // A status left from a failure makes ReadComByte answer a blank, even with a byte waiting.
    ASSERT_TRUE(Peer().Write("z"));
    EXPECT_EQ(ReadComByte(), ' ');
    SerCom.ComStatus = 0;
    EXPECT_EQ(ReadComByte(), 'z');

    // Esc ends the wait that has no limit, after the question.
    Host().ScriptWait(500);
    Host().ScriptKey(Key(host::VkEscape, 1));
    Host().ScriptText("J");
    EXPECT_EQ(ReadComByteUntilCancel(), ' ');
    EXPECT_EQ(SerCom.ComStatus, ComNoByte);

    // Without Esc, a machine that stays silent ends that wait too, after the input limit.
    SerCom.ComStatus = 0;
    took = Took([] { EXPECT_EQ(ReadComByteUntilCancel(), ' '); });
    EXPECT_EQ(SerCom.ComStatus, ComTimeout);
    EXPECT_GE(took, static_cast<uint32_t>(kComInputLimitMs));
    EXPECT_LT(took, static_cast<uint32_t>(kComInputLimitMs) + 100);

    // A shorter limit set in the port state holds for both kinds of read.
    SerCom.InputLimitMs = 40;
    for (const auto& read : {+[] { ReadComByte(); }, +[] { ReadComByteUntilCancel(); }}) {
        SerCom.ComStatus = 0;
        took = Took(read);
        EXPECT_EQ(SerCom.ComStatus, ComTimeout);
        EXPECT_GE(took, 40u);
        EXPECT_LT(took, 140u);
    }
    SerCom.InputLimitMs = kComInputLimitMs;

    // Esc after the waiting message ends WaitComInput as a cancel.
    SerCom.ComStatus = 0;
    Host().ScriptWait(2500);
    Host().ScriptKey(Key(host::VkEscape, 1));
    Host().ScriptText("J");
    WaitComInput();
    EXPECT_EQ(SerCom.ComStatus, ComCancelled);
}

TEST_F(SerialPort, ATextIsCutTo255CharactersWithItsTerminatorAndTheByteDelayPacesIt) {
    ConnectPeer();
    OpenComPort(2, 9600, 'N', 1, 8, 255, 5);
    const std::string text(260, 't');
    const uint32_t took = Took([&] { SendComText(text, '\r'); });
    EXPECT_EQ(Peer().ReadAvailable(), std::string(255, 't'));
    EXPECT_GE(took, 255u * 5u);
    SendComText("ab", '\r');
    EXPECT_EQ(Peer().ReadAvailable(), "ab\r");
}

TEST_F(SerialPort, OpeningAgainClosesTheOpenPortFirstAndClosingTwiceDoesNothing) {
    ConnectPeer();
    Open(1);
    ASSERT_EQ(SerCom.Open, 1);
    ASSERT_TRUE(Peer().Write("old"));
    Open(1);
    EXPECT_EQ(SerCom.ComStatus, ComOk);
    EXPECT_EQ(ComInputCount(), 0) << "the queues start empty";
    CloseComPort();
    CloseComPort();
    EXPECT_EQ(SerCom.Open, 0);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
