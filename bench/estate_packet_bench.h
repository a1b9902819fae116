#pragma once

// The child-process argument that builds one estate packet itself.
inline constexpr const char* estatePacketChildArgument = "--estate-packet-child";

// Builds estate packets over attachments of two total sizes (megabytes from the environment
// variable QB_ESTATE_BENCH_MB, "256,1024" when unset), each run in a child process of its own with
// the sizes taking turns, and prints the median peak memory of each size side by side.
void estatePacketBench(const char* program);
// The child's part: argv[2] is the attachments' total size in megabytes; prints one line.
int estatePacketChild(int argc, char** argv);
