#pragma once

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "label_search.h"

// What a long search shows and hears while it runs. While a CrackWatch lives, SIGINT (Ctrl-C),
// SIGTERM (kill, timeout) and SIGHUP (a closed terminal), each unless the process started with
// it ignored, no longer end the process: they raise the stop flag, so the search ends with its
// hits so far and they are still written. With showProgress, a line on err tells the
// candidates tried, the rate, the hits and the time left, redrawn once a second. Make it
// before the search starts its threads, which inherit the blocked signals.
class CrackWatch {
  public:
    CrackWatch(std::FILE* err, bool showProgress, std::uint64_t total,
               const LabelSearchProgress& progress);
    ~CrackWatch();
    CrackWatch(const CrackWatch&) = delete;
    CrackWatch& operator=(const CrackWatch&) = delete;

    const std::atomic<bool>& StopFlag() const { return stop_; }
    // Clears the progress line and draws it no more, so that the result can be printed.
    void EndProgress();
    // Ends the watch: the progress line is cleared and the signals act as before again. True
    // when one came at any time while the watch lived.
    bool Finish();
    // The signal that stopped the search (the last to come), or 0.
    int StopSignal() const { return signal_.load(); }

  private:
    void Watch();
    void Take(int signal);  // a signal taken from the signalfd, 0 for none

    std::FILE* err_;
    std::mutex drawing_;  // the progress line against EndProgress
    bool show_;           // under drawing_
    std::uint64_t total_;
    const LabelSearchProgress& progress_;
    std::chrono::steady_clock::time_point start_;
    std::atomic<bool> stop_{false};
    std::atomic<int> signal_{0};
    int signals_ = -1;  // signalfd for the stop signals
    int done_ = -1;     // eventfd that ends the watching thread
    bool finished_ = false;
    sigset_t unblock_{};  // the signals that were not blocked before, which Finish unblocks
    std::thread thread_;
};

// "1.23G of 8.03G candidates (15%), 190G/s, 42 hits, 0:41 left"
std::string ProgressLine(std::uint64_t done, std::uint64_t total, std::uint64_t hits,
                         double seconds);
