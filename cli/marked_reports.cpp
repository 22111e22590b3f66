/*
 * Gathers reports until their bytes reach a limit, looks up the names for the whole batch at once,
 * then prints the reports in the order added. Add and Finish both go through Flush. Once a lookup
 * has failed, later reports are dropped and Finish returns false.
 */
#include "marked_reports.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "label_subset.h"

MarkedReports::MarkedReports(LabelListForMarks& list, unsigned threads,
                             const CommandContext& context, std::function<void()> beforeFirst,
                             PrintReport print, std::size_t batchBytes)
    : list_(list),
      threads_(threads),
      context_(context),
      beforeFirst_(std::move(beforeFirst)),
      print_(std::move(print)),
      batchBytes_(batchBytes) {}

void MarkedReports::Add(JobReport report) {
    if (failed_) return;
    heldBytes_ += report.out.size() + report.err.size();
    held_.push_back(std::move(report));
    if (heldBytes_ >= batchBytes_) Flush();
}

bool MarkedReports::Finish() {
    Flush();
    return !failed_;
}

void MarkedReports::Flush() {
    // With nothing held and nothing started, Finish still goes on from here, so the list is asked
    // and beforeFirst_ runs even for zero reports.
    if (failed_ || (started_ && held_.empty())) return;
    // These views point into held_, which must stay unchanged until NamesFor returns.
    std::vector<std::string_view> outs;
    outs.reserve(held_.size());
    for (const JobReport& report : held_) outs.push_back(report.out);
    const std::optional<LabelSubset> names = list_.NamesFor(outs, threads_, context_);
    if (!names) {
        failed_ = true;
        held_ = {};
        return;
    }
    const LabelLookup lookup = [&](std::uint32_t hash, std::array<char, 10>& fallback) {
        return names->Lookup(hash, fallback);
    };
    if (!started_) {
        started_ = true;
        beforeFirst_();
    }
    for (const JobReport& report : held_) print_(report, lookup);
    held_.clear();
    heldBytes_ = 0;
}
