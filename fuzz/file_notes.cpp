// File notes: the four lines that drawings, tool libraries and correction sets carry, read for
// the file dialog and the note editor.
#include "fuzz/DrawingSeeds.h"
#include "platform/FileClasses.h"
#include "platform/FileNote.h"

namespace vumo::fuzz::file_notes {

void RunInput(const uint8_t* data, size_t size) {
    for (const char* name : {"FUZZ.SLD", "FUZZ.WZB", "FUZZ.AKV"}) {
        PutFile(name, data, size);
        TFileNote note;
        if (ReadFileNote(name, note)) {
            // A note read is written back as it is, as the note editor does on OK.
            WriteFileNote(name, note);
            SetFileNoteText(note.Line, FileNoteText(note.Line));
        }
        ReadFileNoteText(name, NameExtension(name));
    }
}

std::vector<TSeed> Seeds() {
    TFileNote note;
    SetFileNoteText(note.Line, "first line\r\nsecond\r\n\r\nlast");
    std::string library(reinterpret_cast<const char*>(&note), sizeof note);
    library += std::string(100, '\0');
    return {{"drawing.sld", SavedDrawing(true)}, {"library.wzb", library}};
}

VUMO_FUZZ_TARGET(file_notes)

} // namespace vumo::fuzz::file_notes
