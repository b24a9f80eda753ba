#pragma once

#include <QString>

namespace platform {

// Secrets kept in the operating system's credential store (Secret Service on
// Linux, Credential Manager on Windows). Calls block until the store answers
// or a timeout passes; nothing is ever written anywhere else.
class CredentialStore {
  public:
    enum class Status { Ok, NotFound, Unavailable };

    struct ReadResult {
        Status status = Status::Unavailable;
        QString secret;
        QString error;
    };

    explicit CredentialStore(QString service);

    ReadResult Read(const QString& key) const;
    // False with `error` set when the store could not be written.
    bool Write(const QString& key, const QString& secret, QString* error = nullptr) const;
    // True when the entry is gone afterwards (also when there was none).
    bool Remove(const QString& key, QString* error = nullptr) const;

    static void SetTimeoutMs(int ms);

  private:
    QString service_;
};

}  // namespace platform
