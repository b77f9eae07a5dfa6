// The CAM stores of the drawing: the CAM operation store "CAMEdDB.TMP" (entries read back along
// the store and shown as their readout), the CAM order file "CAMSortDat.RO1" (its items read and
// labelled) and a selection examined for milling features.
#include "fuzz/FuzzTarget.h"
#include "state/WorkFiles.h"
#include "vectordata/CAMeditDB.h"
#include "vectordata/CamSortHelp.h"
#include "vectordata/FeatureExamine.h"
#include "vectordata/LayerWork.h"

#include <cstring>

namespace vumo::fuzz::cam_store {

void RunInput(const uint8_t* data, size_t size) {
    PutFile(kCamOperationStoreFile, data, size);
    PutFile(CamQueueFileName(1), "queue");
    std::vector<uint8_t> buffer(4096);
    // Walk the entries as the data editor does: each head says how far the next one lies.
    for (int32_t position = 0, steps = 0; position >= 0 && steps < 64; ++steps) {
        int32_t kind = 0, length = 0;
        Str255 queue;
        if (!ReadCamOperationRecord(position, kind, queue, length, buffer.data(),
                                    static_cast<int32_t>(buffer.size())))
            break;
        CamOperationInfoText(kind, buffer.data(), length);
        position += 49 + length;
    }
    PutFile(kCamSortFile, data, size);
    for (const TCamOrderItem& item : ReadCamOrderItems(WorkFile(kCamSortFile).view())) {
        float x = 0, y = 0;
        Str255 text;
        CamOrderLabel(item, 0, true, x, y, text);
    }
    PutFile(kVekAR1, data, size);
    int32_t id = 0;
    ScanPathFeatureIds(WorkFile(kVekAR1).view(), 0, id);
    ScanPathFeatureIds(WorkFile(kVekAR1).view(), 1, id);
    IsSinglePathFile(WorkFile(kVekAR1).view());
    FindPointFeatureId(WorkFile(kVekAR1).view(), id);
}

std::vector<TSeed> Seeds() {
    // A store of two entries, made by the store's own writer.
    PutFile(kCamOperationStoreFile, "");
    const std::string layered(23, '\x01'), radius(119, '\x02');
    int32_t at = 0;
    WriteCamOperationRecord(at, 100, CamQueueFileName(1), true, 23, layered.data());
    WriteCamOperationRecord(at, 101, CamQueueFileName(1), true, 119, radius.data());
    // An order item: its head records (a box, a count of 2, a name, a reference point) and two
    // records of its own; and a selection of a closed path and a point with a feature.
    std::vector<TVectorRecord> order(9);
    order[0] = MakeRecord(97, 0, 0, 0);
    order[1] = MakeRecord(0, 10, 5, 0);
    const int32_t count = 2;
    std::memcpy(&order[2].X, &count, 4);
    order[3] = MakeRecord(95, 0, 0, 0);
    std::memcpy(&order[3].X, "Sign", 4);
    order[4] = MakeRecord(94, 0, 0, 0);
    order[5] = MakeRecord(93, 0, 0, 0);
    order[6] = MakeRecord(0, 1, 1, 0);
    order[7] = MakeRecord(11, 0, 0, 0);
    order[8] = MakeRecord(10, 10, 0, 0);
    const std::vector<TVectorRecord> selection = {
        MakeRecord(11, 0, 0, -1007), MakeRecord(10, 10, 0, 0),    MakeRecord(10, 10, 10, 0),
        MakeRecord(10, 0, 0, 0),     MakeRecord(11, 5, 5, -1003), MakeRecord(10, 5, 5, 0)};
    return {{"store.tmp", GetFile(kCamOperationStoreFile)},
            {"order.ro1", RecordBytes(order)},
            {"selection.tmp", RecordBytes(selection)}};
}

VUMO_FUZZ_TARGET(cam_store)

} // namespace vumo::fuzz::cam_store
