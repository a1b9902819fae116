#pragma once

#include <QString>

#include <exception>
#include <stdexcept>
#include <string>

// A failure the user reads: its sentence is shown unchanged. Every error meant for the user
// derives from this one type, so a screen needs one catch clause for all of them.
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString& sentence);
    // The same sentence, the error's own text (what(), which the diagnostic log keeps) saying
    // more: the failure and the system's reason for it, which the user is not shown.
    UserError(const QString& sentence, const std::string& cause);
    const QString& sentence() const { return sentence_; }

private:
    QString sentence_;
};

// Shown where a failed action has no sentence of its own.
inline const QString kCouldNotFinishSentence = QStringLiteral("Could not finish this action.");

// The sentence of the error held by the pointer when it is a UserError, otherwise for any other
// error.
QString sentenceFor(std::exception_ptr error, const QString& otherwise = kCouldNotFinishSentence);
