#pragma once

#include <functional>
#include <string>

#include "parallel_jobs.h"

class StringTable;
class ZeltError;

// One table opened for a subcommand's job: shared lock (zelt only reads, and may read one table
// twice), header read, count checked; work(table, report) then does the job's part. Every
// ZeltError ends up as a line of the report, which is then marked failed.
JobReport RunTableJob(const std::string& path,
                      const std::function<void(const StringTable&, JobReport&)>& work);

// Adds error's line to report and marks it failed.
void Fail(JobReport& report, const ZeltError& error);
