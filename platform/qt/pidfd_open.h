#pragma once

#include <sys/types.h>

// How the Linux runner gets a pidfd for its child: the system call, unless a
// test puts in one that fails as it does before Linux 5.3 or under a seccomp
// filter. Gives back the one it replaces.
using PidfdOpenFunction = int (*)(pid_t pid);
PidfdOpenFunction ReplacePidfdOpen(PidfdOpenFunction open);
