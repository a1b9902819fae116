#pragma once

// The measuring child's program (bench/csv_import_child.cpp), beside this one.
inline constexpr const char* csvImportChildProgram = "quelbrook_csv_import_child";
// The keyed reference: the shell's import over the collection's SQLite build, keyed as it is.
inline constexpr const char* keyedImportShellProgram = "quelbrook_keyed_import_shell";

// The whole import of a spreadsheet's ammunition file (byte-order mark, CR LF, most cells blank,
// notes with quotes and commas) of 1,000 and 10,000 rows, each as a process that reads, plans and
// writes it into a fresh encrypted collection, against the sqlite3 shell's .import of the same
// file into a fresh file and the same import by the collection's SQLite build keyed as a
// collection is keyed, in alternating runs; how the import grows from 1,000 to 10,000 rows;
// and the peak memory of importing a 5 MiB file and of reading and planning 5 MiB files of
// blank lines, one huge cell and many tiny cells; and the UI thread's longest wait while a 5 MiB
// file is read.
void csvImportBench();
