#pragma once
#include <string>

// Whose a Unix socket is. A socket in a directory that others may write to
// (/tmp) can be made by anyone first; these checks keep one user's program
// from taking another user's socket for its own.

// Whether `path` may be this user's socket: its directory lets no other
// user put or replace a file there (owned by this user or root, and not
// writable by others unless sticky), and the path is either absent (when
// `mayBeAbsent`) or a socket owned by this user (a symbolic link is not).
// False with why otherwise.
bool SocketPathIsOwn(const std::string& path, bool mayBeAbsent, std::string& why);

// Whether the process at the other end of the connected Unix socket `fd`
// runs as this user (SO_PEERCRED). False with why otherwise.
bool SocketPeerIsOwn(int fd, std::string& why);
