#include "sdl_window/key_queue.h"

#include <gtest/gtest.h>

#include <string>

#include "state/key_bytes.h"

namespace {

using sdl_window::KeyQueue;

std::string drain(KeyQueue& queue) {
  std::string bytes;
  while (!queue.empty()) bytes += static_cast<char>(queue.pop());
  return bytes;
}

TEST(KeyQueueTest, KeepsOrderAcrossTheWrap) {
  KeyQueue queue;
  // Move the start of the buffer near its end so that the next bytes wrap round.
  for (std::size_t i = 0; i < KeyQueue::kCapacity - 2; ++i) queue.push('.');
  drain(queue);
  for (char c : std::string("abcdef")) queue.push(static_cast<uint8_t>(c));
  EXPECT_EQ(drain(queue), "abcdef");
  EXPECT_EQ(queue.pop(), 0);
}

TEST(KeyQueueTest, DropsKeysTypedIntoAFullBuffer) {
  KeyQueue queue;
  for (std::size_t i = 0; i < KeyQueue::kCapacity; ++i) EXPECT_TRUE(queue.push('a'));
  EXPECT_FALSE(queue.push('b'));
  EXPECT_EQ(queue.size(), KeyQueue::kCapacity);
  EXPECT_EQ(drain(queue), std::string(KeyQueue::kCapacity, 'a'));
}

// An extended key is 0 and its scan code: with one place left, half of it would leave a
// stray 0 that joins the next key's byte.
TEST(KeyQueueTest, AKeyOfTwoBytesGoesInWholeOrNotAtAll) {
  KeyQueue queue;
  for (std::size_t i = 0; i < KeyQueue::kCapacity - 1; ++i) queue.push('a');
  const uint8_t up[] = {0, 72};
  EXPECT_FALSE(queue.push_key(up, 2));
  EXPECT_EQ(queue.size(), KeyQueue::kCapacity - 1);
  const uint8_t b[] = {'b'};
  EXPECT_TRUE(queue.push_key(b, 1));
  EXPECT_EQ(drain(queue), std::string(KeyQueue::kCapacity - 1, 'a') + "b");

  for (std::size_t i = 0; i < KeyQueue::kCapacity - 2; ++i) queue.push('a');
  EXPECT_TRUE(queue.push_key(up, 2));
  EXPECT_EQ(drain(queue), std::string(KeyQueue::kCapacity - 2, 'a') + std::string("\0H", 2));
}

TEST(KeyQueueTest, TakeRemovesTheFirstMatchOnlyAndKeepsTheRestInOrder) {
  KeyQueue queue;
  for (std::size_t i = 0; i < KeyQueue::kCapacity - 3; ++i) queue.push('.');
  drain(queue);
  for (char c : std::string("x\x1by\x1bz")) queue.push(static_cast<uint8_t>(c));
  EXPECT_TRUE(queue.take(27));
  EXPECT_EQ(drain(queue), "xy\x1bz");
  EXPECT_FALSE(queue.take(27));
}

// A flood of keys during a wait fills the buffer; the Esc typed after it still ends the
// wait, once, and the buffered keys stay as they were.
TEST(KeyQueueTest, AnEscIntoAFullBufferIsSeenOnlyDuringAWait) {
  KeyQueue queue;
  for (std::size_t i = 0; i < KeyQueue::kCapacity; ++i) queue.push('a');
  EXPECT_FALSE(queue.push(key::kEscape));
  EXPECT_FALSE(queue.take_escape());

  queue.watch_escape(true);
  EXPECT_FALSE(queue.push(key::kEscape));
  EXPECT_TRUE(queue.take_escape());
  const uint8_t escape[] = {key::kEscape};  // as the window pushes a key
  EXPECT_FALSE(queue.push_key(escape, 1));
  EXPECT_TRUE(queue.take_escape());
  EXPECT_FALSE(queue.take_escape());
  EXPECT_EQ(queue.size(), KeyQueue::kCapacity);

  // An Esc noted in one wait does not end the next.
  queue.push(key::kEscape);
  queue.watch_escape(false);
  queue.watch_escape(true);
  EXPECT_FALSE(queue.take_escape());
  EXPECT_EQ(drain(queue), std::string(KeyQueue::kCapacity, 'a'));
}

TEST(KeyQueueTest, ABufferedEscIsTakenBeforeANotedOne) {
  KeyQueue queue;
  queue.watch_escape(true);
  queue.push('x');
  queue.push(key::kEscape);
  for (std::size_t i = 2; i < KeyQueue::kCapacity; ++i) queue.push('y');
  queue.push(key::kEscape);
  EXPECT_TRUE(queue.take_escape());
  EXPECT_TRUE(queue.take_escape());
  EXPECT_FALSE(queue.take_escape());
  EXPECT_EQ(queue.size(), KeyQueue::kCapacity - 1);
  EXPECT_EQ(queue.pop(), 'x');
}

}  // namespace
