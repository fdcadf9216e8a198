/*
 * Checks whether a Unix socket path and a connected peer belong to the effective user, from file
 * metadata and SO_PEERCRED. Each check that fails returns false with a sentence in `why`.
 */
#include "platform/linux/socket_ownership.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string Uid(uid_t uid) { return "uid " + std::to_string(uid); }

// "sock" gives ".", "/sock" gives "/", "/run/x/sock" gives "/run/x".
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool SocketPathIsOwn(const std::string& path, bool mayBeAbsent, std::string& why) {
  const uid_t me = geteuid();
  const std::string directory = DirectoryOf(path);
  struct stat d {};
  if (stat(directory.c_str(), &d) != 0) {
    why = directory + ": " + std::strerror(errno);
    return false;
  }
  // A directory owned by root is accepted as well as one owned by this user.
  if (d.st_uid != me && d.st_uid != 0) {
    why = "its directory " + directory + " belongs to " + Uid(d.st_uid) + ", not to this user (" + Uid(me) + ")";
    return false;
  }
  // With the sticky bit (as on /tmp), other users cannot remove or rename this user's files, so a
  // writable directory passes.
  if ((d.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (d.st_mode & S_ISVTX) == 0) {
    why = "others may replace files in its directory " + directory;
    return false;
  }
  struct stat s {};
  // lstat does not follow a symbolic link, so a link fails the socket test below.
  if (lstat(path.c_str(), &s) != 0) {
    if (errno == ENOENT && mayBeAbsent) return true;
    why = path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISSOCK(s.st_mode)) {
    why = path + " is not a socket";
    return false;
  }
  if (s.st_uid != me) {
    why = path + " belongs to " + Uid(s.st_uid) + ", not to this user (" + Uid(me) + ")";
    return false;
  }
  return true;
}

bool SocketPeerIsOwn(int fd, std::string& why) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) {
    why = std::string("whose it is cannot be told: ") + std::strerror(errno);
    return false;
  }
  if (peer.uid != geteuid()) {
    why = "it is answered by a process of " + Uid(peer.uid) + ", not of this user (" + Uid(geteuid()) + ")";
    return false;
  }
  return true;
}
