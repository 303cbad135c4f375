/*
 * Serves a fake of the OpenSky REST service through HttpFixture: a token endpoint for the
 * client-credentials grant, a states endpoint that charges credits by the area of the queried box,
 * and two paths that answer with redirects. Answer waits the configured delay, then routes each
 * request by its path. Tokens issued by Token go into validTokens_, and States checks a bearer
 * header against that set; a valid token spends account credits, while no header spends anonymous
 * ones. Every setter, counter and reply takes mutex_, so a test can change behaviour and read
 * counts while requests are being answered.
 */
#include "fake_opensky.h"

#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr const char* kStatesPath = "/api/states/all";
constexpr const char* kMovedPath = "/moved/api/states/all";
constexpr const char* kLoopPath = "/loop/api/states/all";
constexpr const char* kTokenPath = "/token";

// Returns -1 for a non-hex character, which lets FormFields keep a malformed escape as plain
// characters.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// application/x-www-form-urlencoded, as a server decodes it.
std::map<std::string, std::string> FormFields(const std::string& body)
{
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    // Looping while start equals the size means an empty body, or one ending in '&', still adds a
    // field with an empty name.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string pair = body.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        std::string decoded[2];
        // A pair without '=' becomes a name with an empty value.
        const std::string parts[2] = {pair.substr(0, eq), eq == std::string::npos ? "" : pair.substr(eq + 1)};
        for (int p = 0; p < 2; ++p) {
            for (std::size_t i = 0; i < parts[p].size(); ++i) {
                const char c = parts[p][i];
                // '+' is a space and "%XY" one byte, so "a+b%2Cc" decodes to "a b,c"; a '%'
                // without two hex digits after it is kept as it stands.
                if (c == '+') {
                    decoded[p] += ' ';
                } else if (c == '%' && i + 2 < parts[p].size() && HexValue(parts[p][i + 1]) >= 0 &&
                           HexValue(parts[p][i + 2]) >= 0) {
                    decoded[p] += static_cast<char>(HexValue(parts[p][i + 1]) * 16 + HexValue(parts[p][i + 2]));
                    i += 2;
                } else {
                    decoded[p] += c;
                }
            }
        }
        // A repeated name keeps its last value.
        fields[decoded[0]] = decoded[1];
        start = end + 1;
    }
    return fields;
}

HttpFixture::Reply Json(int status, std::string body)
{
    HttpFixture::Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

std::string PathOf(const std::string& target)
{
    return target.substr(0, target.find('?'));
}

// Keeps the leading '?', so the result can be appended to another path; empty when there is no
// query.
std::string QueryOf(const std::string& target)
{
    const std::size_t at = target.find('?');
    return at == std::string::npos ? std::string() : target.substr(at);
}

} // namespace

FakeOpenSky::FakeOpenSky()
{
    http_.Handle([this](const HttpFixture::Request& request) { return Answer(request); });
}

void FakeOpenSky::AddClient(const std::string& clientId, const std::string& clientSecret)
{
    std::lock_guard lock(mutex_);
    clients_[clientId] = clientSecret;
}

void FakeOpenSky::SetTokenLifetime(long long expiresIn)
{
    std::lock_guard lock(mutex_);
    expiresIn_ = expiresIn;
}

void FakeOpenSky::SetCredits(int anonymous, int account)
{
    std::lock_guard lock(mutex_);
    anonymousCredits_ = anonymous;
    accountCredits_ = account;
}

void FakeOpenSky::SetRetryAfter(long long seconds)
{
    std::lock_guard lock(mutex_);
    retryAfter_ = seconds;
}

void FakeOpenSky::SetBody(std::string body)
{
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
}

void FakeOpenSky::SetDown(bool down)
{
    std::lock_guard lock(mutex_);
    down_ = down;
}

void FakeOpenSky::ExpireTokens()
{
    std::lock_guard lock(mutex_);
    // Only the valid set is cleared; TokensGiven still reports every token ever issued.
    validTokens_.clear();
}

void FakeOpenSky::RefuseEveryToken(bool refuse)
{
    std::lock_guard lock(mutex_);
    refuseEveryToken_ = refuse;
}

// Each base ends in '?' so the client appends its query straight after it.
std::string FakeOpenSky::StatesBase() const { return http_.BaseUrl() + kStatesPath + "?"; }
std::string FakeOpenSky::MovedBase() const { return http_.BaseUrl() + kMovedPath + "?"; }
std::string FakeOpenSky::LoopBase() const { return http_.BaseUrl() + kLoopPath + "?"; }
std::string FakeOpenSky::TokenUrl() const { return http_.BaseUrl() + kTokenPath; }

int FakeOpenSky::TokenRequests() const
{
    std::lock_guard lock(mutex_);
    return tokenRequests_;
}

int FakeOpenSky::StatesRequests() const
{
    std::lock_guard lock(mutex_);
    return statesRequests_;
}

int FakeOpenSky::RefusedTokens() const
{
    std::lock_guard lock(mutex_);
    return refusedTokens_;
}

std::set<std::string> FakeOpenSky::TokensGiven() const
{
    std::lock_guard lock(mutex_);
    return tokensGiven_;
}

void FakeOpenSky::SetDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(mutex_);
    delay_ = delay;
}

std::optional<HttpFixture::Reply> FakeOpenSky::Answer(const HttpFixture::Request& request)
{
    std::chrono::milliseconds delay;
    {
        std::lock_guard lock(mutex_);
        delay = delay_;
    }
    // The delay is copied under the lock but slept outside it, so a slow reply does not block
    // setters or other requests.
    std::this_thread::sleep_for(delay);
    const std::string path = PathOf(request.target);
    if (path == kTokenPath)
        return Token(request);
    if (path == kStatesPath)
        return States(request);
    if (path == kMovedPath || path == kLoopPath) {
        HttpFixture::Reply moved = Json(301, "");
        moved.contentType = "text/html";
        // The moved path points at the real states path with the same query; the loop path points
        // at itself, so a client that follows it never reaches data.
        moved.headers = {"Location: " + (path == kMovedPath ? std::string(kStatesPath) + QueryOf(request.target)
                                                              : request.target)};
        return moved;
    }
    return std::nullopt;
}

HttpFixture::Reply FakeOpenSky::Token(const HttpFixture::Request& request)
{
    std::lock_guard lock(mutex_);
    // Counted before any check, so refused requests count too, and the count makes each token's
    // text unique.
    ++tokenRequests_;
    const auto type = request.Header("Content-Type");
    std::map<std::string, std::string> form = FormFields(request.body);
    // The content type need only begin with the form type, so a trailing charset parameter is
    // accepted; operator[] yields an empty text for a missing field.
    if (request.method != "POST" || !type || type->find("application/x-www-form-urlencoded") != 0 ||
        form["grant_type"] != "client_credentials")
        return Json(400, "{\"error\":\"invalid_request\"}");
    const auto client = clients_.find(form["client_id"]);
    // An unknown client and a wrong secret get the same answer.
    if (client == clients_.end() || client->second != form["client_secret"])
        return Json(401, "{\"error\":\"invalid_client\",\"error_description\":\"Invalid client credentials\"}");
    const std::string token = "tok" + std::to_string(tokenRequests_) + ".eyJzdWIiOiJhbGljZSJ9";
    validTokens_.insert(token);
    tokensGiven_.insert(token);
    return Json(200, "{\"access_token\":\"" + token + "\",\"expires_in\":" + std::to_string(expiresIn_) +
                         ",\"refresh_expires_in\":0,\"token_type\":\"Bearer\",\"scope\":\"profile email\"}");
}

namespace {

// The service's price of the box in the query, by its area in square
// degrees; a query without a whole box is a global one.
int CostOf(const std::string& target)
{
    // Reads the number after "name=" in the target, or nothing if that parameter is absent.
    auto edge = [&](const std::string& name) -> std::optional<double> {
        const std::size_t at = target.find(name + "=");
        if (at == std::string::npos)
            return std::nullopt;
        return std::strtod(target.c_str() + at + name.size() + 1, nullptr);
    };
    const auto latMin = edge("lamin"), latMax = edge("lamax"), lonMin = edge("lomin"), lonMax = edge("lomax");
    if (!latMin || !latMax || !lonMin || !lonMax)
        return 4;
    const double area = (*latMax - *latMin) * (*lonMax - *lonMin);
    // Area tiers: 3 by 6 degrees is 18 and costs 1, 10 by 10 costs 2, 20 by 20 costs 3, and
    // anything larger costs 4, the same as no box.
    return area <= 25 ? 1 : area <= 100 ? 2 : area <= 400 ? 3 : 4;
}

} // namespace

HttpFixture::Reply FakeOpenSky::States(const HttpFixture::Request& request)
{
    std::lock_guard lock(mutex_);
    ++statesRequests_;
    // A down service answers before any token or credit check, so neither is touched.
    if (down_) {
        HttpFixture::Reply page = Json(503, "<html><body><h1>503 Service Unavailable</h1></body></html>\r\n");
        page.contentType = "text/html";
        return page;
    }
    int* credits = &anonymousCredits_;
    if (const auto authorization = request.Header("Authorization")) {
        const std::string bearer = "Bearer ";
        // A header that is not "Bearer " plus a still-valid token is refused, as is every token
        // while RefuseEveryToken is set.
        if (refuseEveryToken_ || authorization->rfind(bearer, 0) != 0 ||
            !validTokens_.count(authorization->substr(bearer.size()))) {
            ++refusedTokens_;
            return Json(401, "{\"error\":\"invalid_token\"}");
        }
        credits = &accountCredits_;
    }
    const int cost = CostOf(request.target);
    // With too few credits nothing is charged: with 3 credits left, a cost-2 request gets 200 with
    // Remaining 1, and the next one gets 429 with the configured retry delay.
    if (*credits < cost) {
        HttpFixture::Reply limited = Json(429, "Too many requests");
        limited.contentType = "text/plain";
        limited.headers = {"X-Rate-Limit-Retry-After-Seconds: " + std::to_string(retryAfter_)};
        return limited;
    }
    *credits -= cost;
    HttpFixture::Reply answer = Json(200, body_);
    answer.headers = {"X-Rate-Limit-Remaining: " + std::to_string(*credits)};
    return answer;
}
