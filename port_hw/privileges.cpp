/*
 * Chooses the unprivileged user to run as and moves the process to it for good. identity_to_keep
 * only decides, from the real ids and sudo's variables; drop_privileges acts, through leave_root
 * or leave_capability, and then tries to get root back to prove that it cannot. Doubt counts as
 * failure throughout: an id that does not parse, a failed lookup or a state that cannot be read
 * ends in a refusal with a message.
 */
#include "port_hw/privileges.h"

#include <cap-ng.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

namespace {

// (uid_t)-1 and (gid_t)-1 mean "leave unchanged" to setresuid and setresgid: never an id.
template <typename Id>
std::optional<Id> parse_id(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  const char* end = text + std::strlen(text);
  unsigned long value = 0;
  const auto [stop, error] = std::from_chars(text, end, value);
  // The whole text must be a number that survives narrowing: "1000" passes, "12x" and "-1" do not,
  // and 4294967296, which would narrow to 0 and so to root, fails the round trip.
  if (error != std::errc() || stop != end || static_cast<Id>(value) != value ||
      static_cast<Id>(value) == static_cast<Id>(-1)) {
    return std::nullopt;
  }
  return static_cast<Id>(value);
}

// Reads errno, so it must be called before anything else can change it.
std::string failed(const char* what) {
  return std::string("camview-hw: could not give up its privileges (") + what + ": " +
         std::strerror(errno) + "); it will not run with them.";
}

std::string refused(const std::string& why) {
  return "camview-hw: " + why + "; it will not run as root.";
}

// What capng_change_id's status says went wrong.
const char* change_id_step(int status) {
  switch (status) {
    case -4:
      return "setresgid";
    case -5:
      return "setgroups";
    case -10:
      return "initgroups";
    case -6:
      return "setresuid";
    default:
      return "capng_change_id";
  }
}

// Root goes to the user for good, with the user's groups as a login would give them (or
// none beyond the primary group when the user has no passwd entry) and no capabilities.
const char* leave_root(const Identity& to) {
  // This empties only the library's own record of the capabilities; the process changes when
  // capng_change_id applies it.
  capng_clear(CAPNG_SELECT_BOTH);
  const auto groups = primary_group_of(to.uid) ? CAPNG_INIT_SUPP_GRP : CAPNG_DROP_SUPP_GRP;
  const int status = capng_change_id(static_cast<int>(to.uid), static_cast<int>(to.gid), groups);
  return status == 0 ? nullptr : change_id_step(status);
}

// A user who holds the port capability keeps the real ids, as effective and saved ids too,
// and loses the capability.
const char* leave_capability(const Identity& to) {
  if (setresgid(to.gid, to.gid, to.gid) != 0) return "setresgid";
  if (setresuid(to.uid, to.uid, to.uid) != 0) return "setresuid";
  capng_clear(CAPNG_SELECT_BOTH);
  // The bounding set is left out, because shrinking it takes CAP_SETPCAP, which a user with just
  // the port capability lacks.
  if (capng_apply(CAPNG_SELECT_CAPS) != 0) return "capng_apply";
  return nullptr;
}

bool holds_capabilities() {
  // Capabilities that cannot be read count as held.
  if (capng_get_caps_process() != 0) return true;
  return capng_have_capabilities(CAPNG_SELECT_CAPS) != CAPNG_NONE;
}

// The saved ids matter as much as the others: a saved uid of 0 would let seteuid(0) succeed.
bool is_exactly(const Identity& to) {
  uid_t ruid, euid, suid;
  gid_t rgid, egid, sgid;
  if (getresuid(&ruid, &euid, &suid) != 0 || getresgid(&rgid, &egid, &sgid) != 0) return false;
  return ruid == to.uid && euid == to.uid && suid == to.uid && rgid == to.gid && egid == to.gid &&
         sgid == to.gid;
}

}  // namespace

std::optional<gid_t> primary_group_of(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A lookup error and a missing entry give the same answer, none.
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return std::nullopt;
  }
  return found->pw_gid;
}

IdentityChoice identity_to_keep(uid_t real_uid, gid_t real_gid, const char* sudo_uid,
                                const char* sudo_gid, PrimaryGroupLookup primary_group) {
  Identity to{real_uid, real_gid};
  if (real_uid == 0 && sudo_uid != nullptr) {
    const auto uid = parse_id<uid_t>(sudo_uid);
    const auto gid = parse_id<gid_t>(sudo_gid);
    if (!uid || !gid) {
      return {false, {}, refused("SUDO_UID and SUDO_GID do not name a user to go back to")};
    }
    // When root itself ran sudo, these checks are skipped and the test for uid 0 below refuses it.
    if (*uid != 0) {
      const std::string user = "SUDO_UID " + std::to_string(*uid);
      const auto group = primary_group(*uid);
      if (!group) return {false, {}, refused(user + " is no user in the passwd database")};
      if (*gid == 0) return {false, {}, refused("SUDO_GID 0 is the root group")};
      // With SUDO_UID 1000 whose primary group is 1000, SUDO_GID 1000 is accepted and 27 refused.
      if (*gid != *group) {
        return {false,
                {},
                refused("SUDO_GID " + std::to_string(*gid) + " is not the primary group (" +
                        std::to_string(*group) + ") of " + user)};
      }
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
  // The effective uid decides: a set-user-ID root start may have real uid 1000 and still needs
  // leave_root.
  const char* failed_step = geteuid() == 0 ? leave_root(to) : leave_capability(to);
  if (failed_step != nullptr) return {false, failed(failed_step)};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return {false, failed("no_new_privs")};

  // Every way back must now be closed.
  const bool root_again = setuid(0) == 0 || seteuid(0) == 0;
  // A user whose own group is 0 may rightly set it again, so the group is tried only when to.gid
  // is not 0.
  const bool root_group_again = to.gid != 0 && (setgid(0) == 0 || setegid(0) == 0);
  if (root_again || root_group_again || !is_exactly(to) || holds_capabilities()) {
    return {false,
            "camview-hw: after giving up its privileges it could still regain them; it will "
            "not go on."};
  }
  return {true, {}};
}
