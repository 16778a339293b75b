#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "net_crate/crate_module.h"
#include "state/exit_status.h"

namespace net {
namespace {

// The module's path: CAMVIEW_CRATE_MODULE from the folder the program lies in, the same in
// the build tree as where it is installed.
std::string module_path() {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self);
  const std::string program = length > 0 ? std::string(self, static_cast<size_t>(length)) : "";
  const size_t slash = program.rfind('/');
  return (slash == std::string::npos ? std::string(".") : program.substr(0, slash)) +
         "/" CAMVIEW_CRATE_MODULE;
}

}  // namespace

ConnectedCrate load_and_connect_crate(const std::string& name, const CrateChoice& choice,
                                      RecordSource* source, int* status) {
  ConnectedCrate crate;
  const std::string path = module_path();
  // Never closed: the link's code is the module's.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto* entry = module != nullptr
                    ? reinterpret_cast<ConnectCrateEntry>(dlsym(module, kConnectCrateEntry))
                    : nullptr;
  if (entry == nullptr) {
    const char* why = dlerror();
    std::fprintf(stderr, "%s: the crate's client cannot be loaded: %s\n", name.c_str(),
                 why != nullptr ? why : path.c_str());
    *status = kExitReadoutGaveUp;
    return crate;
  }
  entry(name, choice, source, status, &crate);
  return crate;
}

}  // namespace net
