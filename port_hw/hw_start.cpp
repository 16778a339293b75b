/*
 * Takes the ports while the privilege is still there, then chooses the user and becomes that user;
 * the first failure returns its status and message.
 */
#include "port_hw/hw_start.h"

#include <sys/io.h>
#include <unistd.h>

#include <cstdlib>

#include "port_hw/privileges.h"

HwStart start_with_card_access() {
  return start_with_card_access(&ioperm);
}

HwStart start_with_card_access(IopermFunction ioperm_function) {
  const PortGrant grant = grant_card_ports(ioperm_function);
  if (!grant.granted) return {kExitNoPortAccess, grant.message};
  const IdentityChoice who =
      identity_to_keep(getuid(), getgid(), std::getenv("SUDO_UID"), std::getenv("SUDO_GID"));
  if (!who.ok) return {kExitPrivilegeDrop, who.message};
  // The ports stay usable afterwards, because ioperm checks privilege only when called.
  const DropResult dropped = drop_privileges(who.identity);
  if (!dropped.ok) return {kExitPrivilegeDrop, dropped.message};
  return {};
}
