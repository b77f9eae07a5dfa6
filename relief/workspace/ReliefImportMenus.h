// The relief workspace's two import menus: every way to bring a relief in, and the mesh imports
// alone.
#pragma once

namespace vumo {

void ShowReliefImportMenu();
void ShowReliefMeshImportMenu();

} // namespace vumo
