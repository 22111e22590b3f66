#pragma once

#include <cstddef>
#include <functional>
#include <string>

// What one job has to say: its output and its messages, handed on in job order.
struct JobReport {
    std::string out;
    std::string err;
    bool failed = false;
};

// Runs job(0) .. job(count-1) on up to threads threads and hands each report to emit in job
// order (emit may take it over), as soon as it and every report before it are done, so the
// messages read as if the jobs had run one after another. Once the reports waiting for their
// turn hold many bytes, no job starts further ahead of the report due than there are threads.
// Returns true when any job failed.
bool RunJobs(std::size_t count, unsigned threads, const std::function<JobReport(std::size_t)>& job,
             const std::function<void(JobReport&)>& emit);
