// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every benchmark reports its figures with: medians, percentiles and the
// processor time this process has used.
#include <time.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

// The middle value; between the two middle ones for an even count.
template <class T>
T median(std::vector<T> v)
{
    if (v.empty())
        return T{};
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The value at fraction q (0..1) of the sorted values, nearest rank; 0 for none.
inline double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// Processor time of the whole process (all its threads) so far, in seconds.
inline double processSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace bench
