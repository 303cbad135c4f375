/*
 * Saves, loads and forgets the credentials as one generic Credential Manager entry named by
 * CredentialTarget(). Save turns the credentials into text with CredentialsStoreText, and Load
 * parses the stored text back with CredentialsFromStoreText. Failure turns each Win32 error into a
 * Result with a message for the operator, and Logged writes every call's outcome to the feed
 * channel before returning it.
 */
#include "credential_store.h"

#include <windows.h>

#include <wincred.h>

#include "log_sink.h"
#include "wiped_text.h"

namespace {

std::string SystemMessage(DWORD error)
{
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<char*>(&text), 0, nullptr);
    // When FormatMessageA gives no text, the message falls back to the bare number, such as "error
    // 1312".
    std::string message = length && text ? std::string(text, length) : "error " + std::to_string(error);
    if (text)
        LocalFree(text);
    // Trailing line breaks and periods go, so that "Element not found.\r\n" becomes "Element not
    // found" and fits inside the parentheses or after the colon below.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

CredentialStore::Result Failure(DWORD error)
{
    CredentialStore::Result result;
    switch (error) {
    case ERROR_NOT_FOUND:
        result.outcome = CredentialStore::Outcome::NotFound;
        result.message = "no credentials stored";
        break;
    case ERROR_NO_SUCH_LOGON_SESSION:
        result.outcome = CredentialStore::Outcome::NoStore;
        result.message = "no secret store on this system (" + SystemMessage(error) + ")";
        break;
    default:
        result.outcome = CredentialStore::Outcome::Failed;
        result.message = "the secret store failed: " + SystemMessage(error);
        break;
    }
    return result;
}

// Logs "done" for a success and the message otherwise, then hands the result back unchanged.
CredentialStore::Result Logged(const char* what, CredentialStore::Result result)
{
    Log(LogChannel::Feed, LogLevel::Info, "secret store:", what,
        result.outcome == CredentialStore::Outcome::Done ? std::string("done") : result.message);
    return result;
}

} // namespace

std::wstring CredentialTarget()
{
    wchar_t name[256] = {};
    const DWORD length = GetEnvironmentVariableW(L"AVISTREL_CREDENTIAL_TARGET", name, 256);
    // The call returns 0 when the variable is unset or empty, and the size it would need (256 or
    // more) when it is too long; both cases fall back to kCredentialTarget.
    return length > 0 && length < 256 ? std::wstring(name, length) : std::wstring(kCredentialTarget);
}

CredentialStore::Result CredentialStore::Save(const Credentials& credentials)
{
    std::string blob = CredentialsStoreText(credentials);
    const WipedAtEnd wipeBlob(blob);
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    // Kept in a local because TargetName points into its buffer until CredWriteW returns.
    std::wstring target = CredentialTarget();
    credential.TargetName = target.data();
    credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
    credential.CredentialBlob = reinterpret_cast<BYTE*>(blob.data());
    // Kept for this user on this computer, not carried to other ones.
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    const bool written = CredWriteW(&credential, 0) != FALSE;
    // Taken at once, before logging or any other call can overwrite the thread's last error.
    const DWORD error = written ? 0 : GetLastError();
    if (!written)
        return Logged("save", Failure(error));
    Result result;
    result.outcome = Outcome::Done;
    return Logged("save", result);
}

CredentialStore::Result CredentialStore::Load()
{
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(CredentialTarget().c_str(), CRED_TYPE_GENERIC, 0, &credential))
        return Logged("load", Failure(GetLastError()));
    Result result;
    result.outcome = Outcome::Done;
    // Copied out first, because the blob belongs to the system's allocation freed by CredFree.
    std::string text(reinterpret_cast<const char*>(credential->CredentialBlob), credential->CredentialBlobSize);
    const WipedAtEnd wipeText(text);
    SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
    CredFree(credential);
    result.credentials = CredentialsFromStoreText(text);
    // Text that does not parse gives Failed with the credentials left empty.
    if (!result.credentials) {
        result.outcome = Outcome::Failed;
        result.message = "the stored credentials are damaged; import them again";
    }
    return Logged("load", result);
}

CredentialStore::Result CredentialStore::Forget()
{
    // Deleting an entry that does not exist ends as NotFound through Failure.
    if (!CredDeleteW(CredentialTarget().c_str(), CRED_TYPE_GENERIC, 0))
        return Logged("forget", Failure(GetLastError()));
    Result result;
    result.outcome = Outcome::Done;
    return Logged("forget", result);
}
