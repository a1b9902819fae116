/*
 * Builds errors that carry a sentence for the user apart from what(), and gets that sentence back
 * from a stored exception.
 */
#include "app/util/user_error.h"

UserError::UserError(const QString& sentence) : std::runtime_error(sentence.toStdString()), sentence_(sentence) {}

UserError::UserError(const QString& sentence, const std::string& cause) : std::runtime_error(cause), sentence_(sentence) {}

QString sentenceFor(std::exception_ptr error, const QString& otherwise)
{
    try {
        // Rethrowing a null pointer is undefined, so null skips to the fallback sentence.
        if (error)
            std::rethrow_exception(error);
    } catch (const UserError& userError) {
        return userError.sentence();
    } catch (...) {
    }
    return otherwise;
}
