#include "crack_watch.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cmath>
#include <system_error>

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

// Ctrl-C, kill and timeout, and the hang-up of a terminal that was closed: each ends a search
// that may have run for hours, whose hits so far are worth writing.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The stop signals, but those this process was started with ignored: a shell starts a
// background job with SIGINT ignored, so that Ctrl-C in the terminal stops only the foreground,
// `trap '' TERM` makes a run deaf to SIGTERM, and nohup to SIGHUP. A signal blocked to be read
// would be taken even so, and stop a search that was meant to go on.
sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : kStopSignals) {
        struct sigaction current {};
        const bool ignored = ::sigaction(signal, nullptr, &current) == 0 &&
                             (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN;
        if (!ignored) sigaddset(&signals, signal);
    }
    return signals;
}

// Drains every pending signal from the signalfd; the last one's number, or 0.
int TakeSignals(int fd) {
    int last = 0;
    signalfd_siginfo info;
    while (::read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        last = static_cast<int>(info.ssi_signo);
    return last;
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
    const sigset_t stopping = StopSignals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &stopping, &before);
    sigemptyset(&unblock_);
    for (const int signal : kStopSignals)
        if (sigismember(&stopping, signal) == 1 && sigismember(&before, signal) == 0)
            sigaddset(&unblock_, signal);
    signals_ = ::signalfd(-1, &stopping, SFD_NONBLOCK | SFD_CLOEXEC);
    done_ = ::eventfd(0, EFD_CLOEXEC);
    if (signals_ >= 0 && done_ >= 0) {
        try {
            thread_ = std::thread(&CrackWatch::Watch, this);
            return;
        } catch (const std::system_error&) {
        }
    }
    // Without its descriptors or its thread there is nothing to watch with: the signals keep
    // their effect.
    finished_ = true;
    if (signals_ >= 0) ::close(signals_);
    if (done_ >= 0) ::close(done_);
    pthread_sigmask(SIG_UNBLOCK, &unblock_, nullptr);
}

CrackWatch::~CrackWatch() {
    Finish();
}

void CrackWatch::Watch() {
    for (;;) {
        pollfd fds[2] = {{done_, POLLIN, 0}, {signals_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, 1000);
        if (ready > 0 && (fds[0].revents & POLLIN) != 0) return;
        if (ready > 0 && (fds[1].revents & POLLIN) != 0) Take(TakeSignals(signals_));
        if (ready != 0) continue;
        const std::lock_guard<std::mutex> lock(drawing_);
        if (!show_) continue;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        Print(err_, "\r\x1b[K" + ProgressLine(progress_.candidates.load(), total_,
                                              progress_.hits.load(), seconds));
    }
}

void CrackWatch::Take(int signal) {
    if (signal == 0) return;
    signal_.store(signal);
    stop_.store(true);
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
    Take(TakeSignals(signals_));
    EndProgress();
    ::close(signals_);
    ::close(done_);
    pthread_sigmask(SIG_UNBLOCK, &unblock_, nullptr);
    return stop_.load();
}
