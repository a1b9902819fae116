#pragma once

#include <vector>

// Times a backup write and an opening of files of 10 MB against a raw copy and a bare library write.
void backupThroughput(int fileCount);
// How soon Cancel ends the opening of a backup of that many files of 2 KB, pressed while its
// tables are read, halfway through its files and once every file is written.
void openingCancel(const std::vector<int>& fileCounts);
// Times the opening of a backup of many files of 1 byte, and the install of those files, beside
// plain writes of as many files flushed once.
void smallFilesOpening(int fileCount);
