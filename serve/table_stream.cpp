#include "serve/table_stream.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace serve {

namespace {

// The bytes between the table's thread and the client's: the table writes, and waits while
// `most` are held; the client takes, and waits while none are.
class Pipe final : public files::ByteSink {
 public:
  Pipe(std::string name, size_t most) : name_(std::move(name)), most_(most) {}

  bool write(const void* bytes, size_t size) override {
    if (!error_.empty()) return false;
    const char* from = static_cast<const char*>(bytes);
    std::unique_lock lock(mutex_);
    while (size > 0) {
      changed_.wait(lock, [&] { return gone_ || held_.size() < most_; });
      if (gone_) {
        error_ = "cannot send " + name_ + ": the client has gone";
        return false;
      }
      const size_t n = std::min(size, most_ - held_.size());
      held_.insert(held_.end(), from, from + n);
      from += n;
      size -= n;
      changed_.notify_all();
    }
    return true;
  }
  const std::string& error() const override { return error_; }
  const std::string& path() const override { return name_; }

  // The table's end: whole, or failed.
  void end(Failure failure) {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    failure_ = std::move(failure);
    changed_.notify_all();
  }
  // Waits until the pipe is first full or the table ended; the failure it ended with by then.
  Failure started() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ended_ || held_.size() >= most_; });
    return ended_ ? failure_ : Failure{};
  }
  // The next bytes for the client: 0 at the table's end, kStreamBroken when it failed.
  size_t take(char* into, size_t size) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ended_ || !held_.empty(); });
    if (held_.empty()) return failure_ ? kStreamBroken : 0;
    const size_t n = std::min(size, held_.size());
    std::copy_n(held_.begin(), n, into);
    held_.erase(held_.begin(), held_.begin() + long(n));
    changed_.notify_all();
    return n;
  }
  void leave() {
    const std::lock_guard lock(mutex_);
    gone_ = true;
    changed_.notify_all();
  }
  bool gone() {
    const std::lock_guard lock(mutex_);
    return gone_;
  }

 private:
  std::string name_;
  size_t most_;
  std::string error_;  // the table's thread's own
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<char> held_;
  bool ended_ = false, gone_ = false;
  Failure failure_;
};

// The table's thread, which the client's end of the stream takes with it.
struct Table {
  Pipe pipe;
  std::thread thread;
  Table(const std::string& name, size_t held) : pipe(name, held) {}
  ~Table() {
    pipe.leave();
    if (thread.joinable()) thread.join();
  }
};

}  // namespace

Failure stream_table(const std::string& name, TableFill fill, Stream* stream, size_t held) {
  auto table = std::make_shared<Table>(name, held);
  table->thread = std::thread([pipe = &table->pipe, fill = std::move(fill)] {
    Failure failure = fill(*pipe, [pipe] { return pipe->gone(); });
    if (!failure && !pipe->ok()) failure = {500, pipe->error()};
    pipe->end(std::move(failure));
  });
  if (Failure failure = table->pipe.started()) return failure;
  *stream = [table](char* into, size_t size) { return table->pipe.take(into, size); };
  return {};
}

}  // namespace serve
