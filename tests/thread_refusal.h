#pragma once

#include <pthread.h>

#include <cstddef>

// While one lives, the system refuses every new thread, as it does under a limit on processes
// or on memory: a thread's default stack is made larger than any address space.
class ThreadsRefused {
  public:
    ThreadsRefused() {
        pthread_getattr_default_np(&saved_);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, std::size_t{1} << 50);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~ThreadsRefused() {
        pthread_setattr_default_np(&saved_);
        pthread_attr_destroy(&saved_);
    }
    ThreadsRefused(const ThreadsRefused&) = delete;
    ThreadsRefused& operator=(const ThreadsRefused&) = delete;

  private:
    pthread_attr_t saved_;
};
