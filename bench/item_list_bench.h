#pragma once

// The child-process argument that runs the item list measurement itself.
inline constexpr const char* itemListChildArgument = "--item-list-child";

// The item list over 10,000 firearms in the encrypted database, with trusts and a cover photo on
// one row in ten: the first paint (with the moment the whole records are in and the search works),
// one search keystroke and one scroll from top to bottom (with the row widgets it made), each
// beside the bare watchAll delivery of the same rows.
void itemListBench(const char* program);
// The child's part: needs a widget application.
int itemListChild(int argc, char** argv);
