// The real card's start-up: the port request and the privilege drop. Nothing here reads
// or writes a port.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "port_hw/hw_start.h"
#include "port_hw/port_access.h"
#include "port_hw/privileges.h"

namespace {

struct IopermCall {
  unsigned long from, count;
  int turn_on;
  int calls;
};
IopermCall last_ioperm{};
int ioperm_error = 0;

int fake_ioperm(unsigned long from, unsigned long count, int turn_on) {
  last_ioperm = {from, count, turn_on, last_ioperm.calls + 1};
  if (ioperm_error == 0) return 0;
  errno = ioperm_error;
  return -1;
}

TEST(PortAccess, AsksForExactlyTheCardsPorts) {
  last_ioperm = {};
  ioperm_error = 0;
  const PortGrant grant = grant_card_ports(fake_ioperm);
  EXPECT_TRUE(grant.granted);
  EXPECT_TRUE(grant.message.empty());
  EXPECT_EQ(last_ioperm.calls, 1);
  EXPECT_EQ(last_ioperm.from, 0x241u);
  EXPECT_EQ(last_ioperm.count, 15u);
  EXPECT_EQ(last_ioperm.turn_on, 1);
}

TEST(PortAccess, RefusalNamesThePortsAndThePrivilegeNeeded) {
  const struct {
    int error;
    const char* says;
  } cases[] = {
      {EPERM, "setcap cap_sys_rawio+ep"},
      {ENOSYS, "this kernel has no I/O port access"},
      {EINVAL, "could not be granted"},
  };
  for (const auto& c : cases) {
    ioperm_error = c.error;
    const PortGrant grant = grant_card_ports(fake_ioperm);
    EXPECT_FALSE(grant.granted);
    EXPECT_EQ(grant.message, port_refusal_message(c.error));
    for (const char* part : {"0x241-0x24F", "root or CAP_SYS_RAWIO", c.says}) {
      EXPECT_NE(grant.message.find(part), std::string::npos) << grant.message;
    }
  }
}

TEST(PortAccess, RealRequestEitherSucceedsOrExplainsItself) {
  // ioperm grants access but reads and writes nothing; here it is usually refused.
  const PortGrant grant = grant_card_ports();
  if (!grant.granted) {
    EXPECT_NE(grant.message.find("0x241-0x24F"), std::string::npos) << grant.message;
  }
}

TEST(Privileges, ChoosesTheUserBehindSudoOrTheRealUser) {
  const struct {
    uid_t real_uid;
    gid_t real_gid;
    const char* sudo_uid;
    const char* sudo_gid;
    bool ok;
    uid_t uid;
    gid_t gid;
  } cases[] = {
      {0, 0, "1000", "1001", true, 1000, 1001},
      {1000, 100, nullptr, nullptr, true, 1000, 100},
      {1000, 100, "0", "0", true, 1000, 100},  // only root's own SUDO_UID is believed
      {0, 0, nullptr, nullptr, false, 0, 0},   // plain root keeps nothing safe to become
      {0, 0, "0", "0", false, 0, 0},
      {0, 0, "1000", nullptr, false, 0, 0},
      {0, 0, "10x0", "100", false, 0, 0},
      {0, 0, "", "100", false, 0, 0},
      {0, 0, "-5", "100", false, 0, 0},
      {0, 0, "99999999999999999999", "100", false, 0, 0},
  };
  for (const auto& c : cases) {
    const IdentityChoice choice = identity_to_keep(c.real_uid, c.real_gid, c.sudo_uid, c.sudo_gid);
    const std::string label = std::to_string(c.real_uid) + " " + (c.sudo_uid ? c.sudo_uid : "-") +
                              " " + (c.sudo_gid ? c.sudo_gid : "-");
    EXPECT_EQ(choice.ok, c.ok) << label;
    if (c.ok) {
      EXPECT_EQ(choice.identity.uid, c.uid) << label;
      EXPECT_EQ(choice.identity.gid, c.gid) << label;
    } else {
      EXPECT_NE(choice.message.find("root"), std::string::npos) << label;
    }
  }
}

// Runs `body` in a forked child and returns its exit status, so the test process keeps
// its own identity.
template <typename Body>
int in_child(Body body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(Privileges, DropFromRootIsFinal) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to leave";
  const int status = in_child([] {
    const DropResult dropped = drop_privileges({65534, 65534});
    if (!dropped.ok) return 1;
    uid_t r, e, s;
    gid_t rg, eg, sg;
    getresuid(&r, &e, &s);
    getresgid(&rg, &eg, &sg);
    if (r != 65534 || e != 65534 || s != 65534 || rg != 65534 || eg != 65534 || sg != 65534) {
      return 2;
    }
    if (setuid(0) == 0 || setgid(0) == 0) return 3;
    gid_t groups[64];
    const int count = getgroups(64, groups);
    for (int i = 0; i < count; ++i) {
      if (groups[i] == 0) return 4;
    }
    return 0;
  });
  EXPECT_EQ(status, 0);
}

TEST(Privileges, NeverDropsToRoot) {
  const DropResult dropped = drop_privileges({0, 0});  // refused before anything changes
  EXPECT_FALSE(dropped.ok);
  EXPECT_NE(dropped.message.find("root"), std::string::npos);
}

TEST(HwStart, PortsFirstThenBackToTheSudoUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to leave";
  const struct {
    int ioperm_error;
    const char* sudo_uid;
    int status;
    uid_t uid_after;
  } cases[] = {
      {0, "65534", 0, 65534},
      {EPERM, "65534", kExitNoPortAccess, 0},  // refused: nothing else happens
      {0, nullptr, kExitPrivilegeDrop, 0},     // plain root has no one to go back to
  };
  for (const auto& c : cases) {
    const int status = in_child([&c] {
      ioperm_error = c.ioperm_error;
      if (c.sudo_uid != nullptr) {
        setenv("SUDO_UID", c.sudo_uid, 1);
        setenv("SUDO_GID", c.sudo_uid, 1);
      } else {
        unsetenv("SUDO_UID");
        unsetenv("SUDO_GID");
      }
      const HwStart start = start_with_card_access(fake_ioperm);
      if (getuid() != c.uid_after) return 99;
      return start.status;
    });
    EXPECT_EQ(status, c.status) << (c.sudo_uid ? c.sudo_uid : "no sudo");
  }
}

}  // namespace
