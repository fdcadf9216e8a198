#include "platform/linux/serial_open_failure.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// The group that may read and write the device; empty when there is none
// worth joining.
std::string GroupWithAccess(const std::string& device) {
  struct stat st {};
  if (stat(device.c_str(), &st) != 0) return {};
  if ((st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP) || st.st_gid == 0) return {};
  long size = sysconf(_SC_GETGR_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  group entry{};
  group* found = nullptr;
  while (getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  return found != nullptr ? std::string(found->gr_name) : std::string();
}

}  // namespace

SerialOpenFailure DescribeOpenFailure(const std::string& device, int err) {
  SerialOpenFailure failure;
  failure.device = device;
  switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:  // the name is there but no hardware answers behind it
    case EIO:    // a ttyS name without a UART behind it
    case ENOTDIR:
      failure.reason = SerialOpenFailure::Reason::kNoDevice;
      break;
    case EACCES:
    case EPERM:
      failure.reason = SerialOpenFailure::Reason::kNoAccess;
      failure.group = GroupWithAccess(device);
      break;
    case EBUSY:        // another holds it exclusively
    case EWOULDBLOCK:  // another holds its lock
      failure.reason = SerialOpenFailure::Reason::kInUse;
      break;
    default:
      failure.reason = SerialOpenFailure::Reason::kOther;
      break;
  }
  return failure;
}
