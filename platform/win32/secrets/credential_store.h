#pragma once

#include <optional>
#include <string>

#include "credentials.h"

// The service credentials as one generic credential of the Windows
// Credential Manager, under a target name of our own, never anywhere else.
// Its blob holds the same text the Linux program keeps in its secret store.
// The calls return at once: the Credential Manager does not ask the
// operator anything.
class CredentialStore {
public:
    enum class Outcome {
        Done,     // stored, read or removed
        NotFound, // nothing stored (Load, Forget)
        NoStore,  // no Credential Manager in this session
        Failed    // the store refused or failed; see message
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        std::optional<Credentials> credentials; // Load only
        std::string message;                    // for the operator; never holds the secret
    };

    static Result Save(const Credentials& credentials);
    static Result Load();
    static Result Forget();
};

// The credential's target name in the Credential Manager. The environment
// variable AVISTREL_CREDENTIAL_TARGET names another one, so that tests
// running side by side in one wine prefix keep apart.
inline constexpr const wchar_t* kCredentialTarget = L"Avistrel/OpenSky API client";
std::wstring CredentialTarget();
