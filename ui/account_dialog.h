#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

#include "credentials.h"
#include "secret_store.h"

class QLabel;
class QLineEdit;
class QPushButton;
class ServiceSession;

// The account of the state-vector service: load credentials.json or type
// the two texts, test the sign-in (on a worker thread, so the window never
// waits), store them in the secret store, use them for this run only when
// there is none, or sign out. The secret is never shown and never kept in
// the dialog once used. With the secret field empty, Test tries the pair
// already there: the stored one, read from the store for the test, or the
// one kept for this run; the secret field's hint tells which there is.
class AccountDialog : public QDialog {
    Q_OBJECT
public:
    // `tokenUrl` gives the sign-in address when a test starts; `store` may
    // be null (no secret store wanted, as in tests).
    AccountDialog(ServiceSession& session, std::function<std::string()> tokenUrl, SecretStore* store,
                  int fetchTimeoutMs, QWidget* parent = nullptr);

    // The outcome of the latest action, as the dialog shows it.
    QString Result() const;

    // Fills the fields from a credentials file, as the file dialog does.
    void LoadFrom(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

signals:
    // The session's credentials changed: the service panel has news.
    void CredentialsChanged();

private:
    bool Typed(Credentials& credentials);
    void LoadFile();
    void Test();
    void TestKept(const std::string& clientId);
    void TestKeptForThisRun(const std::string& clientId, const std::string& storeProblem);
    void Trial(const Credentials& credentials);
    void TrialDone(const QString& text);
    void LookUpStored();
    void ShowKept();
    void Save();
    void Saved(const Credentials& credentials, const SecretStore::Result& result);
    void UseForThisRun();
    void SignOut();
    void Say(const QString& text);

    ServiceSession& session_;
    std::function<std::string()> tokenUrl_;
    SecretStore* store_;
    int fetchTimeoutMs_;
    QLineEdit* clientId_ = nullptr;
    QLineEdit* secret_ = nullptr;
    QLabel* result_ = nullptr;
    QPushButton* test_ = nullptr;
    QPushButton* thisRun_ = nullptr;
    bool testing_ = false;
    // The client ID of the pair in the secret store, as last seen; never the
    // secret.
    std::optional<std::string> storedId_;
    // Whether storedId_ tells what the store holds (it answered, or there is
    // none), so that a pair not in it is kept for this run only.
    bool storeKnown_ = false;
};
