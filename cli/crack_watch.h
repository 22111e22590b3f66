#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "label_search.h"

// What a long search shows and hears while it runs. While a CrackWatch lives, SIGINT (Ctrl-C)
// no longer ends the process: it raises the stop flag, so the search ends with its hits so
// far and they are still written. With showProgress, a line on err tells the candidates tried,
// the rate, the hits and the time left, redrawn once a second.
// Make it before the search starts its threads, which inherit the blocked signal.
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
    // Ends the watch: the progress line is cleared and SIGINT acts as before again. True when
    // SIGINT came at any time while the watch lived.
    bool Finish();

  private:
    void Watch();

    std::FILE* err_;
    std::mutex drawing_;  // the progress line against EndProgress
    bool show_;           // under drawing_
    std::uint64_t total_;
    const LabelSearchProgress& progress_;
    std::chrono::steady_clock::time_point start_;
    std::atomic<bool> stop_{false};
    int signals_ = -1;  // signalfd for SIGINT
    int done_ = -1;     // eventfd that ends the watching thread
    bool finished_ = false;
    bool blocked_ = false;  // SIGINT was not blocked before, so Finish unblocks it
    std::thread thread_;
};

// "1.23G of 8.03G candidates (15%), 190G/s, 42 hits, 0:41 left"
std::string ProgressLine(std::uint64_t done, std::uint64_t total, std::uint64_t hits,
                         double seconds);
