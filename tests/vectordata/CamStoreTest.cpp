// The CAM operation store: entries written and read back with their queue files, links in tool
// blocks, damaged lengths and missing queue files read as no entry, a full queue refused with an
// error, and the settings readout of the two kinds that have one.
#include "vectordata/CAMeditDB.h"

#include "state/WorkFiles.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/LayerWork.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Stores CAM operations and finds them again through the link kept in a tool block.
// StoreCamOperation copies the contours to a free queue file, adds an entry of head and data to
// the store and notes the entry's position in the block; GetCamOperationLink and
// ReadCamOperationRecord lead back from the block to the data. An entry counts only together with
// its queue file, so the tests damage one or the other and expect no entry. The fixture's tests
// start from an empty store, while the readout text is checked from memory alone.
class CamStore : public VecTest {
  protected:
    void SetUp() override {
        VecTest::SetUp();
        // With an empty store the first entry lands at position 0, which the tests count on.
        WriteFile(kCamOperationStoreFile, "");
    }
    // Rising bytes without a repeat at the lengths used here, so data that is shifted or cut short
    // cannot compare equal.
    static std::string Bytes(int n, char first) {
        std::string s(static_cast<size_t>(n), '\0');
        for (int i = 0; i < n; ++i) s[static_cast<size_t>(i)] = static_cast<char>(first + i);
        return s;
    }
};

TEST_F(CamStore, EntriesRoundTripAndLinkFromTheirToolBlocks) {
    // One, two and three digits, so that the names are compared at each width of the number.
    EXPECT_EQ(MakeCamQueueFileName(7).view(), CamQueueFileName(7));
    EXPECT_EQ(MakeCamQueueFileName(42).view(), CamQueueFileName(42));
    EXPECT_EQ(MakeCamQueueFileName(123).view(), CamQueueFileName(123));
    WriteRecords(kVekAR1, std::vector{R(11, 0, 0), R(10, 5, 5)});
    // Two operations on one path file: each block links to its own entry.
    WriteRecords(DrawingLayerFileName(0),
                 std::vector{R(150), R(151), R(11, 1, 1), R(10, 2, 2), R(150), R(151), R(11)});
    const std::string first = Bytes(23, 'a'), second = Bytes(119, 'A');
    // The last argument is the record where the block starts. The link goes into the op-151 record
    // after it: record 1 here, record 5 for the second call.
    ASSERT_TRUE(StoreCamOperation(100, WorkFile(kVekAR1).view(), first.data(), 23,
                                  WorkFile(DrawingLayerFileName(0)).view(), 0));
    ASSERT_TRUE(StoreCamOperation(101, WorkFile(kVekAR1).view(), second.data(), 119,
                                  WorkFile(DrawingLayerFileName(0)).view(), 4));
    // The contours are the same, yet each operation gets a queue file of its own.
    EXPECT_EQ(ReadFile(CamQueueFileName(1)), ReadFile(kVekAR1));
    EXPECT_EQ(ReadFile(CamQueueFileName(2)), ReadFile(kVekAR1));
    // The offset keeps position 0 apart from a block without a link, whose Y is 0.
    EXPECT_EQ(+ReadRecords(DrawingLayerFileName(0))[1].Y, 100.0f) << "position 0 is stored as 100";
    const int32_t second_at = GetCamOperationLink(WorkFile(DrawingLayerFileName(0)).view(), 4);
    // The second entry follows the first directly: a head of 49 bytes and 23 bytes of data put it
    // at 72.
    EXPECT_EQ(second_at, 49 + 23);
    struct TWant {
        int32_t position, kind;
        std::string queue;
        std::string data;
    };
    for (const TWant& w : {TWant{0, 100, CamQueueFileName(1), first},
                           TWant{second_at, 101, CamQueueFileName(2), second}}) {
        int32_t kind = -1, length = -1;
        Str255 queue;
        char data[200] = {};
        EXPECT_TRUE(ReadCamOperationRecord(w.position, kind, queue, length, data, 200));
        EXPECT_EQ(kind, w.kind);
        EXPECT_EQ(queue.view(), w.queue);
        EXPECT_EQ(std::string(data, static_cast<size_t>(length)), w.data);
    }
    // A block without a link reads as none; so does a block behind the last link record.
    WriteRecords(DrawingLayerFileName(1), std::vector{R(150), R(151, 0, 0), R(11)});
    EXPECT_EQ(GetCamOperationLink(WorkFile(DrawingLayerFileName(1)).view(), 0), -1);
    EXPECT_EQ(GetCamOperationLink(WorkFile(DrawingLayerFileName(0)).view(), 6), -1);
}

TEST_F(CamStore, DamagedOrOrphanedEntriesReadAsNone) {
    WriteRecords(kVekAR1, std::vector{R(11), R(10, 1, 1)});
    const std::string data = Bytes(40, 'a');
    int32_t at = 0;
    // Written without StoreCamOperation, so the queue file the entry names has to be made by hand
    // in the next step.
    ASSERT_TRUE(WriteCamOperationRecord(at, 101, CamQueueFileName(1), true, 40, data.data()));
    WriteFile(CamQueueFileName(1), ReadFile(kVekAR1));
    const auto read = [](int32_t position, int32_t capacity) {
        int32_t kind = -1, length = -1;
        Str255 queue;
        // At least one byte, so that buffer[0] can be looked at; the filler x differs from the a
        // that the data starts with.
        std::vector<char> buffer(static_cast<size_t>(std::max(capacity, 1)), 'x');
        const bool ok =
            ReadCamOperationRecord(position, kind, queue, length, buffer.data(), capacity);
        // The kind starts at -1, so a refusal that left it untouched would fail here: no entry has
        // to be reported as kind 0.
        EXPECT_EQ(ok, kind != 0);
        if (!ok) {
            EXPECT_EQ(length, 0);
            EXPECT_EQ(queue.len, 0);
            EXPECT_EQ(buffer[0], 'x') << "nothing copied";
        }
        return kind;
    };
    // An exact fit is read, while a buffer one byte smaller gets nothing rather than a cut copy.
    EXPECT_EQ(read(0, 40), 101);
    EXPECT_EQ(read(0, 39), 0) << "data longer than the caller's buffer";
    // -1 is what GetCamOperationLink gives for a block without a link, so its result can be passed
    // straight on.
    EXPECT_EQ(read(-1, 40), 0);
    EXPECT_EQ(read(10, 40), 0) << "a head cut short by the end of the store";
    // A length that runs past the end of the store, and a negative one.
    std::string store = ReadFile(kCamOperationStoreFile);
    // The length is the first field of the entry. The store holds 49 + 40 = 89 bytes, so 41 runs
    // one byte past its end, and the large buffer leaves that as the reason to refuse it. Adding
    // the head to 0x7FFFFFFF would overflow 32 bits.
    for (int32_t bad : {41, -5, 0x7FFFFFFF}) {
        std::memcpy(store.data(), &bad, 4);
        WriteFile(kCamOperationStoreFile, store);
        EXPECT_EQ(read(0, 1 << 20), 0) << bad;
    }
    // The queue file deleted or emptied: no entry, and the readout says so.
    int32_t length = 40;
    std::memcpy(store.data(), &length, 4);
    WriteFile(kCamOperationStoreFile, store);
    WriteFile(CamQueueFileName(1), "");
    EXPECT_EQ(read(0, 40), 0);
    AnswerBoxes(1);
    ShowCamOperationInfo(0);
    EXPECT_NE(TakeBox().find("Keine Daten!"), std::string::npos);
}

TEST_F(CamStore, AFullQueueIsAnErrorNotAStaleName) {
    // Queue numbers run from 1 to 999; with a file under each of them the search finds nothing
    // free.
    for (int n = 1; n <= 999; ++n) WriteFile(MakeCamQueueFileName(n).str(), "x");
    Str255 name("unchanged");
    EXPECT_FALSE(FindFreeCamQueueFileName(name));
    EXPECT_EQ(name.view(), "unchanged");
    WriteRecords(kVekAR1, std::vector{R(11), R(10, 1, 1)});
    WriteRecords(DrawingLayerFileName(0), std::vector{R(150), R(151), R(11)});
    const std::string data = Bytes(8, 'a');
    AnswerBoxes(1);
    EXPECT_FALSE(StoreCamOperation(101, WorkFile(kVekAR1).view(), data.data(), 8,
                                   WorkFile(DrawingLayerFileName(0)).view(), 0));
    EXPECT_NE(TakeBox().find(GetText(4791, -40).str()), std::string::npos);
    // The queue name has to be found before the store or the block is written; otherwise an entry
    // or a link would stay behind with no contours to go with it.
    EXPECT_EQ(ReadFile(kCamOperationStoreFile), "") << "no entry without its contours";
    EXPECT_EQ(GetCamOperationLink(WorkFile(DrawingLayerFileName(0)).view(), 0), -1);
    // One freed name is taken again.
    std::filesystem::remove(Path(CamQueueFileName(500)));
    EXPECT_TRUE(FindFreeCamQueueFileName(name));
    EXPECT_EQ(name.view(), CamQueueFileName(500));
}

TEST(CamStoreText, TheReadoutShowsEachKindsSettings) {
    // The fields fill the 23 bytes without gaps: mirror at 0, depth per layer at 4, split at 8,
    // angle at 10, a letter at 14, depth at 15, layers at 19. Several lie unaligned, hence memcpy.
    std::string layered(23, '\0');
    const float depth = 4.5f, perLayer = 1.5f, angle = 30, mirror = 0.25f;
    const int32_t layers = 3;
    const int16_t split = 2;
    std::memcpy(layered.data() + 15, &depth, 4);
    std::memcpy(layered.data() + 4, &perLayer, 4);
    std::memcpy(layered.data() + 19, &layers, 4);
    std::memcpy(layered.data() + 10, &angle, 4);
    std::memcpy(layered.data() + 8, &split, 2);
    layered[14] = 'N';
    std::memcpy(layered.data(), &mirror, 4);
    // Split 2 reads as "Rest" and the letter N as "Layer"; the umlaut is the single byte E4.
    EXPECT_EQ(CamOperationInfoText(100, layered.data(), 23),
              "*** Spantiefen ***\r\nFr\xE4stiefe   \t= 4.500\r\nSchichttiefe\t= 1.500\r\n"
              "Schichtzahl\t= 3\r\nEintauchwink\t= 30.000\r\nAufteilung\t= Rest\r\n"
              "Orientierung\t= Layer\r\nSpiegeltiefe\t= 0.250");
    std::string radius(119, '\0');
    // values[k] belongs at byte 2k. Entries 1 and 2 are zero like the buffer and are not copied.
    const int16_t values[] = {12, 0, 0, 3, 1, 7}; // tool, -, -, method, side, direction 7
    std::memcpy(radius.data(), &values[0], 2);
    std::memcpy(radius.data() + 6, &values[3], 2);
    std::memcpy(radius.data() + 8, &values[4], 2);
    std::memcpy(radius.data() + 10, &values[5], 2);
    // Side 1 gives "erhaben" and method 3 gives "3D"; direction 7 has no text, so nothing follows
    // its label.
    EXPECT_EQ(CamOperationInfoText(101, radius.data(), 119),
              "*** FrKorr 2D/3D ***\r\nWerkzeug #\t= 12\r\nKorr-Richtung\t= erhaben\r\n"
              "Verfahren\t= 3D\r\nFr\xE4srichtung\t= ");
    // A kind without a readout gives an empty text even when data is there.
    EXPECT_EQ(CamOperationInfoText(102, radius.data(), 119), "");
    // Data too short for a field leaves its value empty rather than reading past them.
    EXPECT_EQ(CamOperationInfoText(101, radius.data(), 2),
              "*** FrKorr 2D/3D ***\r\nWerkzeug #\t= 12\r\nKorr-Richtung\t= \r\nVerfahren\t= "
              "\r\nFr\xE4srichtung\t= ");
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
