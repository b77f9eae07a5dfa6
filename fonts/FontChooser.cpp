#include "fonts/FontChooser.h"

#include "frame/FileDlg.h"
#include "frame/pVumo.h"

namespace vumo {

void FontChooser(ShortString<12>& name) {
    Str255 path;
    // The fonts lie in the program folder; the missing name is not proposed again.
    ChooseFile(Program.ProgramFolder, ".HZE", 10, 0, path);
    const size_t sep = path.view().find_last_of("\\/");
    const std::string_view file =
        sep == std::string_view::npos ? path.view() : path.view().substr(sep + 1);
    // A font file name longer than the line's field cannot be stored in it.
    name = file.size() <= 12 ? ShortString<12>(file) : ShortString<12>();
}

} // namespace vumo
