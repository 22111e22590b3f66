#include "parallel_jobs.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

bool RunJobs(std::size_t count, unsigned threads, const std::function<JobReport(std::size_t)>& job,
             const std::function<void(JobReport&)>& emit) {
    const unsigned workers =
        static_cast<unsigned>(std::min<std::size_t>(std::max(1u, threads), count));
    // Jobs run no further ahead of the report handed on last than this, unless the reports
    // waiting are small: a slow first job, or a slow reader of the reports, must not leave
    // every other job's output waiting in memory.
    const std::size_t ahead = workers;
    constexpr std::size_t kWaitingBytes = std::size_t{16} << 20;
    std::vector<std::optional<JobReport>> reports(count);
    std::mutex mutex;
    std::condition_variable done;
    std::condition_variable room;
    std::size_t next = 0;     // the job to take next, under mutex
    std::size_t emitted = 0;  // the reports handed on, under mutex
    std::size_t waiting = 0;  // the bytes of the reports done and not handed on, under mutex
    const auto work = [&] {
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                room.wait(lock, [&] {
                    return next >= count || next < emitted + ahead || waiting < kWaitingBytes;
                });
                if (next >= count) return;
                i = next++;
            }
            JobReport report = job(i);
            const std::lock_guard<std::mutex> lock(mutex);
            waiting += report.out.size() + report.err.size();
            reports[i] = std::move(report);
            done.notify_one();
        }
    };
    std::vector<std::thread> pool;
    // Workers the system refuses (a limit on tasks) leave the jobs to those it started, or to
    // this thread alone.
    if (workers > 1) {
        pool.reserve(workers);
        try {
            for (unsigned t = 0; t < workers; ++t) pool.emplace_back(work);
        } catch (const std::system_error&) {
        }
    }
    bool failed = false;
    if (pool.empty()) {
        for (std::size_t i = 0; i < count; ++i) {
            JobReport report = job(i);
            failed = failed || report.failed;
            emit(report);
        }
        return failed;
    }
    // The workers take the jobs; this thread hands the reports on in order meanwhile.
    for (std::size_t i = 0; i < count; ++i) {
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return reports[i].has_value(); });
        JobReport report = std::move(*reports[i]);
        reports[i].reset();
        waiting -= report.out.size() + report.err.size();
        lock.unlock();
        failed = failed || report.failed;
        emit(report);
        lock.lock();
        emitted = i + 1;
        room.notify_all();
    }
    for (std::thread& thread : pool) thread.join();
    return failed;
}
