// The help file "H4HELP.TXT" (topics looked up and shown) and the text-line store "HS01.TMP" (its
// header and lines read, checked, counted, compacted, drawn and rendered into the layers).
#include "fuzz/DrawingSeeds.h"
#include "state/WorkFiles.h"
#include "text/TextLineRender.h"
#include "text/TextServices.h"
#include "vectordata/TextLineStore.h"

namespace vumo::fuzz::texts {

void RunInput(const uint8_t* data, size_t size) {
    PutFile("H4HELP.TXT", data, size);
    std::string title;
    std::vector<std::string> lines;
    for (int16_t topic : {1, 2, 1300, 9999}) {
        ReadHelpTopic("H4HELP.TXT", topic, title, lines);
        ExpandHelpIncludes(lines);
        LayoutHelpPopup(title, lines);
    }
    GetHelpTopicText(1);
    ShowHelpTopic(1);

    PutFile(kTextLinesFile, data, size);
    LoadTextHeader();
    int32_t count = 0;
    CountTextLines(-1);
    TLayerTextStats stats[51];
    CountLayerTextStats(stats);
    TTextLine line;
    LoadTextLineParams(1, line);
    LoadTextLineParams(2, line);
    DrawTextLines();
    CheckTextLineStore(count);
    CompactTextLines();
    RenderTextLinesToLayers(true);
}

std::vector<TSeed> Seeds() {
    PutDrawingInWork(true);
    return {{"help.txt", "#0001 Start\r\nThe first topic.\r\n!marked line\r\n#0002 Next\r\n"
                         "$include\r\n%fixed\r\n|\r\n#1300 Files\r\nOpen a drawing.\r\n"},
            {"installed_help.txt", GetFile("H4HELP.TXT").substr(0, 4000)},
            {"store.tmp", GetFile(kTextLinesFile)}};
}

VUMO_FUZZ_TARGET(texts)

} // namespace vumo::fuzz::texts
