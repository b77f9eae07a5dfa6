// The folder of the user's own files: where a file dialog opens that was given no folder of its
// own, rather than among the program's files in its work folder.
#pragma once

#include <string>

namespace vumo::host {

// The user's documents folder ("Documents" of the home folder, else the home folder itself);
// empty when the home folder is unknown.
std::string DocumentsFolder();
// The real path of the user's folder for the back end in use: the documents folder under a real
// window; none in a headless session unless it names one. Empty: none.
std::string UserFilesFolder();
// Names the folder for the back end in use; a newly installed back end starts without a name.
void SetUserFilesFolder(const std::string& realPath);

} // namespace vumo::host
