// Watches camview's window on an X display through the DAMAGE extension and presses keys
// through XTEST, so the times it reports are those of pixels arriving at the X server.
//
//   window_probe launch PROGRAM [ARGS...]
//       starts PROGRAM and prints "pid P", "window W" and "launch_to_picture_ms T": from the
//       start to the change of the window that shows a picture (more than a few pixels not
//       black), as it reaches the probe; the probe's own look at the pixels after it is not
//       counted. PROGRAM keeps running.
//   window_probe keys WINDOW PID COUNT
//       presses up and down in turn, COUNT times, each once the window has settled, and
//       prints "key_to_pixels_median_ms T" (press to the first change of the window),
//       "busy_seconds S" and "busy_ticks N" (PID's processor time, all threads, in clock
//       ticks, over those S seconds), for the caller to take the idle share off.
//   window_probe follow WINDOW COUNT WRITER [ARGS...]
//       runs WRITER ARGS... --sim-seed=N, COUNT times, each once the window has settled: a
//       writer that adds one record to the run the window follows. Prints
//       "follow_writer_to_pixels_median_ms T", from the writer's start to the first change
//       of the window: more than from its flush of the record, which comes before it ends.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "window_probe: %s\n", what);
  std::exit(1);
}

// Waits up to timeout_ms for an X event; false when none came.
bool next_event(Display* display, XEvent* event, double timeout_ms) {
  const auto start = Clock::now();
  for (;;) {
    if (XPending(display) > 0) {
      XNextEvent(display, event);
      return true;
    }
    const double left = timeout_ms - ms_since(start);
    if (left <= 0) return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left) + 1);
  }
}

// Whether more than `enough` pixels of a window are not black: the picture is there. The
// image's own rows are read, which takes a small part of the time XGetPixel would.
bool lit(Display* display, Window window, long enough) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  long count = 0;
  const uint32_t mask = image->depth >= 32 ? ~uint32_t{0} : (uint32_t{1} << image->depth) - 1;
  for (int y = 0; y < image->height && count <= enough; ++y) {
    if (image->bits_per_pixel == 32) {
      const char* row = image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line;
      for (int x = 0; x < image->width; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, row + 4 * x, 4);
        count += (pixel & mask) != 0 ? 1 : 0;
      }
    } else {
      for (int x = 0; x < image->width; ++x) count += XGetPixel(image, x, y) != 0 ? 1 : 0;
    }
  }
  XDestroyImage(image);
  return count > enough;
}

bool x_failed = false;
int note_x_error(Display*, XErrorEvent*) {
  x_failed = true;
  return 0;
}

// An ordinary window of the program's own: not an input-only or override-redirect helper.
bool is_picture_window(Display* display, Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(display, window, &attributes) != 0 &&
         attributes.c_class == InputOutput && !attributes.override_redirect &&
         attributes.width >= 320;
}

int damage_event_base(Display* display) {
  int event_base = 0, error_base = 0;
  if (!XDamageQueryExtension(display, &event_base, &error_base)) die("no DAMAGE extension");
  return event_base;
}

int launch(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) die("cannot open the display");
  XSetErrorHandler(note_x_error);
  const int damage_notify = damage_event_base(display) + XDamageNotify;
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[0], argv);
    _exit(127);
  }
  (void)argc;
  // SDL maps a short-lived window of its own first, so every window made is watched until
  // one shows the picture. Each is watched from its creation, so no drawing escapes; one seen
  // first when it is mapped (made before the probe looked) is looked at then.
  Window window = 0;
  double shown_ms = 0;
  std::vector<Window> watched;
  const auto watch = [&](Window w) {
    if (std::find(watched.begin(), watched.end(), w) != watched.end() ||
        !is_picture_window(display, w)) {
      return false;
    }
    x_failed = false;
    XDamageCreate(display, w, XDamageReportNonEmpty);
    XSync(display, False);
    if (x_failed) return false;
    watched.push_back(w);
    return true;
  };
  while (window == 0) {
    XEvent event;
    if (!next_event(display, &event, 20000)) die("no picture within 20 s");
    // The time the window's change reached the probe, before it looks at the pixels.
    const double at_ms = ms_since(start);
    Window changed = 0;
    if (event.type == CreateNotify) {
      watch(event.xcreatewindow.window);
    } else if (event.type == MapNotify && watch(event.xmap.window)) {
      changed = event.xmap.window;
    } else if (event.type == damage_notify) {
      const auto* notify = reinterpret_cast<const XDamageNotifyEvent*>(&event);
      XDamageSubtract(display, notify->damage, None, None);
      changed = notify->drawable;
    }
    if (changed != 0 && lit(display, changed, 1000)) {
      window = changed;
      shown_ms = at_ms;
    }
  }
  std::printf("pid %d\nwindow %lu\nlaunch_to_picture_ms %.2f\n", pid, window, shown_ms);
  XCloseDisplay(display);
  return 0;
}

long cpu_ticks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command name, which is in parentheses and may hold spaces.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int n = 3; fields >> field; ++n) {
    if (n == 14) utime = std::stol(field);
    if (n == 15) {
      stime = std::stol(field);
      break;
    }
  }
  return utime + stime;
}

// Takes damage events until none has come for quiet_ms.
void settle(Display* display, Damage damage, int damage_notify, double quiet_ms) {
  XEvent event;
  while (next_event(display, &event, quiet_ms)) {
    if (event.type == damage_notify) XDamageSubtract(display, damage, None, None);
  }
}

int keys(Window window, pid_t pid, int count) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) die("cannot open the display");
  const int damage_notify = damage_event_base(display) + XDamageNotify;
  int major = 0, minor = 0, event_base = 0, error_base = 0;
  if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) die("no XTEST");
  XRaiseWindow(display, window);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
  XSync(display, False);
  settle(display, damage, damage_notify, 200);

  const KeyCode up = XKeysymToKeycode(display, XK_Up);
  const KeyCode down = XKeysymToKeycode(display, XK_Down);
  std::vector<double> latencies;
  const long ticks_before = cpu_ticks(pid);
  const auto start = Clock::now();
  for (int n = 0; n < count; ++n) {
    const KeyCode key = n % 2 == 0 ? up : down;
    const auto pressed = Clock::now();
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XFlush(display);
    XEvent event;
    for (;;) {
      if (!next_event(display, &event, 5000)) die("a key changed nothing within 5 s");
      if (event.type == damage_notify) break;
    }
    latencies.push_back(ms_since(pressed));
    XDamageSubtract(display, damage, None, None);
    settle(display, damage, damage_notify, 30);
  }
  const double seconds = ms_since(start) / 1000;
  const long ticks = cpu_ticks(pid) - ticks_before;
  std::sort(latencies.begin(), latencies.end());
  std::printf("key_to_pixels_median_ms %.2f\nbusy_seconds %.3f\nbusy_ticks %ld\n",
              latencies[latencies.size() / 2], seconds, ticks);
  XDamageDestroy(display, damage);
  XCloseDisplay(display);
  return 0;
}

int follow(Window window, int count, char** writer) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) die("cannot open the display");
  const int damage_notify = damage_event_base(display) + XDamageNotify;
  const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
  XSync(display, False);
  settle(display, damage, damage_notify, 200);
  std::vector<char*> args;
  for (char** arg = writer; *arg != nullptr; ++arg) args.push_back(*arg);
  std::string seed;
  args.push_back(nullptr);
  args.push_back(nullptr);
  std::vector<double> latencies;
  for (int n = 0; n < count; ++n) {
    // Each record another, so that the picture changes as well as the strip.
    seed = "--sim-seed=" + std::to_string(n + 1);
    args[args.size() - 2] = seed.data();
    const auto started = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      const int null_fd = open("/dev/null", O_WRONLY);
      dup2(null_fd, STDOUT_FILENO);
      execvp(args[0], args.data());
      _exit(127);
    }
    XEvent event;
    for (;;) {
      if (!next_event(display, &event, 5000)) die("a new record changed nothing within 5 s");
      if (event.type == damage_notify) break;
    }
    latencies.push_back(ms_since(started));
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) die("the writer failed");
    XDamageSubtract(display, damage, None, None);
    settle(display, damage, damage_notify, 50);
  }
  std::sort(latencies.begin(), latencies.end());
  std::printf("follow_writer_to_pixels_median_ms %.2f\n", latencies[latencies.size() / 2]);
  XDamageDestroy(display, damage);
  XCloseDisplay(display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::strcmp(argv[1], "follow") == 0) {
    return follow(std::strtoul(argv[2], nullptr, 0), std::max(1, std::atoi(argv[3])), argv + 4);
  }
  if (argc >= 3 && std::strcmp(argv[1], "launch") == 0) return launch(argc - 2, argv + 2);
  if (argc == 5 && std::strcmp(argv[1], "keys") == 0) {
    return keys(std::strtoul(argv[2], nullptr, 0), static_cast<pid_t>(std::atoi(argv[3])),
                std::max(1, std::atoi(argv[4])));
  }
  std::fprintf(stderr,
               "usage: window_probe launch PROGRAM [ARGS...]\n"
               "       window_probe keys WINDOW PID COUNT\n"
               "       window_probe follow WINDOW COUNT WRITER [ARGS...]\n");
  return 2;
}
