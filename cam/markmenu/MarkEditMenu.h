// The mark and edit context menu (command 45) and the marking commands that the dispatcher also
// runs on their own: 410 unmark all, 412 mark in any layer, 413 path information.
#pragma once

#include <cstdint>
#include <string_view>

namespace vumo {

// True only when "mark at a position" was chosen (the dispatcher then offers the text object
// under the mouse for editing).
bool ShowMarkEditMenu();
void UnmarkAll();
void MarkInAnyLayer();
void ShowMarkedPathInfo();
// 2 when the file holds no records, 1 when it holds a join mark (an op-10 record with Z at or
// below -10000), else 0.
int SelectionHasJoinMarks(std::string_view file);

} // namespace vumo
