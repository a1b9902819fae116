#pragma once

// The child-process argument that imports one CSV file itself.
inline constexpr const char* csvImportChildArgument = "--csv-import-child";

// The whole import of a spreadsheet's ammunition file (byte-order mark, CR LF, most cells blank,
// notes with quotes and commas) of 1,000 and 10,000 rows, each as a process that reads, plans and
// writes it into a fresh encrypted collection, against the sqlite3 shell's .import of the same
// file into a fresh file, in alternating runs; how the import grows from 1,000 to 10,000 rows;
// and the peak memory of importing a 5 MiB file and of reading and planning 5 MiB files of
// blank lines, one huge cell and many tiny cells; and the UI thread's longest wait while a 5 MiB
// file is read.
void csvImportBench(const char* program);
// The child's part: the file, then "import" (read, plan, write) or "plan" (read and plan only).
// Prints the rows written, the milliseconds of opening the new collection, reading, planning and
// writing, and its peak memory in kilobytes.
int csvImportChild(int argc, char** argv);
