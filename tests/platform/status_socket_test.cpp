#include "platform/qt/status_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr uid_t kOtherUser = 65534;  // nobody

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "quor_platform_tests";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
}

// A Unix socket bound at `path` by this process.
int Bound(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
  return fd;
}

// Another user's process answering on `path` with a text of its own, as a
// squatter would: it binds there itself (`bindAsOther`), or listens on the
// socket this process bound (owned by this user, served by the other).
pid_t Squatter(const std::string& path, bool bindAsOther) {
  const int bound = bindAsOther ? -1 : Bound(path);
  const pid_t pid = fork();
  if (pid != 0) {
    if (bound >= 0) close(bound);
    return pid;
  }
  if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) _exit(2);
  const int fd = bindAsOther ? Bound(path) : bound;
  if (fd < 0 || listen(fd, 4) != 0) _exit(3);
  // A peer that has gone already (the wait for the socket connects and
  // closes at once) must not end the squatter.
  signal(SIGPIPE, SIG_IGN);
  for (;;) {
    const int c = accept(fd, nullptr, nullptr);
    if (c < 0) _exit(4);
    static const char text[] = "Synchronised : Yes (a squatter's text)\n";
    (void)!write(c, text, sizeof text - 1);
    close(c);
  }
}

struct StatusSocketTest : ::testing::Test {
  std::string dir;
  pid_t squatter = -1;
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to be another user";
    EnsureApplication();
    char name[] = "/tmp/quor-status-test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    ASSERT_EQ(chmod(name, 01777), 0);  // as /tmp is
  }
  void TearDown() override {
    if (squatter > 0) {
      kill(squatter, SIGKILL);
      waitpid(squatter, nullptr, 0);
    }
    if (!dir.empty()) std::system(("rm -rf " + dir).c_str());
  }
  // Waits until the squatter's socket is there to be asked.
  void AwaitListening(const std::string& path) {
    for (int i = 0; i < 200; ++i) {
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
      const bool up = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      close(fd);
      if (up) return;
      usleep(10000);
    }
    FAIL() << "the squatter never listened";
  }
};

// Another user made the socket first (as anyone can in /tmp): `quor
// --status` reads nothing from it and says whose it is, and the server will
// not take the path over.
TEST_F(StatusSocketTest, AnotherUsersSocketIsNeitherAskedNorTaken) {
  const std::string path = dir + "/quor-status-0";
  squatter = Squatter(path, true);
  AwaitListening(path);
  std::string answer, reason;
  EXPECT_FALSE(QueryStatus(path, StatusRequest{}, 1000, answer, reason));
  EXPECT_TRUE(answer.empty());
  EXPECT_NE(reason.find("belongs to uid 65534"), std::string::npos) << reason;

  StatusSocketServer server([](const StatusRequest&) { return std::string("ours"); });
  std::string fault;
  EXPECT_FALSE(server.Listen(path, fault));
  EXPECT_NE(fault.find("belongs to uid 65534"), std::string::npos) << fault;
}

// The path is this user's but another user's process answers on it: the
// answer is not read.
TEST_F(StatusSocketTest, AnAnswerFromAnotherUsersProcessIsNotRead) {
  const std::string path = dir + "/quor-status-0";
  squatter = Squatter(path, false);
  AwaitListening(path);
  std::string answer, reason;
  EXPECT_FALSE(QueryStatus(path, StatusRequest{}, 1000, answer, reason));
  EXPECT_TRUE(answer.empty());
  EXPECT_NE(reason.find("process of uid 65534"), std::string::npos) << reason;
}

// A directory where others may replace the socket is no place for it.
TEST_F(StatusSocketTest, ADirectoryOthersMayWriteIsRefused) {
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  StatusSocketServer server([](const StatusRequest&) { return std::string("ours"); });
  std::string fault;
  EXPECT_FALSE(server.Listen(dir + "/quor-status", fault));
  EXPECT_NE(fault.find("others may replace files"), std::string::npos) << fault;
  ASSERT_EQ(chmod(dir.c_str(), 0700), 0);
  EXPECT_TRUE(server.Listen(dir + "/quor-status", fault)) << fault;
}

}  // namespace
