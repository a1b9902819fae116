#pragma once

#include <QString>

#include <string>
#include <string_view>

// The reasons the system and the libraries give for a failure, kept for the diagnostic log. They
// go into an error's own text (what()), never into the sentence the user reads.

// The failure's words with the reason after them: "A report's PDF could not be written (No space
// left on device)". Without a reason, the words alone.
std::string withReason(std::string_view what, const QString& reason);

// The system's reason for the failure of the call just made on this thread, in the system's
// words: for a call that says only that it failed (QDir::mkdir). Read it before anything else
// is called.
QString lastSystemReason();

// The system's words for an errno value.
QString systemReasonOf(int systemError);
