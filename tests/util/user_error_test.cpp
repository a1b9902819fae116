/*
 * Checks which sentence a caught failure is turned into for the user. Each case throws one kind of
 * error, or nothing, and the helper captures it as the exception pointer that sentenceFor takes.
 * An error with a sentence of its own has to give that sentence whatever the fallback is; the
 * others have to give the fallback, both the default one and one passed in.
 */
#include "app/util/user_error.h"

#include "app/data/attachment_files.h"
#include "app/media/photo_privacy.h"
#include "app/reports/estate/estate_packet.h"
#include "app/services/backup/backup_exception.h"
#include "app/services/box_read.h"
#include "app/services/round_log_exception.h"
#include "app/util/file_system_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

struct SentenceCase {
    const char* name;
    std::function<void()> fail;
    std::optional<QString> own; // the error's own sentence; none for an error that is not a UserError
};

// Also catches what does not derive from std::exception, such as the thrown 7. A function that
// returns normally gives a null pointer, which makes "nothing thrown" a case of its own.
std::exception_ptr caught(const std::function<void()>& fail)
{
    try {
        fail();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

// Every error meant for the user is read the one way.
TEST(UserErrorTest, sentenceFor_givesAUserErrorsOwnSentenceAndOtherwiseTheFallback)
{
    const SentenceCase cases[] = {
        {"photo", [] { throw media::PhotoPrivacyException(QStringLiteral("A PDF is not a photo.")); },
         QStringLiteral("A PDF is not a photo.")},
        {"document", [] { throw data::DocumentStoreException(data::kCannotStoreSentence); }, data::kCannotStoreSentence},
        {"round log", [] { throw services::RoundLogException(QStringLiteral("Enter a caliber.")); },
         QStringLiteral("Enter a caliber.")},
        {"backup", [] { throw services::BackupException(QStringLiteral("Use at least 8 characters")); },
         QStringLiteral("Use at least 8 characters")},
        {"box scan", [] { throw services::BoxScanException(); },
         QStringLiteral("Couldn't read that box. Try again with better light, or enter it by hand.")},
        {"estate packet", [] { throw reports::estate::PacketError(reports::estate::kUnsafePacketPath); },
         reports::estate::kUnsafePacketPath},
        {"file", [] { throw FileSystemError("Could not write /x: disk full"); }, std::nullopt},
        {"not an exception", [] { throw 7; }, std::nullopt},
        {"nothing thrown", [] {}, std::nullopt},
    };
    for (const SentenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // "photo" expects its own sentence here and below, while "file" has none and so expects
        // the default text here and "The merge was not saved." below.
        EXPECT_EQ(sentenceFor(caught(c.fail)), c.own.value_or(QStringLiteral("Could not finish this action.")));
        EXPECT_EQ(sentenceFor(caught(c.fail), QStringLiteral("The merge was not saved.")),
                  c.own.value_or(QStringLiteral("The merge was not saved.")));
    }
}
