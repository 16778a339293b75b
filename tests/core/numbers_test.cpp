// The numbers the picture is built from: test signal, basis, projection, rotation,
// amplitudes and bar heights, each to the last bit the system promises.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "app/test_signal.h"
#include "chart/integral.h"
#include "program_run.h"
#include "state/numeric.h"
#include "state/state.h"
#include "tests/core/test_state.h"
#include "view/projection.h"

namespace {

// The value is narrowed to float, the type the record stores, so the level -0.1 is already
// slightly off before any sum is taken. Nothing but U changes; callers set the scale themselves.
void fill_record(const std::function<double(int)>& signal) {
  for (int16_t i = 0; i < N_max; ++i) s.U[i] = static_cast<float>(signal(i));
}

TEST(TestSignal, SamplesAsStored) {
  // The expected values fit a sine of one cycle in the first 1024 samples and two in the next.
  // Sample 512 misses zero by -3.26e-7, and sample 1024 by four times as much with the sign
  // turned; had the first frequency gone on, it would miss by only twice as much.
  fill_test_signal(s);
  EXPECT_EQ(s.U[0], 0.0f);
  EXPECT_EQ(s.U[256], 1.0f);
  EXPECT_FLOAT_EQ(s.U[512], -3.2584137e-7f);
  EXPECT_EQ(s.U[768], -1.0f);
  EXPECT_FLOAT_EQ(s.U[1024], 1.3033655e-6f);  // the first sample of the second quarter
  EXPECT_FLOAT_EQ(s.U[1025], 0.012272843f);
  EXPECT_FLOAT_EQ(s.U[4095], -0.049046852f);
}

// Both vectors have length 1 but are not perpendicular: their dot product is about 0.037. The
// tolerance of 6e-8 is about one float step for components between 0.5 and 1.
TEST(Basis, NormalisedAtStartUp) {
  reset_view_state(s);
  norm_ksi_eta(s);
  const float ksi_unit[3] = {-0.6374038f, 0.7641045f, -0.0993006f};
  const float eta_unit[3] = {0.2966202f, 0.1737118f, -0.9390638f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(s.ksi[i], ksi_unit[i], 6e-8) << i;
    EXPECT_NEAR(s.eta[i], eta_unit[i], 6e-8) << i;
  }
}

struct ScenePoint {
  float x, y, z;
  int16_t screen_x, screen_y;
};

TEST(Projection, StartUpViewPutsPointsWhereExpected) {
  reset_view_state(s);
  norm_ksi_eta(s);
  const ScenePoint points[] = {{0, 0, 0, 350, 280},
                               {400, 0, 0, 95, 398},
                               {0, 300, 0, 579, 332},
                               {0, 0, 220, 328, 73},
                               {400, 300, 220, 302, 244}};
  for (const auto& p : points) {
    const float q[3] = {p.x, p.y, p.z};
    float on_screen[2];
    get_q(s, q, on_screen);
    // get_q gives an offset from the centre, not a pixel. For (400, 0, 0) the x sum is 350 -
    // 254.96 = 95.04, which the cast cuts to 95.
    EXPECT_EQ(static_cast<int16_t>(s.x_center + on_screen[0]), p.screen_x) << p.x << " " << p.y;
    EXPECT_EQ(static_cast<int16_t>(s.y_center + on_screen[1]), p.screen_y) << p.x << " " << p.y;
  }
  // (400, 0, 0) lands at y 398.65: truncated, not rounded.
  const float x_end[3] = {400, 0, 0};
  float q[2];
  get_q(s, x_end, q);
  // Checks that the fraction is really there; without it, the 398 expected above could also come
  // from a sum just over 398.
  EXPECT_NEAR(s.y_center + q[1], 398.65, 0.01);
}

struct RotationCase {
  const char* keys;
  float ksi[3], eta[3];
};

// The expected numbers are the start-up basis turned by 0.05 radian. About z, ksi[0] becomes
// -0.6374 * cos 0.05 - 0.7641 * sin 0.05 = -0.6748, and the component along the turning axis stays
// as it was.
TEST(Rotation, OneLeftArrowAboutEachAxis) {
  const RotationCase cases[] = {
      {"z\0K", {-0.6747965f, 0.7312927f, -0.0993006f}, {0.2875675f, 0.1883195f, -0.9390638f}},
      {"x\0K", {-0.6374038f, 0.7681126f, -0.0609872f}, {0.2966202f, 0.2204283f, -0.9292082f}},
      {"y\0K", {-0.6415702f, 0.7641045f, -0.0673196f}, {0.2493158f, 0.1737118f, -0.9527150f}},
  };
  for (const auto& c : cases) {
    // The length is given because the second byte is zero: built from the pointer alone, the
    // string would end after the axis letter.
    ProgramRun run(std::string(c.keys, 3));
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(s.ksi[i], c.ksi[i], 6e-8) << c.keys[0] << " ksi " << i;
      EXPECT_NEAR(s.eta[i], c.eta[i], 6e-8) << c.keys[0] << " eta " << i;
    }
  }
}

// Compared exactly, since a tolerance would hide a third component that is recomputed or rescaled
// at each turn about z.
TEST(Rotation, UnchangedComponentKeepsEveryBit) {
  reset_view_state(s);
  norm_ksi_eta(s);
  const float ksi2 = s.ksi[2];
  const float eta2 = s.eta[2];
  ProgramRun run(std::string("z\0K\0M\0K\0K", 9));
  EXPECT_EQ(s.ksi[2], ksi2);
  EXPECT_EQ(s.eta[2], eta2);
}

// The window runs from N1 up to N2, and k counts cycles over the whole record of 4096 samples,
// whatever the window's length.
struct AmplitudeCase {
  const char* name;
  std::function<double(int)> signal;
  int16_t N1, N2, k;
  double expected, tolerance;
};

// At the start-up scale an amplitude of 1 gives 600, so 0.25 gives 150. At k = 0 a level counts
// double and loses its sign: -0.1 gives 120. A constant 1 over a quarter period gives 2 * 600 *
// sin(pi/4) / (pi/4) = 1080.38, wherever the window starts.
TEST(Integral, AmplitudesOfKnownSignals) {
  const double two_pi = 2 * M_PI;
  const AmplitudeCase cases[] = {
      {"sine at 4", [&](int i) { return 0.25 * std::sin(two_pi * 4 * i / 4096); }, 0, 4096, 4,
       150.0, 1e-4},
      {"sine at 4, test 8", [&](int i) { return 0.25 * std::sin(two_pi * 4 * i / 4096); }, 0, 4096,
       8, 0, 1e-4},
      {"sine at 4, test 3", [&](int i) { return 0.25 * std::sin(two_pi * 4 * i / 4096); }, 0, 4096,
       3, 0, 1e-4},
      {"sine at 4, level", [&](int i) { return 0.25 * std::sin(two_pi * 4 * i / 4096); }, 0, 4096,
       0, 0, 1e-4},
      {"level -0.1", [](int) { return -0.1; }, 0, 4096, 0, 120.0, 1e-5},
      {"level -0.1, one period at 4", [](int) { return -0.1; }, 0, 1024, 4, 0, 1e-4},
      {"constant, quarter period", [](int) { return 1.0; }, 0, 1024, 1, 1080.38, 0.01},
      {"constant, quarter period, moved", [](int) { return 1.0; }, 512, 1536, 1, 1080.38, 0.01},
      {"constant, second quarter", [](int) { return 1.0; }, 1024, 2048, 1, 1080.38, 0.01},
      {"cosine at 2, whole", [&](int i) { return 0.5 * std::cos(two_pi * 2 * i / 4096 + 1); }, 0,
       4096, 2, 300.0, 1e-4},
      {"cosine at 2, half", [&](int i) { return 0.5 * std::cos(two_pi * 2 * i / 4096 + 1); }, 0,
       2048, 2, 300.0, 1e-4},
      {"cosine at 2, moved", [&](int i) { return 0.5 * std::cos(two_pi * 2 * i / 4096 + 1); }, 1000,
       3048, 2, 300.0, 1e-4},
      {"cycles per record, not per window", [&](int i) { return std::sin(two_pi * i / 4096); }, 0,
       2048, 1, 600.0, 1e-3},
  };
  reset_view_state(s);
  for (const auto& c : cases) {
    fill_record(c.signal);
    EXPECT_NEAR(static_cast<double>(integral(s, c.N1, c.N2, c.k)), c.expected, c.tolerance)
        << c.name;
  }
}

TEST(Integral, FollowsTheScaleAtOnce) {
  reset_view_state(s);
  fill_record([](int) { return -0.1; });
  // Set after the record is filled, with no call in between to announce it: an amplitude kept from
  // the old scale would still be 120.
  s.E_masshtab = 1200.0f;
  EXPECT_NEAR(static_cast<double>(integral(s, 0, 4096, 0)), 240.0, 1e-5);
  reset_view_state(s);
}

}  // namespace

namespace {

TEST(Projection, ScreenCoordinateIsTheTruncatedExtendedSum) {
  std::mt19937 random(583);
  std::uniform_int_distribution<int> centers(-32768, 32767);
  std::uniform_int_distribution<uint32_t> bits;
  auto check = [](int16_t center, float q) {
    // A failed ASSERT leaves only this lambda, so the loops below go on to their next value.
    ASSERT_EQ(screen_coordinate(center, q), trunc16(static_cast<long double>(center) + q))
        << center << " + " << q;
  };
  for (int n = 0; n < 200000; ++n) {
    float q;
    const uint32_t b = bits(random);
    // Random bits taken as a float cover every exponent, infinities included, so most sums lie far
    // outside the screen; the second check keeps q between -2000 and 2000, where pictures are
    // drawn.
    std::memcpy(&q, &b, sizeof q);
    if (std::isnan(q)) continue;
    check(static_cast<int16_t>(centers(random)), q);
    check(static_cast<int16_t>(centers(random)), static_cast<float>(b % 4000000) / 1000 - 2000);
  }
  // Where the sum lands on or just beside a whole number, at the fast path's edges.
  const float qs[] = {0x1p-14f,
                      -0x1p-14f,
                      std::nextafter(0x1p-14f, 0.0f),
                      0x1p15f,
                      std::nextafter(0x1p15f, 0.0f),
                      0x1p-15f,
                      0x1p-20f,
                      0x1p-40f,
                      -0.7f,
                      0.5f,
                      398.65f,
                      1e-30f};
  for (int16_t center :
       {int16_t{-32768}, int16_t{-1}, int16_t{0}, int16_t{1}, int16_t{350}, int16_t{32767}}) {
    for (float q : qs) {
      check(center, q);
      check(center, -q);
      // Takes the q that brings the sum to a float near it, then one float step up. With centre
      // 350 and q = 0x1p-40f the sum rounds to 350, the difference is 0, and the step gives the
      // smallest positive float.
      check(center, std::nextafter(static_cast<float>(q + center) - center, 1e9f));
    }
  }
}

}  // namespace

namespace {

// The screen components are the extended-precision dot products rounded to floats, also
// where a double sum alone would round the other way.
TEST(Projection, ComponentsAreTheExtendedDotProductsAsFloats) {
  reset_view_state(s);
  const float saved[3] = {s.ksi[0], s.ksi[1], s.ksi[2]};
  // 1 + 2^-24 + 2^-60: a double sum keeps only the midpoint 1 + 2^-24 and rounds it down.
  s.ksi[0] = 0x1p-24f;
  s.ksi[1] = 1.0f;
  s.ksi[2] = 0x1p-30f;
  const float v[3] = {1.0f, 1.0f, 0x1p-30f};
  float q[2];
  get_q(s, v, q);
  // The exact sum lies just above the midpoint between 1 and the next float, so it must round up;
  // a result of 1 means the 2^-60 was lost on the way.
  EXPECT_EQ(q[0], 1.0f + 0x1p-23f);

  std::mt19937 random(1583);
  std::uniform_real_distribution<float> component(-1.0f, 1.0f);
  std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
  for (int n = 0; n < 100000; ++n) {
    for (float& c : s.ksi) c = component(random);
    // In every seventh round eta shrinks by 2^30, so the second component is also tried at very
    // small sizes.
    for (float& c : s.eta) c = n % 7 == 0 ? std::ldexp(component(random), -30) : component(random);
    const float p[3] = {coordinate(random), std::round(coordinate(random)), coordinate(random)};
    get_q(s, p, q);
    // scal is the reference here, and equality is exact: one differing last bit fails.
    ASSERT_EQ(q[0], static_cast<float>(scal(p, s.ksi)));
    ASSERT_EQ(q[1], static_cast<float>(scal(p, s.eta)));
  }
  for (int i = 0; i < 3; ++i) s.ksi[i] = saved[i];
  reset_view_state(s);
}

}  // namespace
