/*
 * Maps Winsock and name-lookup error codes to short status phrases, with several codes sharing a
 * phrase. Any other code reads "socket error" followed by its number.
 */
#include "socket_error_text.h"

#include <winsock2.h>

std::string SocketErrorText(int code)
{
    switch (code) {
    case WSAECONNREFUSED: return "connection refused";
    // All four lookup failures, lasting or passing, read the same.
    case WSAHOST_NOT_FOUND:
    case WSANO_DATA:
    case WSANO_RECOVERY:
    case WSATRY_AGAIN: return "host not found";
    // A reset is how a daemon that dies mid-conversation usually says goodbye.
    case WSAECONNRESET:
    case WSAECONNABORTED:
    case WSAESHUTDOWN: return "the daemon closed the connection";
    case WSAENETUNREACH:
    case WSAENETDOWN:
    case WSAEHOSTUNREACH:
    case WSAEHOSTDOWN:
    case WSAENETRESET: return "network unreachable";
    case WSAETIMEDOUT: return "connection timed out";
    case WSAEADDRNOTAVAIL: return "address not available";
    case WSAEAFNOSUPPORT: return "address family not supported";
    default: return "socket error " + std::to_string(code);
    }
}
