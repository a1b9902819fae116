#pragma once

// The child-process argument that runs the inventory measurement itself.
inline constexpr const char* inventoryPdfChildArgument = "--inventory-pdf-child";

// Lays out and writes an inventory of 5,000 records, each run in a child process of its own, and
// prints the median pages per second and peak memory of the children.
void inventoryPdfBench(const char* program);
// The child's part: needs a GUI application for the fonts; prints one line of figures.
int inventoryPdfChild(int argc, char** argv);
