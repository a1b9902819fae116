#pragma once

// Times a backup write and an opening of files of 10 MB against a raw copy and a bare library write.
void backupThroughput(int fileCount);
// Times the opening of a backup of many files of 1 byte, and the install of those files, beside
// plain writes of as many files flushed once.
void smallFilesOpening(int fileCount);
