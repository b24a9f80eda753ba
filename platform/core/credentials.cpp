/*
 * Turns QtKeychain's asynchronous password jobs into blocking calls. Each method creates a read,
 * write or delete job for the service and key, and RunJob spins a local event loop until the job
 * finishes or the shared timeout passes. The job's error code is then mapped to the result, and
 * the job is released with deleteLater.
 */
#include "credentials.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

namespace platform {

namespace {

// The timeout is a function-local static, so SetTimeoutMs changes it for every store. It starts at
// 15000 ms.
int& TimeoutMs() {
    static int ms = 15000;
    return ms;
}

// Runs a keychain job to its end; false when it did not finish in time.
bool RunJob(QKeychain::Job& job) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // With auto-deletion off, the job outlives its finished signal, so its error and data can
    // still be read. Turning the insecure fallback off keeps secrets in the system store only.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    timer.start(TimeoutMs());
    job.start();
    // A job that finished inside start() has already emitted finished. Entering the loop then
    // would wait for the full timeout.
    if (!finished) {
        // User input is held back while waiting, but timers and other events still run.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return finished;
}

QString NoAnswerText() {
    return QStringLiteral("Хранилище учетных данных системы не ответило");
}

}  // namespace

CredentialStore::CredentialStore(QString service) : service_(std::move(service)) {}

void CredentialStore::SetTimeoutMs(int ms) {
    TimeoutMs() = ms;
}

CredentialStore::ReadResult CredentialStore::Read(const QString& key) const {
    ReadResult result;
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    if (!RunJob(*job)) {
        job->disconnect();
        job->deleteLater();
        result.error = NoAnswerText();
        return result;
    }
    // Any other error leaves the status Unavailable, with the job's text in `error`.
    if (job->error() == QKeychain::NoError) {
        result.status = Status::Ok;
        result.secret = job->textData();
    } else if (job->error() == QKeychain::EntryNotFound) {
        result.status = Status::NotFound;
    } else {
        result.error = job->errorString();
    }
    job->deleteLater();
    return result;
}

bool CredentialStore::Write(const QString& key, const QString& secret, QString* error) const {
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(secret);
    const bool finished = RunJob(*job);
    const bool ok = finished && job->error() == QKeychain::NoError;
    if (!ok && error) {
        *error = finished ? job->errorString() : NoAnswerText();
    }
    job->disconnect();
    job->deleteLater();
    return ok;
}

bool CredentialStore::Remove(const QString& key, QString* error) const {
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    const bool finished = RunJob(*job);
    // A missing entry counts as removed.
    const bool ok = finished && (job->error() == QKeychain::NoError ||
                                 job->error() == QKeychain::EntryNotFound);
    if (!ok && error) {
        *error = finished ? job->errorString() : NoAnswerText();
    }
    job->disconnect();
    job->deleteLater();
    return ok;
}

}  // namespace platform
