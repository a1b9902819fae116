#pragma once

class QLockFile;

// Takes the lock file at once, taking over one whose holder has ended: its process is gone
// (killed, crashed, or from before the system started), or it was cut short while writing the
// file, which it then left empty or unreadable. Never by age: a holder may run for days. False
// while a running process holds it, or when the file cannot be made (the lock's error() tells).
bool takeLockFile(QLockFile& lock);
