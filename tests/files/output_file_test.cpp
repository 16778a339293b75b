#include "files/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "files/system_calls.h"
#include "files/temporaries.h"

namespace fs = std::filesystem;
using files::OutputFile;
using files::Replace;

namespace {

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/camview-output-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // Nothing but the named files: no temporary file was left behind.
  size_t entries() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }

  fs::path dir_;
};

TEST_F(OutputFileTest, AppearsWholeOnlyWhenCommitted) {
  const auto target = path("out.txt");
  put(target, "old");
  {
    OutputFile out;
    ASSERT_TRUE(out.open(target)) << out.error();
    ASSERT_TRUE(out.write("new "));
    EXPECT_EQ(read(target), "old");
    ASSERT_TRUE(out.write("text"));
    ASSERT_TRUE(out.commit()) << out.error();
  }
  EXPECT_EQ(read(target), "new text");
  EXPECT_EQ(entries(), 1u);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(fs::status(target).permissions(), static_cast<fs::perms>(0666 & ~mask));

  {
    OutputFile abandoned;
    ASSERT_TRUE(abandoned.open(target));
    abandoned.write("half");
  }
  EXPECT_EQ(read(target), "new text");
  EXPECT_EQ(entries(), 1u);
}

// A private file stays private when it is replaced; a new one gets the umask's mode.
TEST_F(OutputFileTest, AReplacedFileKeepsItsMode) {
  const auto target = path("private.rec");
  put(target, "old");
  fs::permissions(target, static_cast<fs::perms>(0600));
  ASSERT_EQ(files::write_file(target, "new"), "");
  EXPECT_EQ(read(target), "new");
  EXPECT_EQ(fs::status(target).permissions(), static_cast<fs::perms>(0600));

  const mode_t mask = ::umask(0);
  ::umask(mask);
  ASSERT_EQ(files::write_file(path("fresh.rec"), "new"), "");
  EXPECT_EQ(fs::status(path("fresh.rec")).permissions(), static_cast<fs::perms>(0666 & ~mask));
}

// A full disk, made with a file-size limit in a child: the write fails, says why, and the
// file that was there is untouched.
TEST_F(OutputFileTest, AFailedWriteLeavesTheOldFile) {
  const auto target = path("picture.png");
  put(target, "good picture");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    bool refused_and_said = false;
    {
      OutputFile out;
      const std::string big(1 << 20, 'x');
      const bool wrote = out.open(target) && out.write(big) && out.commit();
      refused_and_said = !wrote && out.error() == "cannot write " + target + ": File too large";
    }
    ::_exit(refused_and_said ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read(target), "good picture");
  EXPECT_EQ(entries(), 1u);
}

// Finishing writes everything out but renames nothing, so that several files can be
// committed together once all of them are complete.
TEST_F(OutputFileTest, FinishedButNotCommittedLeavesTheOldFile) {
  const auto target = path("trace.txt");
  put(target, "old");
  {
    OutputFile out;
    ASSERT_TRUE(out.open(target));
    ASSERT_TRUE(out.write("new"));
    ASSERT_TRUE(out.finish()) << out.error();
    EXPECT_EQ(read(target), "old");
    EXPECT_EQ(entries(), 2u);
  }
  EXPECT_EQ(read(target), "old");
  EXPECT_EQ(entries(), 1u);

  OutputFile out;
  ASSERT_TRUE(out.open(target));
  ASSERT_TRUE(out.write("new"));
  ASSERT_TRUE(out.finish());
  ASSERT_TRUE(out.commit()) << out.error();
  EXPECT_EQ(read(target), "new");

  OutputFile full;
  ASSERT_TRUE(full.open("/dev/full"));
  full.write(std::string(100, 'x'));  // buffered: the device refuses it at the flush
  EXPECT_FALSE(full.finish());
  EXPECT_EQ(full.error(), "cannot write /dev/full: No space left on device");
  EXPECT_FALSE(full.commit());
}

TEST_F(OutputFileTest, NeverReplacesWhenAskedNotTo) {
  const auto target = path("record.rec");
  put(target, "kept");
  EXPECT_EQ(files::write_file(target, "other", Replace::kNever),
            "cannot write " + target + ": File exists");
  EXPECT_EQ(read(target), "kept");
  EXPECT_EQ(files::write_file(path("new.rec"), "fresh", Replace::kNever), "");
  EXPECT_EQ(read(path("new.rec")), "fresh");
  EXPECT_EQ(entries(), 2u);
}

TEST_F(OutputFileTest, ASymlinkIsReplacedNotFollowed) {
  const auto elsewhere = path("elsewhere");
  put(elsewhere, "precious");
  fs::create_symlink(elsewhere, path("link"));
  ASSERT_EQ(files::write_file(path("link"), "output"), "");
  EXPECT_FALSE(fs::is_symlink(path("link")));
  EXPECT_EQ(read(path("link")), "output");
  EXPECT_EQ(read(elsewhere), "precious");
}

// With standard output sent to a regular file (as root, too), /dev/stdout and its kin are
// written through, and the system's own links stay links.
TEST_F(OutputFileTest, StandardOutputsNamesAreWrittenThroughNotReplaced) {
  const auto log = path("log");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    const bool wrote = files::write_file("/dev/stdout", "one ").empty() &&
                       files::write_file("/proc/self/fd/1", "two").empty();
    ::_exit(wrote ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
  if (!fs::is_symlink("/dev/stdout") && ::geteuid() == 0) {  // put back what a fault broke
    fs::remove("/dev/stdout");
    fs::create_symlink("/proc/self/fd/1", "/dev/stdout");
  }
  EXPECT_EQ(read(log), "two");  // each write opens the file afresh, as a shell's > does
  EXPECT_EQ(entries(), 1u);
}

TEST_F(OutputFileTest, DevicesAreWrittenInPlaceAndChecked) {
  EXPECT_EQ(files::write_file("/dev/full", std::string(100000, 'x')),
            "cannot write /dev/full: No space left on device");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_EQ(files::write_file("/dev/null", "nothing"), "");
  EXPECT_EQ(files::write_file(dir_.string(), "x"),
            "cannot write " + dir_.string() + ": Is a directory");
  EXPECT_EQ(files::write_file(path("no/such/folder/x"), "x"),
            "cannot write " + path("no/such/folder/x") + ": No such file or directory");
}

TEST_F(OutputFileTest, SameOutputSeesThroughSpellings) {
  put(path("a"), "");
  fs::create_symlink(path("a"), path("to-a"));
  const struct {
    std::string x, y;
    bool same;
  } cases[] = {
      {path("a"), path("a"), true},    {path("a"), dir_.string() + "/./a", true},
      {path("a"), path("to-a"), true}, {path("new"), dir_.string() + "//new", true},
      {path("a"), path("b"), false},   {"-", "-", true},
      {"-", path("a"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(files::same_output(c.x, c.y), c.same) << c.x << " " << c.y;
}

// "-" and the paths that reach standard output name one stream, whatever it is: here a
// file, in a child whose standard output was sent there.
TEST_F(OutputFileTest, SameOutputKnowsStandardOutputByItsFile) {
  const auto target = path("stdout.txt");
  put(target, "");
  put(path("other"), "");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(target.c_str(), O_WRONLY);
    if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) ::_exit(2);
    // /proc/self/fd/1 is what /dev/stdout links to.
    const bool right =
        files::same_output("-", "/proc/self/fd/1") && files::same_output("/proc/self/fd/1", "-") &&
        files::same_output("-", target) && files::same_output("/proc/self/fd/1", target) &&
        !files::same_output("-", path("other")) && !files::same_output("-", path("missing"));
    ::_exit(right ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

namespace {

// A file system without RENAME_NOREPLACE, and after that whatever each call is told to do.
struct ForcedCalls : files::SystemCalls {
  int rename_no_replace(const char*, const char*) override {
    errno = EINVAL;
    return -1;
  }
  int link(const char* from, const char* to) override {
    if (link_error == 0) return SystemCalls::link(from, to);
    errno = link_error;
    return -1;
  }
  int fchown(int fd, uid_t owner, gid_t group) override {
    ++fchowns;
    if (fchown_error == 0) return SystemCalls::fchown(fd, owner, group);
    errno = fchown_error;
    return -1;
  }
  // A regular file's sync fails with this error; a folder's is the system's own.
  int fsync(int fd) override {
    struct stat status {};
    if (file_fsync_error != 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
      errno = file_fsync_error;
      return -1;
    }
    return SystemCalls::fsync(fd);
  }
  int link_error = 0;
  int fchown_error = 0;
  int fchowns = 0;
  int file_fsync_error = 0;
};

class ForcedCallsTest : public OutputFileTest {
 protected:
  void SetUp() override {
    OutputFileTest::SetUp();
    files::use_system_calls(&calls_);
  }
  void TearDown() override {
    files::use_system_calls(nullptr);
    OutputFileTest::TearDown();
  }
  ForcedCalls calls_;
};

// Without the flag a hard link takes the name, and fails as the flag would on a taken one.
TEST_F(ForcedCallsTest, WithoutNoReplaceAHardLinkKeepsATakenNameTaken) {
  EXPECT_EQ(files::write_file(path("new.rec"), "fresh", Replace::kNever), "");
  EXPECT_EQ(read(path("new.rec")), "fresh");
  EXPECT_EQ(fs::hard_link_count(path("new.rec")), 1u);
  EXPECT_EQ(files::write_file(path("new.rec"), "other", Replace::kNever),
            "cannot write " + path("new.rec") + ": File exists");
  // Taken between the look at open() and the commit.
  OutputFile late;
  ASSERT_TRUE(late.open(path("late.rec"), Replace::kNever));
  late.write("mine");
  put(path("late.rec"), "theirs");
  EXPECT_FALSE(late.commit());
  EXPECT_EQ(late.error_number(), EEXIST);
  EXPECT_FALSE(late.in_place());
  EXPECT_EQ(read(path("late.rec")), "theirs");
  calls_.link_error = EPERM;  // nor hard links
  EXPECT_EQ(files::write_file(path("none.rec"), "x", Replace::kNever),
            "cannot write " + path("none.rec") + ": Operation not permitted");
  EXPECT_EQ(entries(), 2u);
}

// A file whose own bytes may not be on the disk never takes the name: the good file there
// stays, whether the rename was to replace it or to keep a taken name taken.
TEST_F(ForcedCallsTest, AFileThatCannotBeSyncedLeavesTheOldOne) {
  const auto target = path("record.rec");
  put(target, "good");
  calls_.file_fsync_error = EIO;
  for (const Replace replace : {Replace::kAllowed, Replace::kNever}) {
    OutputFile out;
    ASSERT_TRUE(out.open(replace == Replace::kNever ? path("fresh.rec") : target, replace));
    ASSERT_TRUE(out.write("new"));
    EXPECT_FALSE(out.finish());
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(out.error(), "cannot write " + out.path() + ": Input/output error");
    EXPECT_EQ(out.error_number(), EIO);
    EXPECT_FALSE(out.in_place());
  }
  EXPECT_EQ(read(target), "good");
  EXPECT_EQ(entries(), 1u);
  EXPECT_EQ(files::write_file(target, "new"), "cannot write " + target + ": Input/output error");
  EXPECT_EQ(read(target), "good");
}

// A replaced file keeps its owner and group where the program may give them; where it may
// not, the file is still written, as its own.
TEST_F(ForcedCallsTest, AReplacedFileKeepsItsOwnerWhereItMay) {
  const auto target = path("u.png");
  put(target, "old");
  fs::permissions(target, static_cast<fs::perms>(0640));
  const uid_t nobody = 65534;
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(target.c_str(), nobody, nobody), 0);
  }
  struct stat before {};
  ASSERT_EQ(::stat(target.c_str(), &before), 0);
  ASSERT_EQ(files::write_file(target, "new"), "");
  struct stat after {};
  ASSERT_EQ(::stat(target.c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_mode & 0777, 0640u);

  calls_.fchown_error = EPERM;
  calls_.fchowns = 0;
  ASSERT_EQ(files::write_file(target, "newer"), "");
  EXPECT_EQ(read(target), "newer");
  EXPECT_EQ(calls_.fchowns, before.st_uid == ::geteuid() && before.st_gid == ::getegid() ? 0 : 2);
  EXPECT_EQ(fs::status(target).permissions(), static_cast<fs::perms>(0640));
  // A file of the program's own asks for no change.
  calls_.fchowns = 0;
  ASSERT_EQ(files::write_file(path("own"), "x"), "");
  ASSERT_EQ(files::write_file(path("own"), "y"), "");
  EXPECT_EQ(calls_.fchowns, 0);
}

// A link at the name is the name's: replaced, whether it leads to a FIFO (which would hold
// the writer up with no reader) or to a file, which keeps its owner and mode to itself.
TEST_F(OutputFileTest, ALinkToAFifoOrADeviceIsReplaced) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  // A reader, so that a writer that followed the link would write rather than wait.
  const int reader = ::open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  fs::create_symlink(path("fifo"), path("out.csv"));
  fs::create_symlink("/dev/full", path("full.csv"));
  put(path("private"), "secret");
  fs::permissions(path("private"), static_cast<fs::perms>(0600));
  fs::create_symlink(path("private"), path("to-private"));
  for (const char* name : {"out.csv", "full.csv", "to-private"}) {
    ASSERT_EQ(files::write_file(path(name), "table"), "") << name;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path(name)))) << name;
    EXPECT_EQ(read(path(name)), "table");
  }
  EXPECT_TRUE(fs::is_fifo(path("fifo")));
  char nothing[8];
  EXPECT_LE(::read(reader, nothing, sizeof nothing), 0);  // nothing went into the FIFO
  ::close(reader);
  EXPECT_EQ(read(path("private")), "secret");
}

// A name the file system takes is taken, however little room it leaves for the temporary's
// longer one; a longer name is refused before anything is written.
TEST_F(OutputFileTest, NamesUpToTheLongestAreWritten) {
  for (const size_t length : {247u, 248u, 255u}) {
    const std::string name(length, 'n');
    EXPECT_EQ(files::write_file(path(name), "x"), "") << length;
    EXPECT_EQ(read(path(name)), "x");
  }
  EXPECT_EQ(files::write_file(path(std::string(256, 'n')), "x"),
            "cannot write " + path(std::string(256, 'n')) + ": File name too long");
  EXPECT_EQ(entries(), 3u);
}

// Every signal that ends the program removes the temporary files it has open, then ends it
// as it would have; a signal the program was started to ignore stays ignored.
TEST_F(OutputFileTest, AnEndingSignalTakesTheTemporariesWithIt) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      files::remove_temporaries_on_ending_signals();
      OutputFile first, second;
      if (!first.open(path("a.png")) || !second.open(path("b.rec"), Replace::kNever)) ::_exit(2);
      first.write("half");
      ::raise(signal_number);
      ::_exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << signal_number;
    EXPECT_EQ(entries(), 0u) << strsignal(signal_number);
  }
  // exit() passes over the destructors, not over the temporaries.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGHUP, SIG_IGN);
    files::remove_temporaries_on_ending_signals();
    static OutputFile left;
    if (!left.open(path("c.csv"))) ::_exit(2);
    ::raise(SIGHUP);
    std::exit(entries() == 1 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(entries(), 0u);
}

}  // namespace
