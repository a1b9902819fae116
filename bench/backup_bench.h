#pragma once

// Times a backup write and an opening of files of 10 MB against a raw copy and a bare library write.
void backupThroughput(int fileCount);
