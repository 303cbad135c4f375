#pragma once

#include <cstdint>
#include <string>

#include "dde_item.h"

// The program's DDE server: service `serviceName`, topic VOK_DATA (named in
// any letter case) and its one item VOK_SERVER (exactly so spelled), in
// CF_TEXT only. Requests get the item's data; advise links (hot and warm)
// are told of every publication and every accepted poke; pokes replace the
// item's lines; executes are acknowledged and ignored.
//
// DDEML serves its transactions through the message queue of the thread
// that called Start, so that thread must keep dispatching messages, also
// while it waits. One server per program.
//
// DDE names are atoms, which keep the spelling they were first made with:
// while some program holds "VOK_SERVER" (an advise link, say), a client that
// asks for "vok_server" is seen with that spelling and served.
class DdemlServer {
public:
    explicit DdemlServer(std::string serviceName);
    ~DdemlServer(); // withdraws the name, uninitializes

    DdemlServer(const DdemlServer&) = delete;
    DdemlServer& operator=(const DdemlServer&) = delete;

    // Registers the service. False with the reason when DDEML refused, the
    // name is empty, or another server of this program is started.
    bool Start(std::string& reason);

    // A publication: the item's lines become this one text, and advise links
    // are told, whether or not the text changed. Before Start it only sets
    // the text.
    void Publish(const std::string& text);

    const std::string& ItemData() const { return item_.Data(); }
    const std::string& ServiceName() const { return serviceName_; }

private:
    struct Transactions; // the DDEML callback's side

    void Stop();
    void Announce() const;

    std::string serviceName_;
    DdeItem item_;
    unsigned long instance_ = 0; // DDEML's instance id; 0 while not started
    void* service_ = nullptr;    // string handles (HSZ) of the service and topic
    void* topic_ = nullptr;
    bool registered_ = false;
    std::uintptr_t pokeTimer_ = 0; // a poke's announcement is due
};

// The service name of the running program: its executable's file name,
// without the folder, cut before the first ".".
std::string ProgramServiceName();
