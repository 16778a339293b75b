#pragma once
// Giving up root, or the port capability, once the ports are granted: the window and
// everything after it run as the user who started the program.

#include <sys/types.h>

#include <optional>
#include <string>

struct Identity {
  uid_t uid = 0;
  gid_t gid = 0;
};

struct IdentityChoice {
  bool ok = false;
  Identity identity;
  std::string message;  // why there is no one safe to become
};

// The primary group of the passwd entry for `uid`; none when there is no entry.
std::optional<gid_t> primary_group_of(uid_t uid);
using PrimaryGroupLookup = std::optional<gid_t> (*)(uid_t uid);

// The user to go back to: the one who ran sudo (SUDO_UID, SUDO_GID, trusted only when
// the real uid is root, as sudo leaves it), otherwise the real user. Root itself is
// refused: the program would keep full privilege for nothing. The sudo user must have a
// passwd entry (looked up through `primary_group`), and SUDO_GID must be that entry's
// primary group and not the root group.
IdentityChoice identity_to_keep(uid_t real_uid, gid_t real_gid, const char* sudo_uid,
                                const char* sudo_gid,
                                PrimaryGroupLookup primary_group = &primary_group_of);

struct DropResult {
  bool ok = false;
  std::string message;  // what failed; empty on success
};

// Becomes `to` for good: supplementary groups (when root), gid and uid (real, effective
// and saved), no capabilities, no new privileges on exec; then checks that root cannot
// be regained. Call it while the process has one thread.
DropResult drop_privileges(const Identity& to);
