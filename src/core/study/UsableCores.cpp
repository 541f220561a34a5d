#include "UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>

namespace {

int CoresOf(double quota, double period) {
    if (quota <= 0 || period <= 0) {
        return 0;
    }
    const double cores = std::ceil(quota / period);
    return cores >= 1 ? static_cast<int>(cores) : 1;
}

// The processor-time limit of the control group in whole processors; 0 when there is
// none. cgroup v2 writes "QUOTA PERIOD" (or "max PERIOD") into cpu.max, v1 has the two
// numbers in files of their own, -1 for none.
int CgroupCpuLimit() {
    std::ifstream v2("/sys/fs/cgroup/cpu.max");
    std::string quota;
    double period = 0;
    if (v2 >> quota >> period) {
        return quota == "max" ? 0 : CoresOf(std::stod(quota), period);
    }
    std::ifstream v1Quota("/sys/fs/cgroup/cpu/cpu.cfs_quota_us");
    std::ifstream v1Period("/sys/fs/cgroup/cpu/cpu.cfs_period_us");
    double q = 0;
    if (v1Quota >> q && v1Period >> period) {
        return CoresOf(q, period);
    }
    return 0;
}

} // namespace

int UsableCores() {
    int cores = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        cores = CPU_COUNT(&set);
    }
    if (cores <= 0) {
        cores = static_cast<int>(std::thread::hardware_concurrency());
    }
    try {
        if (const int limit = CgroupCpuLimit(); limit > 0) {
            cores = std::min(cores, limit);
        }
    } catch (...) {
        // An unreadable limit is no limit.
    }
    return std::max(cores, 1);
}
