#pragma once

// setenv and unsetenv, which the shared tests use to set TZ, in the Windows
// C runtime's terms; given to every file of the program by the build.
#include <cstdlib>
#include <ctime>

inline int setenv(const char* name, const char* value, int overwrite)
{
    if (overwrite == 0 && std::getenv(name) != nullptr)
        return 0;
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

inline int unsetenv(const char* name)
{
    // An empty value removes the variable.
    return _putenv_s(name, "") == 0 ? 0 : -1;
}
