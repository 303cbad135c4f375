// Stands in for curl.exe in the Windows tests, which have no curl: does
// what our fetches ask of curl, for file:// and for http://127.0.0.1 only
// (any other host is "not resolved", so no test reaches the internet).
// Options: --url, --config - (header, data-raw, user), --location,
// --max-redirs, --write-out (%{stderr}, %{exitcode}, %{http_code},
// %{num_redirects}, %header{...}); the rest are taken and ignored. Each
// call appends its whole command line, and what came on standard input
// marked as such, to curl_record.txt in the current folder, for the tests
// to scan for secrets.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

struct Response {
    int status = 0;
    std::map<std::string, std::string> headers; // lower-case names
    std::string body;
};

// ASCII-only and independent of the locale; used so that header names from the server and from
// %header{...} compare without regard to case.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// One value of a config line: "quoted with \\ escapes" or a bare word.
std::string ConfigValue(const std::string& text)
{
    // Leading blanks, '=' and ':' are skipped, so 'header = x', 'header: x' and 'header x' all
    // give "x". The same function strips the ": " before an HTTP header value. All separators or
    // nothing left gives "".
    std::size_t at = text.find_first_not_of(" \t=:");
    if (at == std::string::npos)
        return {};
    if (text[at] != '"')
        return text.substr(at, text.find_last_not_of(" \t\r") - at + 1);
    std::string value;
    for (++at; at < text.size() && text[at] != '"'; ++at) {
        if (text[at] == '\\' && at + 1 < text.size()) {
            const char next = text[++at];
            value += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next == 'v' ? '\v' : next;
        } else {
            value += text[at];
        }
    }
    return value;
}

// Standard base64 with '=' padding, used for the Basic authorization header. Example: "ab" packs
// to 0x616200, whose 6-bit groups 24, 22, 8 and (missing third byte) '=' give "YWI=".
std::string Base64(const std::string& bytes)
{
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            value |= static_cast<unsigned char>(bytes[i + 2]);
        out += digits[(value >> 18) & 63];
        out += digits[(value >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(value >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[value & 63] : '=';
    }
    return out;
}

// hasData, not an empty data string, chooses POST, so an empty data-raw still posts with
// Content-Length: 0.
struct Request {
    std::string url;
    std::vector<std::string> headers;
    std::string data;
    bool hasData = false;
    std::string user;
};

// curl's exit code and message for a failed transfer; 0 when it worked.
int Exchange(const std::string& url, const Request& request, Response& response, std::string& problem)
{
    if (url.rfind("http://", 0) != 0) {
        problem = "Protocol not supported";
        return 1;
    }
    const std::string rest = url.substr(7);
    const std::size_t slash = rest.find('/');
    const std::string authority = rest.substr(0, slash);
    const std::string target = slash == std::string::npos ? "/" : rest.substr(slash);
    const std::size_t colon = authority.rfind(':');
    const std::string host = authority.substr(0, colon);
    const int port = colon == std::string::npos ? 80 : std::atoi(authority.substr(colon + 1).c_str());
    if (host != "127.0.0.1" && host != "localhost") {
        problem = "Could not resolve host: " + host;
        return 6;
    }
    // Winsock must be started before socket(). Whatever the name, the connection goes to the
    // loopback address.
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s == INVALID_SOCKET || connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        problem = "Failed to connect to " + host + " port " + std::to_string(port) + ": Connection refused";
        if (s != INVALID_SOCKET)
            closesocket(s);
        return 7;
    }
    // "Connection: close" makes the server end the stream, and the recv loop below relies on that
    // to find the end of the reply.
    std::string head = std::string(request.hasData ? "POST " : "GET ") + target + " HTTP/1.1\r\nHost: " + authority +
                       "\r\nUser-Agent: curl/8.0.0\r\nAccept: */*\r\nConnection: close\r\n";
    if (!request.user.empty())
        head += "Authorization: Basic " + Base64(request.user) + "\r\n";
    for (const std::string& header : request.headers)
        head += header + "\r\n";
    if (request.hasData)
        head += "Content-Length: " + std::to_string(request.data.size()) + "\r\n";
    const std::string sent = head + "\r\n" + request.data;
    send(s, sent.data(), static_cast<int>(sent.size()), 0);
    std::string received;
    char buffer[8192];
    int got = 0;
    while ((got = recv(s, buffer, sizeof buffer, 0)) > 0)
        received.append(buffer, static_cast<std::size_t>(got));
    closesocket(s);
    const std::size_t end = received.find("\r\n\r\n");
    // A reply with no status line or no blank line after the headers is reported with exit code
    // 52, like curl's empty reply.
    if (received.rfind("HTTP/", 0) != 0 || end == std::string::npos) {
        problem = "Empty reply from server";
        return 52;
    }
    response = {};
    // The status is the number after the first space: "HTTP/1.1 429 Too Many Requests" gives 429.
    response.status = std::atoi(received.c_str() + received.find(' ') + 1);
    std::size_t line = received.find("\r\n") + 2;
    // Header lines lie between the status line and the blank line. Lines without a colon are
    // skipped.
    while (line < end) {
        const std::size_t next = received.find("\r\n", line);
        const std::string field = received.substr(line, next - line);
        const std::size_t sep = field.find(':');
        if (sep != std::string::npos)
            response.headers[Lower(field.substr(0, sep))] = ConfigValue(field.substr(sep + 1));
        line = next + 2;
    }
    response.body = received.substr(end + 4);
    // The body is cut to Content-Length when that is shorter. No chunked decoding is done.
    if (const auto length = response.headers.find("content-length"); length != response.headers.end())
        response.body.resize(std::min(response.body.size(), static_cast<std::size_t>(std::atoll(length->second.c_str()))));
    return 0;
}

int ReadFileUrl(const std::string& url, Response& response, std::string& problem)
{
    std::string path = url.substr(7);
    // file:///C:/folder/aircraft.json
    if (path.size() > 3 && path[0] == '/' && path[2] == ':')
        path.erase(0, 1);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        problem = "Couldn't open file " + path;
        return 37;
    }
    response.body.assign(std::istreambuf_iterator<char>(file), {});
    return 0;
}

// Handles the escapes \n, \t and \r, %{name} variables and case-insensitive %header{name}. Unknown
// variables and absent headers add nothing. %{stderr} sends the whole text to standard error, not
// just the part after it.
std::string WriteOut(const std::string& format, int exitCode, const Response& response, int redirects, bool& toStderr)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '\\' && i + 1 < format.size()) {
            const char next = format[++i];
            out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
        } else if (format.compare(i, 2, "%{") == 0 || format.compare(i, 8, "%header{") == 0) {
            const bool header = format[i + 1] == 'h';
            const std::size_t open = format.find('{', i);
            const std::size_t close = format.find('}', open);
            const std::string name = format.substr(open + 1, close - open - 1);
            i = close;
            if (header) {
                const auto found = response.headers.find(Lower(name));
                if (found != response.headers.end())
                    out += found->second;
            } else if (name == "stderr") {
                toStderr = true;
            } else if (name == "exitcode") {
                out += std::to_string(exitCode);
            } else if (name == "http_code") {
                char code[8];
                std::snprintf(code, sizeof code, "%03d", response.status);
                out += code;
            } else if (name == "num_redirects") {
                out += std::to_string(redirects);
            }
        } else {
            out += format[i];
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // Binary mode keeps Windows from turning "\n" into "\r\n" in the body written to stdout.
    _setmode(_fileno(stdout), _O_BINARY);
    Request request;
    std::string writeOut;
    bool follow = false;
    bool showError = false;
    bool configFromStdin = false;
    int maxRedirs = 50;
    // Options that take a value consume the next argument. Anything unrecognized, such as
    // --silent, is skipped.
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const std::string value = i + 1 < argc ? argv[i + 1] : "";
        if (option == "--url") {
            request.url = value;
            ++i;
        } else if (option == "--write-out") {
            writeOut = value;
            ++i;
        } else if (option == "--max-redirs") {
            maxRedirs = std::atoi(value.c_str());
            ++i;
        } else if (option == "--config") {
            // Only "-" reads a config from standard input. A config file name is taken and
            // ignored.
            configFromStdin = value == "-";
            ++i;
        } else if (option == "--proto-redir") {
            ++i;
        } else if (option == "--location") {
            follow = true;
        } else if (option == "--show-error") {
            showError = true;
        }
    }
    std::string input;
    if (configFromStdin) {
        _setmode(_fileno(stdin), _O_BINARY);
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0)
            input.append(buffer, got);
        std::size_t at = 0;
        while (at < input.size()) {
            std::size_t end = input.find('\n', at);
            if (end == std::string::npos)
                end = input.size();
            const std::string line = input.substr(at, end - at);
            at = end + 1;
            // A config line's key ends at its first blank, '=' or ':'. Headers accumulate, a later
            // data-raw replaces an earlier one, and a url line overrides --url.
            const std::size_t keyEnd = line.find_first_of(" \t=:");
            const std::string key = line.substr(0, keyEnd);
            const std::string value = keyEnd == std::string::npos ? "" : ConfigValue(line.substr(keyEnd));
            if (key == "header")
                request.headers.push_back(value);
            else if (key == "data-raw") {
                request.data = value;
                request.hasData = true;
            } else if (key == "user")
                request.user = value;
            else if (key == "url")
                request.url = value;
        }
    }
    // Only the byte count of standard input is recorded, never its content, so a secret passed
    // there cannot reach the record. The command line is recorded whole.
    if (std::FILE* record = std::fopen("curl_record.txt", "ab")) {
        std::fprintf(record, "command line: %s\nstandard input: %zu bytes\n", GetCommandLineA(), input.size());
        std::fclose(record);
    }

    Response response;
    std::string problem;
    int redirects = 0;
    int code = 0;
    std::string url = request.url;
    if (url.rfind("file://", 0) == 0) {
        code = ReadFileUrl(url, response, problem);
    } else {
        for (;;) {
            code = Exchange(url, request, response, problem);
            const auto location = response.headers.find("location");
            // The loop stops on any failure, without --location, on a status outside 3xx, or when
            // no Location header is present.
            if (code != 0 || !follow || response.status / 100 != 3 || location == response.headers.end())
                break;
            // The limit is checked before following: with --max-redirs 2, the third redirect gives
            // exit code 47 while redirects stays 2.
            if (redirects == maxRedirs) {
                problem = "Maximum (" + std::to_string(maxRedirs) + ") redirects followed";
                code = 47;
                break;
            }
            ++redirects;
            const std::string& next = location->second;
            url = next.rfind("http", 0) == 0 ? next : url.substr(0, url.find('/', 7)) + next;
        }
    }
    // The body is printed only on success. A failed transfer writes nothing to stdout.
    if (code == 0)
        std::fwrite(response.body.data(), 1, response.body.size(), stdout);
    // Flushing first keeps the body ahead of the error text and the write-out when both go to the
    // same console.
    std::fflush(stdout);
    if (code != 0 && showError)
        std::fprintf(stderr, "curl: (%d) %s\n", code, problem.c_str());
    // The write-out is printed on failure too, so %{exitcode} and %{http_code} still reach the
    // caller.
    if (!writeOut.empty()) {
        bool toStderr = false;
        const std::string text = WriteOut(writeOut, code, response, redirects, toStderr);
        std::fputs(text.c_str(), toStderr ? stderr : stdout);
    }
    // The process exit code is curl's code for the transfer: 0, or 1, 6, 7, 37, 47 or 52 as set
    // above.
    return code;
}
