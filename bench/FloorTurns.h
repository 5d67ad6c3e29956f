#pragma once

// For the Google Benchmark programs: an operation and its floor (the least
// work that gives the same result, done plainly) run in turns, once each per
// iteration, each timed by hand, wall and this thread's CPU. The figure is
// the median of the turns' ratios, so a machine whose speed drifts compares
// like with like. The benchmark's own time is the operation's (register it
// with UseManualTime()); the counters say the rest:
//   ms, floor_ms       median wall time of each
//   x_floor, x_floor_cpu  the operation against its floor, turn by turn
// It measures; it never fails a build.

#include "Turns.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace floorturns {

// `reset` (untimed) runs before each of the two, `floor` after the
// operation, so a floor may copy what the operation just produced.
inline void AgainstFloor(benchmark::State& state, const std::function<void()>& op,
                         const std::function<void()>& floor, const std::function<void()>& reset = {}) {
  std::vector<double> wall, floorWall, ratio, cpuRatio;
  for (auto _ : state) {
    if (reset) reset();
    const TTimes a = Timed(op);
    if (reset) reset();
    const TTimes b = Timed(floor);
    state.SetIterationTime(a.wall);
    wall.push_back(a.wall);
    floorWall.push_back(b.wall);
    if (b.wall > 0) ratio.push_back(a.wall / b.wall);
    if (b.cpu > 0) cpuRatio.push_back(a.cpu / b.cpu);
  }
  state.counters["ms"] = Median(wall) * 1e3;
  state.counters["floor_ms"] = Median(floorWall) * 1e3;
  state.counters["x_floor"] = Median(ratio);
  state.counters["x_floor_cpu"] = Median(cpuRatio);
}

}  // namespace floorturns
