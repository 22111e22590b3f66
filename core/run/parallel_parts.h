#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

// How many parts a job of size items is worth cutting into: one per core, but only when each
// part has at least minimum items, and never more than 16.
inline unsigned PartsFor(std::size_t items, std::size_t minimum) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t worth = items / std::max<std::size_t>(1, minimum);
    return static_cast<unsigned>(
        std::max<std::size_t>(1, std::min({cores, worth, std::size_t{16}})));
}

// Runs part(0) .. part(parts-1) at once, part 0 on the calling thread, and waits for all; the
// first exception a part threw is thrown again once every part has ended. The parts whose
// thread the system refuses (a limit on tasks) run on the calling thread too.
inline void RunParts(unsigned parts, const std::function<void(unsigned)>& part) {
    std::vector<std::exception_ptr> errors(parts);
    const auto run = [&](unsigned p) {
        try {
            part(p);
        } catch (...) {
            errors[p] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> threads;
        threads.reserve(parts);
        unsigned started = 1;
        try {
            for (; started < parts; ++started) threads.emplace_back(run, started);
        } catch (const std::system_error&) {
        }
        run(0);
        for (unsigned p = started; p < parts; ++p) run(p);
    }
    for (const std::exception_ptr& error : errors)
        if (error) std::rethrow_exception(error);
}
