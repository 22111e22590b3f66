#pragma once

// Work under a cap on the address space, as ulimit -v sets one: in a child process, so that
// the test process itself keeps its own.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "sanitizers.h"

inline constexpr rlim_t kOneGiB = rlim_t{1} << 30;

// Runs check in a child whose address space is capped at cap bytes; its failures fail the test.
// Skip under a sanitizer with shadow memory first (kShadowSanitizer): it defeats any cap.
inline void ExpectUnderAddressCap(rlim_t cap, const std::function<void()>& check) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{cap, cap};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(2);
        check();
        ::_exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
