#pragma once

// Decoding, planning and applying a 10,000-row ammunition CSV file against the sqlite3 shell's
// .import of the same file into a plain table of the same columns. Prints the ratio.
void csvImportRatio();
