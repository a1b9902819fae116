#pragma once

#include "app/util/user_error.h"

#include <QString>

#include <exception>
#include <string>

// Why a job failed when a write found no space left on the disk: said after the job's own sentence.
inline const QString kDiskFullSentence = QStringLiteral("The disk is full: free some space on it first.");

// A write failed because the disk is full (the system said ENOSPC). A job that meets it stops
// as on any failure, and its screen says its own sentence with these words after it; the cause,
// when given, says what could not be written, for the diagnostic log.
class DiskFullError : public UserError {
public:
    DiskFullError() : UserError(kDiskFullSentence) {}
    explicit DiskFullError(const std::string& cause) : UserError(kDiskFullSentence, cause) {}
};

// Throws DiskFullError when the system's reason for a failed write, an errno value, is a full
// disk; its cause is what failed (the failure's words and the system's reason).
void throwIfDiskFull(int systemError, const std::string& cause);

// The sentence for a job that failed: the one given, followed by the full disk's when that was why.
QString sentenceForFailedJob(std::exception_ptr error, const QString& otherwise);
