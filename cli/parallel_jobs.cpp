#include "parallel_jobs.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

bool RunJobs(std::size_t count, unsigned threads, const std::function<JobReport(std::size_t)>& job,
             const std::function<void(const JobReport&)>& emit) {
    std::vector<std::optional<JobReport>> reports(count);
    std::mutex mutex;
    std::condition_variable done;
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            JobReport report = job(i);
            const std::lock_guard<std::mutex> lock(mutex);
            reports[i] = std::move(report);
            done.notify_one();
        }
    };
    const unsigned workers =
        static_cast<unsigned>(std::min<std::size_t>(std::max(1u, threads), count));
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
        work();
        for (const std::optional<JobReport>& report : reports) {
            failed = failed || report->failed;
            emit(*report);
        }
        return failed;
    }
    // The workers take the jobs; this thread hands the reports on in order meanwhile.
    for (std::size_t i = 0; i < count; ++i) {
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return reports[i].has_value(); });
        JobReport report = std::move(*reports[i]);
        reports[i].reset();
        lock.unlock();
        failed = failed || report.failed;
        emit(report);
    }
    for (std::thread& thread : pool) thread.join();
    return failed;
}
