#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "label_marks.h"
#include "parallel_jobs.h"

struct CommandContext;

// Job reports whose output names labels by marks, printed in job order once the list has given
// their names: in batches of about batchBytes of output, so that what waits to be printed is a
// batch, not the whole output of every table, and each pass over the list serves a batch.
class MarkedReports {
  public:
    using PrintReport = std::function<void(const JobReport&, const LabelLookup&)>;

    static constexpr std::size_t kBatchBytes = std::size_t{64} << 20;

    // beforeFirst runs once, before the first report is printed (or at Finish()).
    MarkedReports(LabelListForMarks& list, unsigned threads, const CommandContext& context,
                  std::function<void()> beforeFirst, PrintReport print,
                  std::size_t batchBytes = kBatchBytes);

    // Takes the next report in job order; a full batch is printed at once.
    void Add(JobReport report);
    // Prints what is left. False when the list could not give the names (the error printed,
    // naming the list); the reports from then on are not printed.
    bool Finish();

  private:
    void Flush();

    LabelListForMarks& list_;
    unsigned threads_;
    const CommandContext& context_;
    std::function<void()> beforeFirst_;
    PrintReport print_;
    std::size_t batchBytes_;
    std::vector<JobReport> held_;
    std::size_t heldBytes_ = 0;
    bool started_ = false;
    bool failed_ = false;
};
