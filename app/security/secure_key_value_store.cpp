/*
 * Maps reads, writes and removals of texts onto QtKeychain jobs. Each method sets up a job on its
 * own coroutine frame, lets finish run it to its end, and only then looks at the job's error,
 * which fail turns into a KeyStoreError.
 */
#include "app/security/secure_key_value_store.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace security {

namespace {

// Outlives the task: each caller awaits it at once, with the job in its own frame.
template <class Job>
QCoro::Task<> finish(Job& job)
{
    // The job is a local of the caller, so it must not delete itself when finished; the caller
    // also still reads its error and text afterwards.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
}

// The text in what completes the sentence, as in "could not read a value", followed by the job's
// own message.
[[noreturn]] void fail(const char* what, const QKeychain::Job& job)
{
    throw KeyStoreError(std::string("The secure key store could not ") + what + ": "
                        + job.errorString().toStdString());
}

} // namespace

SecureKeyValueStore::SecureKeyValueStore(QString service) : service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> SecureKeyValueStore::read(QString key)
{
    QKeychain::ReadPasswordJob job(service_);
    job.setKey(key);
    co_await finish(job);
    // A missing entry is an answer, not a failure, so it is sorted out before the general error
    // test.
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job.error() != QKeychain::NoError)
        fail("read a value", job);
    co_return job.textData();
}

QCoro::Task<> SecureKeyValueStore::write(QString key, QString value)
{
    QKeychain::WritePasswordJob job(service_);
    job.setKey(key);
    job.setTextData(value);
    co_await finish(job);
    if (job.error() != QKeychain::NoError)
        fail("store a value", job);
}

QCoro::Task<> SecureKeyValueStore::remove(QString key)
{
    QKeychain::DeletePasswordJob job(service_);
    job.setKey(key);
    co_await finish(job);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        fail("remove a value", job);
}

} // namespace security
