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

// "zelt: PATH: damaged: ...; " + done + " (zelt verify tells more)" when some texts of table
// begin past the end of its file or are cut off by it, else empty. Tools read such texts as the
// window does; done says what this tool then did with them.
std::string TextDamageLine(const StringTable& table, const std::string& done);
// For tools to which such damage is trouble: the line goes into report, which is then failed.
void FailOnTextDamage(const StringTable& table, const std::string& done, JobReport& report);
