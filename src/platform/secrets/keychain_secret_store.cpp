/*
 * Each operation creates one QtKeychain job, awaits its finished signal and then reads the result
 * from the job. Failures are returned as nullopt or false, not thrown, with the keychain's text
 * left in m_lastError. A later success does not clear that text.
 */
#include "platform/secrets/keychain_secret_store.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

#include <memory>

namespace zo::platform {

namespace {

template <typename JobType>
std::unique_ptr<JobType> makeJob(const QString& service, const QString& key) {
    auto job = std::make_unique<JobType>(service);
    // Jobs delete themselves after finishing by default; here the unique_ptr owns the job, and
    // callers still read its error and data after the await.
    job->setAutoDelete(false);
    // Never keep a secret in a clear-text file when no keychain is there.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Takes a plain pointer: the caller's coroutine frame owns the job and keeps it alive until this
// task completes.
QCoro::Task<> run(QKeychain::Job* job) {
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service)
    : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key) {
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError) {
        // A missing entry is an ordinary answer, so it does not touch the last error.
        if (job->error() != QKeychain::EntryNotFound) {
            m_lastError = job->errorString();
        }
        co_return std::nullopt;
    }
    const QString secret = job->textData();
    co_return secret;
}

QCoro::Task<bool> KeychainSecretStore::write(QString key, QString secret) {
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(secret);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError) {
        m_lastError = job->errorString();
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> KeychainSecretStore::remove(QString key) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(job.get());
    const QKeychain::Error error = job->error();
    // An entry that was already absent counts as removed.
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound) {
        m_lastError = job->errorString();
        co_return false;
    }
    co_return true;
}

} // namespace zo::platform
