#include "crack_watch.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cmath>

#include "subcommand.h"

namespace {

// A count with an SI prefix and three significant digits: 950, 1.23k, 190G.
std::string Short(double value) {
    static const char* const kPrefixes[] = {"", "k", "M", "G", "T", "P", "E"};
    std::size_t prefix = 0;
    while (value >= 999.5 && prefix + 1 < std::size(kPrefixes)) {
        value /= 1000;
        ++prefix;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3g%s", value, kPrefixes[prefix]);
    return text;
}

std::string Duration(double seconds) {
    const auto whole = static_cast<std::uint64_t>(std::llround(seconds));
    char text[48];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                      static_cast<unsigned long long>(whole / 3600),
                      static_cast<unsigned long long>(whole / 60 % 60),
                      static_cast<unsigned long long>(whole % 60));
    else
        std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(whole / 60),
                      static_cast<unsigned long long>(whole % 60));
    return text;
}

// Drains every pending SIGINT from the signalfd; true when there was one.
bool TakeSignals(int fd) {
    bool any = false;
    signalfd_siginfo info;
    while (::read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) any = true;
    return any;
}

}  // namespace

std::string ProgressLine(std::uint64_t done, std::uint64_t total, std::uint64_t hits,
                         double seconds) {
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    const double share = total == 0 ? 100 : 100.0 * static_cast<double>(done) / total;
    char percent[16];
    std::snprintf(percent, sizeof percent, "%.0f%%", std::floor(share));
    std::string line = Short(static_cast<double>(done)) + " of " +
                       Short(static_cast<double>(total)) + " candidates (" + percent + "), " +
                       Short(rate) + "/s, " + std::to_string(hits) + (hits == 1 ? " hit" : " hits");
    if (rate > 0 && done < total)
        line += ", " + Duration(static_cast<double>(total - done) / rate) + " left";
    return line;
}

CrackWatch::CrackWatch(std::FILE* err, bool showProgress, std::uint64_t total,
                       const LabelSearchProgress& progress)
    : err_(err),
      show_(showProgress),
      total_(total),
      progress_(progress),
      start_(std::chrono::steady_clock::now()) {
    sigset_t interrupt, before;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt, &before);
    blocked_ = sigismember(&before, SIGINT) == 0;
    signals_ = ::signalfd(-1, &interrupt, SFD_NONBLOCK | SFD_CLOEXEC);
    done_ = ::eventfd(0, EFD_CLOEXEC);
    if (signals_ >= 0 && done_ >= 0) {
        thread_ = std::thread(&CrackWatch::Watch, this);
        return;
    }
    // Without its descriptors there is nothing to watch with: Ctrl-C keeps its usual effect.
    finished_ = true;
    if (signals_ >= 0) ::close(signals_);
    if (done_ >= 0) ::close(done_);
    if (blocked_) pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
}

CrackWatch::~CrackWatch() {
    Finish();
}

void CrackWatch::Watch() {
    for (;;) {
        pollfd fds[2] = {{done_, POLLIN, 0}, {signals_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, 1000);
        if (ready > 0 && (fds[0].revents & POLLIN) != 0) return;
        if (ready > 0 && (fds[1].revents & POLLIN) != 0 && TakeSignals(signals_)) stop_.store(true);
        if (ready != 0) continue;
        const std::lock_guard<std::mutex> lock(drawing_);
        if (!show_) continue;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        Print(err_, "\r\x1b[K" + ProgressLine(progress_.candidates.load(), total_,
                                              progress_.hits.load(), seconds));
    }
}

void CrackWatch::EndProgress() {
    const std::lock_guard<std::mutex> lock(drawing_);
    if (show_) Print(err_, "\r\x1b[K");
    show_ = false;
}

bool CrackWatch::Finish() {
    if (finished_) return stop_.load();
    finished_ = true;
    // An eventfd takes an 8-byte count and refuses only one past its maximum.
    const std::uint64_t one = 1;
    const ssize_t woken = ::write(done_, &one, sizeof one);
    (void)woken;
    thread_.join();
    if (TakeSignals(signals_)) stop_.store(true);
    EndProgress();
    ::close(signals_);
    ::close(done_);
    if (blocked_) {
        sigset_t interrupt;
        sigemptyset(&interrupt);
        sigaddset(&interrupt, SIGINT);
        pthread_sigmask(SIG_UNBLOCK, &interrupt, nullptr);
    }
    return stop_.load();
}
