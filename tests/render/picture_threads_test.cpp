// Pictures drawn on many threads at once are the pictures drawn one at a time: each drawing
// runs the program over a state of its own, beside a bench of its own.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "reading/record_picture.h"
#include "raster/framebuffer.h"
#include "records/record_file.h"
#include "state/state.h"

namespace {

records::Record record_of(int n) {
  records::Record record;
  record.info.source = RecordSource::kSimulatedBench;
  for (int i = 0; i < N_max; ++i) {
    const double wave = std::sin(i * (n + 1) * 0.013) + 0.3 * std::sin(i * (3 * n + 5) * 0.002);
    record.codes.push_back(static_cast<uint16_t>(2048 + 1500 * wave / 1.3));
  }
  return record;
}

struct Drawn {
  raster::Framebuffer picture;
  float E_masshtab = 0;
  float ksi[3] = {};
};

Drawn draw(int n, const std::string& keys) {
  reading::RecordPicture drawing;
  std::string error;
  EXPECT_TRUE(drawing.draw(record_of(n), keys, &error)) << error;
  Drawn drawn{drawing.picture(), drawing.state().E_masshtab, {}};
  for (int i = 0; i < 3; ++i) drawn.ksi[i] = drawing.state().ksi[i];
  return drawn;
}

bool same(const Drawn& a, const Drawn& b) {
  return std::equal(a.picture.data(), a.picture.data() + raster::kWidth * raster::kHeight,
                    b.picture.data()) &&
         a.E_masshtab == b.E_masshtab && std::equal(a.ksi, a.ksi + 3, b.ksi);
}

TEST(PictureThreads, ManyAtOnceEqualEachAlone) {
  // Turns, scales, a readout from the bench and the panning mode: every part of the state.
  const std::vector<std::string> keys = {"",          "x<left><left><left>p", "<up><up>",
                                         "r",         "z<right>p<down>",      "m<right><up>p",
                                         "y<left>pr", "<down><down><down>"};
  constexpr int kRecords = 6;
  std::vector<Drawn> alone;
  for (int n = 0; n < kRecords; ++n) {
    for (const std::string& k : keys) alone.push_back(draw(n, k));
  }
  // Different records drawn side by side would each show in the others' pictures if any
  // part of the drawing were shared.
  ASSERT_FALSE(same(alone[0], alone[keys.size()]));

  constexpr int kThreads = 8;
  constexpr int kRounds = 3;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        // Each thread in an order of its own, so that different records overlap.
        for (size_t j = 0; j < alone.size(); ++j) {
          const size_t at = (j * 7 + size_t(t) * 5 + size_t(round)) % alone.size();
          const Drawn drawn = draw(int(at / keys.size()), keys[at % keys.size()]);
          if (!same(drawn, alone[at])) ++wrong[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
