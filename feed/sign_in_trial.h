#pragma once

#include <string>

#include "credentials.h"
#include "service_session.h"

// One sign-in with `credentials` at `tokenUrl`, apart from any session (the
// account dialog's Test): what the token endpoint answered, and nothing of
// what the poll would do about it, since a trial changes nothing.
std::string SignInTrial(const Credentials& credentials, const std::string& tokenUrl, const CurlRunner& run);

// What SignInTrial says when a token came.
inline constexpr const char* kSignInWorks = "Sign-in works: the service gave a token.";
