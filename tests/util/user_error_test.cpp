#include "app/util/user_error.h"

#include "app/data/attachment_files.h"
#include "app/media/photo_privacy.h"
#include "app/services/round_log_exception.h"
#include "app/util/file_system_error.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct SentenceCase {
    const char* name;
    std::function<void()> fail;
    QString sentence;
};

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

TEST(UserErrorTest, sentenceFor_givesAUserErrorsOwnSentenceAndOtherwiseCouldNotFinish)
{
    const SentenceCase cases[] = {
        {"photo", [] { throw media::PhotoPrivacyException(QStringLiteral("A PDF is not a photo.")); },
         QStringLiteral("A PDF is not a photo.")},
        {"document", [] { throw data::DocumentStoreException(data::kCannotStoreSentence); }, data::kCannotStoreSentence},
        {"round log", [] { throw services::RoundLogException(QStringLiteral("Enter a caliber.")); },
         QStringLiteral("Enter a caliber.")},
        {"file", [] { throw FileSystemError("Could not write /x: disk full"); }, QStringLiteral("Could not finish this action.")},
        {"not an exception", [] { throw 7; }, QStringLiteral("Could not finish this action.")},
        {"nothing thrown", [] {}, QStringLiteral("Could not finish this action.")},
    };
    for (const SentenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sentenceFor(caught(c.fail)), c.sentence);
    }
}
