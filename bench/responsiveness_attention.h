#pragma once

#include <QString>

// The child-process argument that runs one unlock and one save of the attention lines.
inline constexpr const char* attentionChildArgument = "--attention-child";

// The lines "unlock" and "notifications" of the responsiveness measurement, at 1,000, 10,000 and
// 50,000 firearms without a cleaning date (each one a row of the notifications tab): the program
// started over the collection, unlocked as soon as its lock screen shows, and one item saved with
// the home, the item list and the notifications tab built. Each run is a process of its own.
// Every run measures both lines, so either name runs both; only, when it names neither, runs none.
void attentionResponsiveness(const char* program, const QString& only);
// Whether name is one of these lines.
bool isAttentionLine(const QString& name);
// The child's part: makes the collection, or measures one run over it.
int attentionChild(int argc, char** argv);
