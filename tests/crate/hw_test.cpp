// The real card's start-up: the port request and the privilege drop. Nothing here reads
// or writes a port.

#include <cap-ng.h>
#include <gtest/gtest.h>
#include <sys/io.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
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
  capng_clear(CAPNG_SELECT_BOTH);
  ASSERT_EQ(capng_get_caps_process(), 0);
  const bool may_have_ports = capng_have_capability(CAPNG_EFFECTIVE, CAP_SYS_RAWIO) != 0;
  if (grant.granted) {
    // Only the capability (which root holds) lets the kernel grant ports.
    EXPECT_TRUE(may_have_ports);
    EXPECT_TRUE(grant.message.empty()) << grant.message;
    // Handed back, so that no later test of this program runs with the ports.
    EXPECT_EQ(ioperm(0x241, 15, 0), 0) << std::strerror(errno);
  } else {
    EXPECT_NE(grant.message.find("0x241-0x24F"), std::string::npos) << grant.message;
  }
}

// A passwd database of three users: 1000 (primary group 1001), 65534 (65534) and 4242,
// whose primary group is root's.
std::optional<gid_t> fake_primary_group(uid_t uid) {
  switch (uid) {
    case 1000:
      return 1001;
    case 65534:
      return 65534;
    case 4242:
      return 0;
    default:
      return std::nullopt;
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
    const char* says;  // part of the refusal
  } cases[] = {
      {0, 0, "1000", "1001", true, 1000, 1001, ""},
      {1000, 100, nullptr, nullptr, true, 1000, 100, ""},
      {1000, 100, "0", "0", true, 1000, 100, ""},  // only root's own SUDO_UID is believed
      {0, 0, nullptr, nullptr, false, 0, 0, "will not run as root"},  // nobody to become
      {0, 0, "0", "0", false, 0, 0, "will not run as root"},
      {0, 0, "1000", nullptr, false, 0, 0, "do not name a user"},
      {0, 0, "10x0", "100", false, 0, 0, "do not name a user"},
      {0, 0, "", "100", false, 0, 0, "do not name a user"},
      {0, 0, "-5", "100", false, 0, 0, "do not name a user"},
      {0, 0, "99999999999999999999", "100", false, 0, 0, "do not name a user"},
      // setresuid and setresgid take -1 as "leave unchanged".
      {0, 0, "4294967295", "1001", false, 0, 0, "do not name a user"},
      {0, 0, "1000", "4294967295", false, 0, 0, "do not name a user"},
      {0, 0, "1234", "1234", false, 0, 0, "SUDO_UID 1234 is no user in the passwd database"},
      {0, 0, "1000", "0", false, 0, 0, "SUDO_GID 0 is the root group"},
      {0, 0, "4242", "0", false, 0, 0, "SUDO_GID 0 is the root group"},
      {0, 0, "1000", "65534", false, 0, 0,
       "SUDO_GID 65534 is not the primary group (1001) of SUDO_UID 1000"},
  };
  for (const auto& c : cases) {
    const IdentityChoice choice =
        identity_to_keep(c.real_uid, c.real_gid, c.sudo_uid, c.sudo_gid, fake_primary_group);
    const std::string label = std::to_string(c.real_uid) + " " + (c.sudo_uid ? c.sudo_uid : "-") +
                              " " + (c.sudo_gid ? c.sudo_gid : "-");
    EXPECT_EQ(choice.ok, c.ok) << label;
    if (c.ok) {
      EXPECT_EQ(choice.identity.uid, c.uid) << label;
      EXPECT_EQ(choice.identity.gid, c.gid) << label;
    } else {
      EXPECT_NE(choice.message.find("root"), std::string::npos) << label;
      EXPECT_NE(choice.message.find(c.says), std::string::npos) << label << ": " << choice.message;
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

// Whether the kernel says this process holds no capability at all.
bool holds_no_capabilities() {
  std::ifstream status("/proc/self/status");
  int zero_sets = 0;
  for (std::string line; std::getline(status, line);) {
    for (const char* set : {"CapInh:", "CapPrm:", "CapEff:", "CapAmb:"}) {
      if (line.rfind(set, 0) == 0) {
        if (line.find_first_not_of("0\t", std::strlen(set)) != std::string::npos) return false;
        ++zero_sets;
      }
    }
  }
  return zero_sets == 4;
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
    return holds_no_capabilities() ? 0 : 5;
  });
  EXPECT_EQ(status, 0);
}

// As after 'setcap cap_sys_rawio+ep': a plain user who holds the port capability.
TEST(Privileges, DropOfThePortCapabilityIsFinal) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand a user the capability";
  const int status = in_child([] {
    capng_clear(CAPNG_SELECT_BOTH);
    capng_update(CAPNG_ADD, static_cast<capng_type_t>(CAPNG_EFFECTIVE | CAPNG_PERMITTED),
                 CAP_SYS_RAWIO);
    if (capng_change_id(65534, 65534, CAPNG_DROP_SUPP_GRP) != 0) return 10;
    if (holds_no_capabilities()) return 11;
    const DropResult dropped = drop_privileges({65534, 65534});
    if (!dropped.ok) return 1;
    if (getuid() != 65534 || getgid() != 65534) return 2;
    return holds_no_capabilities() ? 0 : 5;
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
  // The real passwd database: 65534 is nobody, whose primary group is 65534.
  const struct {
    int ioperm_error;
    const char* sudo_uid;
    const char* sudo_gid;
    int status;
    unsigned id_after;  // uid and gid
  } cases[] = {
      {0, "65534", "65534", 0, 65534},
      {EPERM, "65534", "65534", kExitNoPortAccess, 0},  // refused: nothing else happens
      {0, nullptr, nullptr, kExitPrivilegeDrop, 0},     // plain root has no one to go back to
      {0, "4294967295", "4294967295", kExitPrivilegeDrop, 0},  // "leave unchanged"
      {0, "65534", "0", kExitPrivilegeDrop, 0},                // the root group
  };
  for (const auto& c : cases) {
    const int status = in_child([&c] {
      ioperm_error = c.ioperm_error;
      if (c.sudo_uid != nullptr) {
        setenv("SUDO_UID", c.sudo_uid, 1);
        setenv("SUDO_GID", c.sudo_gid, 1);
      } else {
        unsetenv("SUDO_UID");
        unsetenv("SUDO_GID");
      }
      const HwStart start = start_with_card_access(fake_ioperm);
      if (getuid() != c.id_after || getgid() != c.id_after) return 99;
      return start.status;
    });
    EXPECT_EQ(status, c.status) << (c.sudo_uid ? c.sudo_uid : "-") << " "
                                << (c.sudo_gid ? c.sudo_gid : "-");
  }
}

}  // namespace
