// Whole jobs through the transfer loop into the drivers that write their stream to a file when
// no port is set (vhf, Roland 3D, Gravograph): the engraver's rectangle and triangle and the
// ball's path are cut where the job has them, as the machine would follow the words.
#include "machine/EngraverDrivers.h"
#include "machine/Maschvhf.h"
#include "state/GeneralSettings.h"
#include "state/VumoPar.h"
#include "tests/machine/IsoJobFixture.h"

#include <cstdio>
#include <regex>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

struct TCut {
    double x0, y0, x1, y1; // mm
};

// The cuts (moves below the top) that a machine following the words makes.
std::vector<TCut> FollowVhf(const std::string& out, double step) {
    long x = 0, y = 0, z = 0;
    std::vector<TCut> cuts;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const long px = x, py = y;
        if (std::sscanf(line.c_str(), "A3%ld,%ld,%ld;", &x, &y, &z) == 3 ||
            std::sscanf(line.c_str(), "PA%ld,%ld;", &x, &y) == 2 ||
            std::sscanf(line.c_str(), "XA%ld;", &x) == 1 ||
            std::sscanf(line.c_str(), "YA%ld;", &y) == 1 ||
            std::sscanf(line.c_str(), "ZA%ld;", &z) == 1) {
            // The machine's Z grows into the work: a cut lies below 0.
            if (z > 0 && (x != px || y != py))
                cuts.push_back({px * step, py * step, x * step, y * step});
        }
    }
    return cuts;
}

// The engravers' stream on the port runs its commands together: "V 20F 20Z 100 200 -50Z ...".
std::vector<TCut> FollowRoland(const std::string& out, double step) {
    long x = 0, y = 0;
    std::vector<TCut> cuts;
    static const std::regex move(R"(Z (-?\d+) (-?\d+) (-?\d+))");
    for (std::sregex_iterator it(out.begin(), out.end(), move), e; it != e; ++it) {
        const long px = x, py = y;
        x = std::stol((*it)[1]), y = std::stol((*it)[2]);
        // Z is sent negated: the text of a cut is negative.
        if (std::stol((*it)[3]) < 0 && (x != px || y != py))
            cuts.push_back({px * step, py * step, x * step, y * step});
    }
    return cuts;
}

// The job's engraver cuts: the rectangle's sides and the triangle's, as lengths.
void ExpectEngraverCuts(const std::vector<TCut>& cuts, const std::string& what) {
    std::vector<double> lengths;
    for (const TCut& c : cuts) lengths.push_back(std::hypot(c.x1 - c.x0, c.y1 - c.y0));
    const auto count = [&](double l) {
        return std::count_if(lengths.begin(), lengths.end(),
                             [&](double v) { return std::fabs(v - l) < 0.011; });
    };
    EXPECT_GE(count(30), 2) << what;
    EXPECT_GE(count(20), 2) << what;
    EXPECT_GE(count(std::hypot(5.0, 10.0)), 2) << what << ": the triangle's slopes";
    // The rectangle's corners are 30 x 20 apart wherever the job was placed.
    bool found = false;
    for (const TCut& a : cuts)
        for (const TCut& b : cuts)
            if (std::fabs(std::fabs(b.x1 - a.x0) - 30) < 0.011 &&
                std::fabs(std::fabs(b.y1 - a.y0) - 20) < 0.011)
                found = true;
    EXPECT_TRUE(found) << what;
}

class DriverJobTest : public IsoJobTest {
  protected:
    TMachineSettings Settings(uint8_t type) {
        TMachineSettings s = IsoSettings(0);
        ApplyMachineTypeDefaults(s, type);
        s.MachineType = type;
        s.Serial.Port = 0;
        s.ToolChanger = 'N';
        s.ToolLengthMethod = 3;
        s.ToolLengthCheck = 0;
        s.ParkAtEnd = 'N';
        for (TMachineToolEntry& t : s.Tools) t.Length = 0;
        s.LengthReference = 0;
        s.Devices[0].Z = 0;
        TGeneralSettings g = ReadGroup<TGeneralSettings>();
        g.ArcTolerance = 0;
        WriteGroup(g);
        return s;
    }
};

TEST_F(DriverJobTest, AVhfJobCutsTheJobsShapes) {
    TMachineSettings s = Settings(MachineVhf);
    TMachineJob job = Job(s);
    for (int i = 0; i < 4; ++i) Host().ScriptKey(Key(host::VkReturn, 28));
    TransferMachineJob(job, true, s);
    Host().ClearScript();
    const std::string out = ReadFile(kVhfOutputFile);
    ExpectEngraverCuts(FollowVhf(out, 0.001), "vhf");
    EXPECT_NE(out.find("RV12000;"), std::string::npos) << "the engraver's speed";
}

TEST_F(DriverJobTest, RolandAndGravographJobsCutTheJobsShapes) {
    for (const uint8_t type : {MachineRoland3D, MachineGravograph}) {
        ConnectPeer();
        TMachineSettings s = Settings(type);
        s.Serial.Port = 2;
        TMachineJob job = Job(s);
        TransferMachineJob(job, true, s);
        EXPECT_EQ(MachineError, 0);
        ExpectEngraverCuts(FollowRoland(Peer().ReadAvailable(), 0.01), MachineTypeName(type));
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
