// Runs a program with memory that is both writable and executable denied to
// it and its children (the kernel's PR_SET_MDWE, what the unit's
// MemoryDenyWriteExecute= asks of systemd). Exits 77 where the kernel has no
// such setting (before 6.3), so a test can tell that apart.
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#ifndef PR_SET_MDWE
#define PR_SET_MDWE 65
#endif
#ifndef PR_MDWE_REFUSE_EXEC_GAIN
#define PR_MDWE_REFUSE_EXEC_GAIN 1
#endif

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: deny_write_execute PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  if (prctl(PR_SET_MDWE, PR_MDWE_REFUSE_EXEC_GAIN, 0, 0, 0) != 0) {
    std::perror("PR_SET_MDWE");
    return errno == EINVAL ? 77 : 1;
  }
  execvp(argv[1], argv + 1);
  std::perror(argv[1]);
  return 127;
}
