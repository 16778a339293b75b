#include "serve/open_runs.h"

#include <cerrno>

#include "runs/run_writer.h"

namespace serve {

namespace {

// A failure that is the server's want of descriptors, not the file's fault: said as such, and
// never kept, so that the next request reads again.
bool short_of_files(int errno_value) {
  return errno_value == EMFILE || errno_value == ENFILE;
}

constexpr const char* kShortOfFiles = "the server has no file descriptor free just now: try again";

}  // namespace

std::string named(std::string message, const std::string& path, std::string_view name) {
  if (path.empty()) return message;
  for (size_t at = message.find(path); at != std::string::npos; at = message.find(path, at)) {
    message.replace(at, path.size(), name);
    at += name.size();
  }
  return message;
}

OpenRuns::OpenRuns(const ServedFolder& folder, size_t most) : folder_(folder), most_(most) {}

Failure OpenRuns::open(std::string_view name, Opened* opened) {
  std::string error;
  errno = 0;
  std::optional<HeldFile> held = folder_.open_file(name, FileKind::kRun, &error);
  if (!held) return short_of_files(errno) ? Failure{503, kShortOfFiles} : Failure{404, error};
  opened->being_written = runs::being_written(held->fd());
  {
    const std::lock_guard lock(mutex_);
    if (const auto found = kept_.find(name);
        found != kept_.end() && found->second.identity == held->identity() &&
        (opened->being_written || found->second.contents == held->contents())) {
      found->second.used = ++uses_;
      found->second.contents = held->contents();
      opened->run = found->second.run;
      opened->held = std::move(*held);
      return {};
    } else if (found != kept_.end()) {
      // Replaced or rewritten: those reading the old one keep it until they are done.
      kept_.erase(found);
    }
  }
  auto run = std::make_shared<OpenRun>();
  const std::string path = held->path();
  errno = 0;
  if (!run->file.open(path, &error, std::string(name))) {
    if (short_of_files(errno)) return {503, kShortOfFiles};
    return {422, named(error, path, name)};
  }
  run->timing = std::make_unique<runs::RunTiming>(run->file.facts().sample_interval_s);
  const std::lock_guard lock(mutex_);
  // Another request may have opened it meanwhile: the first one kept is every one's.
  auto [at, added] =
      kept_.try_emplace(std::string(name), Kept{held->identity(), held->contents(), run, 0});
  if (!added && at->second.identity != held->identity()) at->second = {held->identity(), held->contents(), run, 0};
  at->second.used = ++uses_;
  opened->run = at->second.run;
  opened->held = std::move(*held);
  while (kept_.size() > most_) {
    auto oldest = kept_.begin();
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
      if (it->second.used < oldest->second.used) oldest = it;
    }
    kept_.erase(oldest);
  }
  return {};
}

}  // namespace serve
