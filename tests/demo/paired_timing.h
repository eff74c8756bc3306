// Two ways of the same work timed alternately, one of each per benchmark iteration, so that
// the load of the shared machine falls on both alike.
#pragma once

#include <benchmark/benchmark.h>

struct PairedTotals {
    double first = 0;
    double second = 0;
};

// Each way returns its time in units of `secondsPerUnit`; the iteration time is the first
// way's. Returns the totals of both over every iteration.
template <class First, class Second>
PairedTotals timeAlternately(benchmark::State& state, First first, Second second, double secondsPerUnit = 1e-3)
{
    PairedTotals totals;
    for (auto _ : state) {
        const double a = first();
        const double b = second();
        totals.first += a;
        totals.second += b;
        state.SetIterationTime(a * secondsPerUnit);
    }
    return totals;
}
