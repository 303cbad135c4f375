#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "http_fixture.h"

// The state-vector service and its sign-in, on loopback, as far as the
// program meets them: a token endpoint for the client-credentials grant, a
// states endpoint that charges credits and sends the rate-limit headers, a
// 429 once the credits are gone, 401 for a token it does not know (or no
// longer), a 503 page while "down", a 301 that moves to the states endpoint
// and one that loops.
class FakeOpenSky {
public:
    FakeOpenSky();

    void AddClient(const std::string& clientId, const std::string& clientSecret);
    void SetTokenLifetime(long long expiresIn); // sent as expires_in; 1800 at first
    void SetCredits(int anonymous, int account); // the pools left; 400 and 4000 at first
    void SetRetryAfter(long long seconds);       // sent with a 429; 3600 at first
    void SetBody(std::string body);              // the states answer
    void SetDown(bool down);                     // 503 with an HTML page
    void ExpireTokens();                         // every token given so far
    void RefuseEveryToken(bool refuse);          // 401 even to a token just given
    void SetDelay(std::chrono::milliseconds delay); // before every answer

    std::string StatesBase() const; // ".../api/states/all?"
    std::string MovedBase() const;  // answers 301 to StatesBase with the same query
    std::string LoopBase() const;   // answers 301 to itself
    std::string TokenUrl() const;

    int TokenRequests() const;
    int StatesRequests() const; // those that reached the states endpoint
    int RefusedTokens() const;  // states requests answered 401
    std::set<std::string> TokensGiven() const;
    HttpFixture& Http() { return http_; }

private:
    std::optional<HttpFixture::Reply> Answer(const HttpFixture::Request& request);
    HttpFixture::Reply Token(const HttpFixture::Request& request);
    HttpFixture::Reply States(const HttpFixture::Request& request);

    mutable std::mutex mutex_;
    std::map<std::string, std::string> clients_;
    std::set<std::string> validTokens_;
    std::set<std::string> tokensGiven_;
    long long expiresIn_ = 1800;
    int anonymousCredits_ = 400;
    int accountCredits_ = 4000;
    long long retryAfter_ = 3600;
    std::string body_ = "{\"time\":1700000005,\"states\":null}";
    bool down_ = false;
    bool refuseEveryToken_ = false;
    std::chrono::milliseconds delay_{0};
    int tokenRequests_ = 0;
    int statesRequests_ = 0;
    int refusedTokens_ = 0;
    HttpFixture http_; // last: its threads end before the members they use
};
