#include "report/measured_bars.h"

#include "state/state.h"

namespace report {

namespace {

// Under a scale of 1 the chart's own sums give the amplitude itself: 1 times a double is
// that double, so nothing is divided back out and no rounding is added.
class UnitScale {
 public:
  UnitScale() : shown_(E_masshtab) { E_masshtab = 1.0f; }
  ~UnitScale() { E_masshtab = shown_; }
  UnitScale(const UnitScale&) = delete;
  UnitScale& operator=(const UnitScale&) = delete;

 private:
  float shown_;
};

}  // namespace

std::vector<MeasuredBar> measured_bars() {
  std::vector<MeasuredBar> bars;
  for_each_bar([&bars](const ChartBar& bar) { bars.push_back({bar, 0.0}); });
  const UnitScale unit;
  size_t next = 0;
  for_each_bar([&](const ChartBar& bar) { bars.at(next++).amplitude = bar.I; });
  return bars;
}

}  // namespace report
