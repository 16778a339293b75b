#include "port_hw/privileges.h"

#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

namespace {

template <typename Id>
std::optional<Id> parse_id(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  const char* end = text + std::strlen(text);
  unsigned long value = 0;
  const auto [stop, error] = std::from_chars(text, end, value);
  if (error != std::errc() || stop != end || static_cast<Id>(value) != value) return std::nullopt;
  return static_cast<Id>(value);
}

std::string failed(const char* what) {
  return std::string("camview-hw: could not give up its privileges (") + what + ": " +
         std::strerror(errno) + "); it will not run with them.";
}

// The groups the user belongs to, as a login would give them.
bool set_user_groups(const Identity& to) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(to.uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return initgroups(found->pw_name, to.gid) == 0;
  }
  return setgroups(1, &to.gid) == 0;
}

bool clear_capabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3]{};
  return syscall(SYS_capset, &header, none) == 0;
}

bool holds_capabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct held[_LINUX_CAPABILITY_U32S_3]{};
  if (syscall(SYS_capget, &header, held) != 0) return true;
  for (const auto& word : held) {
    if (word.effective != 0 || word.permitted != 0 || word.inheritable != 0) return true;
  }
  return false;
}

bool is_exactly(const Identity& to) {
  uid_t ruid, euid, suid;
  gid_t rgid, egid, sgid;
  if (getresuid(&ruid, &euid, &suid) != 0 || getresgid(&rgid, &egid, &sgid) != 0) return false;
  return ruid == to.uid && euid == to.uid && suid == to.uid && rgid == to.gid && egid == to.gid &&
         sgid == to.gid;
}

}  // namespace

IdentityChoice identity_to_keep(uid_t real_uid, gid_t real_gid, const char* sudo_uid,
                                const char* sudo_gid) {
  Identity to{real_uid, real_gid};
  if (real_uid == 0 && sudo_uid != nullptr) {
    const auto uid = parse_id<uid_t>(sudo_uid);
    const auto gid = parse_id<gid_t>(sudo_gid);
    if (!uid || !gid) {
      return {false,
              {},
              "camview-hw: SUDO_UID and SUDO_GID do not name a user to go back to; it will "
              "not run as root."};
    }
    to = {*uid, *gid};
  }
  if (to.uid == 0) {
    return {false,
            {},
            "camview-hw: it will not run as root. Start it with sudo from your own account, "
            "or give it CAP_SYS_RAWIO with 'sudo setcap cap_sys_rawio+ep camview-hw' and "
            "run it without sudo."};
  }
  return {true, to, {}};
}

DropResult drop_privileges(const Identity& to) {
  if (to.uid == 0) return {false, "camview-hw: it will not run as root; it will not go on."};
  if (geteuid() == 0 && !set_user_groups(to)) return {false, failed("setgroups")};
  if (setresgid(to.gid, to.gid, to.gid) != 0) return {false, failed("setresgid")};
  if (setresuid(to.uid, to.uid, to.uid) != 0) return {false, failed("setresuid")};
  if (!clear_capabilities()) return {false, failed("capset")};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return {false, failed("no_new_privs")};

  // Every way back must now be closed.
  const bool root_again = setuid(0) == 0 || seteuid(0) == 0;
  const bool root_group_again = to.gid != 0 && (setgid(0) == 0 || setegid(0) == 0);
  if (root_again || root_group_again || !is_exactly(to) || holds_capabilities()) {
    return {false,
            "camview-hw: after giving up its privileges it could still regain them; it will "
            "not go on."};
  }
  return {true, {}};
}
