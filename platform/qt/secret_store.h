#pragma once

#include <QObject>

#include <functional>
#include <optional>
#include <string>

#include "credentials.h"

namespace QKeychain {
class Job;
}

// The service credentials in the system's secret store (Secret Service or
// KWallet, through QtKeychain), never anywhere else: there is no fallback
// to a file. Every call returns at once and reports later, on the calling
// thread's event loop.
class SecretStore : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Done,     // stored, read or removed
        NotFound, // nothing stored (Load, Forget)
        NoStore,  // no secret store on this system or session
        Failed    // the store refused or failed; see message
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        std::optional<Credentials> credentials; // Load only
        std::string message;                    // for the operator; never holds the secret
    };
    using Reply = std::function<void(const Result&)>;

    explicit SecretStore(QObject* parent = nullptr) : QObject(parent) {}

    // A call that finds the store's session gone (the Secret Service was
    // restarted since) is made once more on a new connection.
    void Save(const Credentials& credentials, Reply reply);
    void Load(Reply reply);
    void Forget(Reply reply);

private:
    using MakeJob = std::function<QKeychain::Job*()>;
    using ReadJob = std::function<void(const QKeychain::Job&, Result&)>;
    void Run(const char* what, const MakeJob& make, const ReadJob& read, const Reply& reply, bool mayRetry);
};
