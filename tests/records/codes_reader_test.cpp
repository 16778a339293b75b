// The codes reader against what a user or a hostile input may hand it: comments, devices
// that never end, huge tokens, binary garbage and things that are not files.

#include "records/codes_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using records::kMaxRecordBytes;

// One code to a line, so that line numbers in the expected messages are easy to count: n codes
// take n lines.
std::string codes_lines(int count, int first = 0) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::to_string(first + i) + "\n";
  return text;
}

// Feeds a FIFO with `byte` for as long as anyone reads it, counting what it wrote.
class EndlessPipe {
 public:
  explicit EndlessPipe(char byte) {
    // mkdtemp fills in the X's in place, so the template must be a writable array and not a
    // literal.
    char folder[] = "/tmp/camview-fifo-XXXXXX";
    dir_ = ::mkdtemp(folder);
    path_ = dir_ + "/codes";
    ::mkfifo(path_.c_str(), 0600);
    writer_ = std::thread([this, byte] {
      // Opening a FIFO for writing blocks until someone opens it for reading, so this has to
      // happen on a thread of its own. The loop ends when the reader closes its end and the write
      // fails.
      const int fd = ::open(path_.c_str(), O_WRONLY);
      const std::string chunk(4096, byte);
      while (::write(fd, chunk.data(), chunk.size()) > 0) served_ += chunk.size();
      ::close(fd);
    });
  }
  ~EndlessPipe() {
    // served() may have joined the thread already, and joining twice throws. A reader must have
    // opened and closed the pipe by now, or this waits without end.
    if (writer_.joinable()) writer_.join();
    ::unlink(path_.c_str());
    ::rmdir(dir_.c_str());
  }
  const std::string& path() const { return path_; }
  // What was written, once the reader has closed its end.
  std::size_t served() {
    // The join is also what makes the plain counter fit to read here, as the writer has stopped
    // changing it. Call this once per pipe.
    writer_.join();
    return served_;
  }

 private:
  std::string dir_, path_;
  std::thread writer_;
  std::size_t served_ = 0;
};

// `count` codes 0, 1, 2, ... written ten to a line.
std::string codes_text(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::to_string(i) + (i % 10 == 9 ? "\n" : " ");
  return text;
}

TEST(CodesReader, TakesAnyWhitespaceAndTheWholeSixteenBitRange) {
  // Three codes by hand and 4093 generated ones make the 4096 of a record. The generated ones
  // start again at 0 in place 3, so place 4095 holds 4092.
  const std::string text = "\n  0007\t65535\r\n\n0 \r\n" + codes_text(4093) + "\n\n";
  std::string error;
  const auto read = records::parse_codes(text, &error);
  ASSERT_TRUE(read) << error;
  ASSERT_EQ(read->codes.size(), 4096u);
  EXPECT_EQ(read->codes[0], 7);
  EXPECT_EQ(read->codes[1], 65535);
  EXPECT_EQ(read->codes[2], 0);
  EXPECT_EQ(read->codes[4095], 4092);
}

TEST(CodesReader, RefusesAnythingElseNamingTheLine) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"1 2\n3\nabc\n", "line 3: \"abc\" is not a code (a whole number 0 to 65535)"},
      {"-1", "line 1: \"-1\" is not a code (a whole number 0 to 65535)"},
      {"+1", "line 1: \"+1\" is not a code (a whole number 0 to 65535)"},
      {"1\n1.5", "line 2: \"1.5\" is not a code (a whole number 0 to 65535)"},
      {"0x10", "line 1: \"0x10\" is not a code (a whole number 0 to 65535)"},
      {"12,13", "line 1: \"12,13\" is not a code (a whole number 0 to 65535)"},
      {"7\n65536", "line 2: 65536 is out of range (codes are 0 to 65535)"},
      {"99999999999999999999999",
       "line 1: 99999999999999999999999 is out of range (codes are 0 to 65535)"},
      {codes_text(4095), "line 410: the file ends after 4095 codes; a record has 4096"},
      {codes_text(4097), "line 410: more than 4096 codes"},
      {"", "line 1: the file ends after 0 codes; a record has 4096"},
      {codes_text(4096) + "x", "line 410: \"x\" is not a code (a whole number 0 to 65535)"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(records::parse_codes(c.text, &error));
    EXPECT_EQ(error, c.error);
  }
}

// Every comment is handed on with its line, whether a code came before it, and no line end
// (LF or CR LF); the reader's refusal stops the reading with its message.
TEST(CodesReader, HandsOnEveryCommentWithItsLine) {
  const std::string text =
      "# a header\r\n  # indented\n1 # one\n2#two\n" + codes_lines(4094, 3) + "# tail";
  std::vector<std::tuple<std::int64_t, std::string, bool>> seen;
  const auto note = [&seen](const records::Comment& comment, std::string*) {
    seen.emplace_back(comment.line, std::string(comment.text), comment.after_codes);
    return true;
  };
  std::string error;
  const auto read = records::parse_codes(text, &error, note);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->codes[0], 1);
  EXPECT_EQ(read->codes[1], 2);
  EXPECT_EQ(read->codes[4095], 4096);
  using Seen = std::tuple<std::int64_t, std::string, bool>;
  EXPECT_EQ(seen, (std::vector<Seen>{{1, " a header", false},
                                     {2, " indented", false},
                                     {3, " one", true},
                                     {4, "two", true},
                                     {4099, " tail", true}}));

  // Returning false ends the reading, and what was put in *why becomes the reader's error.
  const auto refuse = [](const records::Comment& comment, std::string* why) {
    *why = "no comment on line " + std::to_string(comment.line);
    return false;
  };
  EXPECT_FALSE(records::parse_codes("1\n# no\n", &error, refuse));
  EXPECT_EQ(error, "no comment on line 2");
}

TEST(CodesReader, EchoesBadTokensCutAndEscaped) {
  // A quoted token must not upset the terminal or the quotes around it: control bytes, quotes and
  // backslashes are shown as \x and two hex digits. More than 32 bytes are cut, with the full
  // length given. The value is still judged on the whole token: the one of 41 bytes shows 32
  // zeros, yet is refused for the 65536 at its end. The length of the whole text comes before all
  // this, so a long run of zeros is not read as the code 0.
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"# header\n5\n\x01\x7f\"\\",
       "line 3: \"\\x01\\x7f\\x22\\x5c\" is not a code (a whole number 0 to 65535)"},
      {std::string(100000, 'a'),
       "line 1: \"" + std::string(32, 'a') +
           "\" (cut; 100000 bytes) is not a code (a whole number 0 to 65535)"},
      {"1\n" + std::string(100000, '9'),
       "line 2: " + std::string(32, '9') +
           " (cut; 100000 bytes) is out of range (codes are 0 to 65535)"},
      {"00000000000000000000000000000000000065536",
       "line 1: 00000000000000000000000000000000 (cut; 41 bytes) is out of range (codes are 0 "
       "to 65535)"},
      {std::string(kMaxRecordBytes + 1, '0'),
       "the file is longer than 1048576 bytes, far more than a record holds"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(records::parse_codes(c.text, &error));
    EXPECT_EQ(error, c.error);
  }
  // Leading zeros within a code are fine.
  std::string error;
  EXPECT_TRUE(records::parse_codes(
      "000000000000000000000000000000000000065535\n" + codes_lines(4095), &error))
      << error;
}

TEST(CodesReader, StopsReadingAnEndlessStreamAtTheBound) {
  ::signal(SIGPIPE, SIG_IGN);  // the writer learns of the closed pipe from its write
  // Each byte keeps the reader in a different state without end: a bad token, a number, blanks,
  // empty lines, a comment. In none of them does it meet a reason to stop but the byte bound.
  for (const char byte : {'\0', '7', ' ', '\n', '#'}) {
    EndlessPipe endless(byte);
    std::string error;
    EXPECT_FALSE(records::read_codes_file(endless.path(), &error));
    EXPECT_EQ(error, "the file is longer than 1048576 bytes, far more than a record holds");
    // Once the reader stops, the writer fills at most the pipe's buffer and is refused.
    EXPECT_LE(endless.served(), kMaxRecordBytes + 2 * 8192 + 65536);
  }
}

TEST(CodesReader, SaysWhyAFileCannotBeRead) {
  // The directory can be opened and fails at the first read, while the missing file fails at the
  // open; both are reported as "cannot read". An empty device is read without trouble and is
  // refused for its content.
  const struct {
    const char* path;
    std::string error;
  } cases[] = {
      {"/dev/zero", "the file is longer than 1048576 bytes, far more than a record holds"},
      {"/", "cannot read: Is a directory"},
      {"/nonexistent/codes.txt", "cannot read: No such file or directory"},
      {"/dev/null", "line 1: the file ends after 0 codes; a record has 4096"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(records::read_codes_file(c.path, &error)) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
}

}  // namespace
