/*
 * Installs an Xlib error handler that drops one kind of error and forwards the rest.
 */
#include "sdl_window/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

XErrorHandler previous_handler = nullptr;

int on_x_error(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previous_handler != nullptr ? previous_handler(display, error) : 0;
}

}  // namespace

void pass_over_late_wakeups() {
  // A second install would save on_x_error as its own predecessor, and forwarding would recurse.
  if (previous_handler != nullptr) return;
  previous_handler = XSetErrorHandler(on_x_error);
}
