/*
 * Asks for the card's port range through the given ioperm function and turns a failure into a
 * message that tells the user what to do. A kernel without port access is told apart from a
 * refusal, since more privilege would not help there.
 */
#include "port_hw/port_access.h"

#include <sys/io.h>

#include <cerrno>
#include <cstring>

#include "camac/registers.h"

PortGrant grant_card_ports(IopermFunction ioperm_function) {
  // A replacement function must return 0 on success and set errno on failure, as the message
  // depends on it.
  if (ioperm_function(camac::kFirstPort, camac::kPortCount, 1) == 0) return {true, {}};
  return {false, port_refusal_message(errno)};
}

PortGrant grant_card_ports() {
  return grant_card_ports(&ioperm);
}

std::string port_refusal_message(int error) {
  const std::string reason = std::strerror(error);
  const std::string ports = "the I/O ports 0x241-0x24F of the CAMAC interface card";
  if (error == ENOSYS) {
    return "camview-hw: this kernel has no I/O port access (ioperm: " + reason + "), so " + ports +
           " cannot be reached, not even as root. It needs a kernel built with port I/O "
           "support and root or CAP_SYS_RAWIO.";
  }
  if (error == EPERM || error == EACCES) {
    return "camview-hw: access to " + ports + " was refused (" + reason +
           "). It needs root or CAP_SYS_RAWIO: run it with sudo, or once give it the "
           "capability with 'sudo setcap cap_sys_rawio+ep camview-hw'.";
  }
  return "camview-hw: " + ports + " could not be granted (ioperm: " + reason +
         "). It needs root or CAP_SYS_RAWIO.";
}
