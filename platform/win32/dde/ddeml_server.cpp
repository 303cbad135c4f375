#include "ddeml_server.h"

#include <windows.h>

#include <ddeml.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "dde_names.h"
#include "dde_service_name.h"

namespace {

constexpr const char* kTopicName = "VOK_DATA";

// DDEML's callback carries no pointer of ours; transactions come on the
// thread that started the server, and a program has one server.
DdemlServer* activeServer = nullptr;

HSZ AsHsz(void* handle) { return static_cast<HSZ>(handle); }

HDDEDATA Flag(UINT flag) { return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(flag)); }

std::string DdeErrorText(UINT code)
{
    switch (code) {
    case DMLERR_DLL_USAGE: return "DDEML refused this use (DMLERR_DLL_USAGE)";
    case DMLERR_INVALIDPARAMETER: return "invalid parameter (DMLERR_INVALIDPARAMETER)";
    case DMLERR_SYS_ERROR: return "system error (DMLERR_SYS_ERROR)";
    case DMLERR_MEMORY_ERROR: return "out of memory (DMLERR_MEMORY_ERROR)";
    case DMLERR_DLL_NOT_INITIALIZED: return "DDEML not initialized (DMLERR_DLL_NOT_INITIALIZED)";
    default: return "DDEML error " + std::to_string(code);
    }
}

} // namespace

struct DdemlServer::Transactions {
    static HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2,
                                      HDDEDATA data, ULONG_PTR data1, ULONG_PTR data2) noexcept;

    static bool IsTopic(const DdemlServer& server, HSZ topic);
    static bool IsService(const DdemlServer& server, HSZ service);
    static bool IsItem(const DdemlServer& server, HSZ item);
    static HDDEDATA Serve(DdemlServer& server, UINT type, UINT format, HSZ hsz1, HSZ hsz2, HDDEDATA data);
    static HDDEDATA ItemData(const DdemlServer& server, HSZ item);
    static HDDEDATA WildConnect(const DdemlServer& server, HSZ topic, HSZ service);
    static HDDEDATA Poke(DdemlServer& server, HDDEDATA data);
    static void CALLBACK AnnouncePoke(HWND, UINT, UINT_PTR timer, DWORD) noexcept;
};

bool DdemlServer::Transactions::IsTopic(const DdemlServer& server, HSZ topic)
{
    // String handles compare without regard to letter case, as topics do.
    return topic && DdeCmpStringHandles(topic, AsHsz(server.topic_)) == 0;
}

bool DdemlServer::Transactions::IsService(const DdemlServer& server, HSZ service)
{
    return service && DdeCmpStringHandles(service, AsHsz(server.service_)) == 0;
}

bool DdemlServer::Transactions::IsItem(const DdemlServer& server, HSZ item)
{
    // The item is matched letter for letter, which string handles cannot do.
    char name[64];
    const DWORD length = DdeQueryStringA(server.instance_, item, name, sizeof name, CP_WINANSI);
    return length > 0 && length < sizeof name && std::strcmp(name, kDdeItemName) == 0;
}

HDDEDATA DdemlServer::Transactions::ItemData(const DdemlServer& server, HSZ item)
{
    const std::string& bytes = server.item_.Data();
    return DdeCreateDataHandle(server.instance_,
                               reinterpret_cast<LPBYTE>(const_cast<char*>(bytes.data())),
                               static_cast<DWORD>(bytes.size()), 0, item, CF_TEXT, 0);
}

HDDEDATA DdemlServer::Transactions::WildConnect(const DdemlServer& server, HSZ topic, HSZ service)
{
    // A zero handle stands for any topic or service.
    if ((topic && !IsTopic(server, topic)) || (service && !IsService(server, service)))
        return nullptr;
    HSZPAIR pairs[2] = {{AsHsz(server.service_), AsHsz(server.topic_)}, {nullptr, nullptr}};
    return DdeCreateDataHandle(server.instance_, reinterpret_cast<LPBYTE>(pairs), sizeof pairs, 0, nullptr, 0, 0);
}

HDDEDATA DdemlServer::Transactions::Poke(DdemlServer& server, HDDEDATA data)
{
    // Only as much is read as a poke may hold: the text up to the first zero
    // byte counts, and one byte past the bound shows it too long.
    const DWORD size = DdeGetData(data, nullptr, 0, 0);
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, DdeItem::kMaxPokedText + 1));
    std::string bytes(wanted, '\0');
    const DWORD read = wanted > 0 ? DdeGetData(data, reinterpret_cast<LPBYTE>(bytes.data()), wanted, 0) : 0;
    bytes.resize(read);
    if (!server.item_.Poke(bytes))
        return Flag(DDE_FNOTPROCESSED);
    // Announced once the poke is acknowledged: an advise sent from inside
    // the poke reaches the client before the acknowledgement, and wine's
    // DDEML then takes the one for the other and loses the update.
    if (server.pokeTimer_ == 0)
        server.pokeTimer_ = SetTimer(nullptr, 0, 0, &AnnouncePoke);
    if (server.pokeTimer_ == 0)
        server.Announce();
    return Flag(DDE_FACK);
}

void CALLBACK DdemlServer::Transactions::AnnouncePoke(HWND, UINT, UINT_PTR timer, DWORD) noexcept
{
    KillTimer(nullptr, timer);
    if (activeServer == nullptr || activeServer->pokeTimer_ != timer)
        return;
    activeServer->pokeTimer_ = 0;
    activeServer->Announce();
}

HDDEDATA DdemlServer::Transactions::Serve(DdemlServer& server, UINT type, UINT format, HSZ hsz1, HSZ hsz2,
                                          HDDEDATA data)
{
    switch (type) {
    case XTYP_CONNECT: // hsz1: topic, hsz2: service
        return reinterpret_cast<HDDEDATA>(
            static_cast<ULONG_PTR>(IsTopic(server, hsz1) && (!hsz2 || IsService(server, hsz2))));
    case XTYP_WILDCONNECT:
        return WildConnect(server, hsz1, hsz2);
    case XTYP_REQUEST: // hsz1: topic, hsz2: item
    case XTYP_ADVREQ:
        if (format != CF_TEXT || !IsTopic(server, hsz1) || !IsItem(server, hsz2))
            return nullptr;
        return ItemData(server, hsz2);
    case XTYP_ADVSTART:
        return reinterpret_cast<HDDEDATA>(
            static_cast<ULONG_PTR>(format == CF_TEXT && IsTopic(server, hsz1) && IsItem(server, hsz2)));
    case XTYP_POKE:
        if (format != CF_TEXT || !IsTopic(server, hsz1) || !IsItem(server, hsz2) || !data)
            return Flag(DDE_FNOTPROCESSED);
        return Poke(server, data);
    case XTYP_EXECUTE:
        return Flag(DDE_FACK);
    default: // XTYP_ADVSTOP and the notifications
        return nullptr;
    }
}

HDDEDATA CALLBACK DdemlServer::Transactions::Callback(UINT type, UINT format, HCONV, HSZ hsz1, HSZ hsz2,
                                                      HDDEDATA data, ULONG_PTR, ULONG_PTR) noexcept
{
    // Nothing may unwind through DDEML: a failure refuses the transaction.
    try {
        if (activeServer == nullptr || activeServer->instance_ == 0)
            return type == XTYP_POKE ? Flag(DDE_FNOTPROCESSED) : nullptr;
        return Serve(*activeServer, type, format, hsz1, hsz2, data);
    } catch (...) {
        return (type == XTYP_POKE || type == XTYP_EXECUTE) ? Flag(DDE_FNOTPROCESSED) : nullptr;
    }
}

DdemlServer::DdemlServer(std::string serviceName) : serviceName_(std::move(serviceName)) {}

DdemlServer::~DdemlServer() { Stop(); }

bool DdemlServer::Start(std::string& reason)
{
    if (instance_ != 0)
        return true;
    if (serviceName_.empty()) {
        reason = "the program's file name gives no DDE service name";
        return false;
    }
    if (activeServer != nullptr) {
        reason = "another DDE server runs in this program";
        return false;
    }
    activeServer = this;

    DWORD instance = 0;
    const UINT status = DdeInitializeA(&instance, &Transactions::Callback,
                                       APPCLASS_STANDARD | APPCMD_FILTERINITS | CBF_SKIP_ALLNOTIFICATIONS, 0);
    if (status != DMLERR_NO_ERROR) {
        activeServer = nullptr;
        reason = "DdeInitialize failed: " + DdeErrorText(status);
        return false;
    }
    instance_ = instance;
    service_ = DdeCreateStringHandleA(instance, serviceName_.c_str(), CP_WINANSI);
    topic_ = DdeCreateStringHandleA(instance, kTopicName, CP_WINANSI);
    if (service_ == nullptr || topic_ == nullptr) {
        reason = "DdeCreateStringHandle failed: " + DdeErrorText(DdeGetLastError(instance));
        Stop();
        return false;
    }
    if (DdeNameService(instance, AsHsz(service_), nullptr, DNS_REGISTER) == nullptr) {
        reason = "DdeNameService failed for \"" + serviceName_ + "\": " + DdeErrorText(DdeGetLastError(instance));
        Stop();
        return false;
    }
    registered_ = true;
    return true;
}

void DdemlServer::Stop()
{
    if (instance_ == 0)
        return;
    if (pokeTimer_ != 0)
        KillTimer(nullptr, pokeTimer_);
    pokeTimer_ = 0;
    if (registered_)
        DdeNameService(instance_, AsHsz(service_), nullptr, DNS_UNREGISTER);
    registered_ = false;
    if (service_)
        DdeFreeStringHandle(instance_, AsHsz(service_));
    if (topic_)
        DdeFreeStringHandle(instance_, AsHsz(topic_));
    service_ = topic_ = nullptr;
    DdeUninitialize(instance_);
    instance_ = 0;
    if (activeServer == this)
        activeServer = nullptr;
}

void DdemlServer::Publish(const std::string& text)
{
    item_.SetText(text);
    Announce();
}

void DdemlServer::Announce() const
{
    if (!registered_)
        return;
    // The item's handle lives only for the announcement: a handle held all
    // the time would give every client's spelling of the item ours.
    const HSZ item = DdeCreateStringHandleA(instance_, kDdeItemName, CP_WINANSI);
    if (item == nullptr)
        return;
    DdePostAdvise(instance_, AsHsz(topic_), item);
    DdeFreeStringHandle(instance_, item);
}

std::string ProgramServiceName()
{
    char path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return {}; // Start then says why
    std::string file(path, length);
    // Windows paths take either slash.
    std::replace(file.begin(), file.end(), '\\', '/');
    return DdeServiceName(file);
}
