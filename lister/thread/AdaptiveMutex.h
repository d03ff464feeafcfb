// A mutex that spins a little before it sleeps, and the condition to wait on with
// it. For locks held a few hundred nanoseconds at a time by many threads, as the
// read-ahead's queue is: a plain mutex puts a thread to sleep at the first sign of
// contention, and the walk's own thread, which every line waits for, then spent
// most of its time asleep and waking up (some 30,000 times a second on 8 cores).
// The spinning is bounded by the C library (PTHREAD_MUTEX_ADAPTIVE_NP) and happens
// only while another thread holds the lock: a thread waiting for work sleeps on
// the condition, costing no processor time.
#pragma once

#include <pthread.h>

#include <mutex>

namespace tavrin {

class AdaptiveMutex {
  public:
    AdaptiveMutex() noexcept {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
        pthread_mutex_init(&mutex_, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }
    ~AdaptiveMutex() { pthread_mutex_destroy(&mutex_); }
    AdaptiveMutex(const AdaptiveMutex&) = delete;
    AdaptiveMutex& operator=(const AdaptiveMutex&) = delete;

    void lock() noexcept { pthread_mutex_lock(&mutex_); }
    bool try_lock() noexcept { return pthread_mutex_trylock(&mutex_) == 0; }
    void unlock() noexcept { pthread_mutex_unlock(&mutex_); }

  private:
    friend class AdaptiveCondition;
    pthread_mutex_t mutex_;
};

// std::condition_variable for an AdaptiveMutex (which std::condition_variable does
// not take, and std::condition_variable_any would lock a mutex of its own at every
// notification).
class AdaptiveCondition {
  public:
    AdaptiveCondition() noexcept { pthread_cond_init(&condition_, nullptr); }
    ~AdaptiveCondition() { pthread_cond_destroy(&condition_); }
    AdaptiveCondition(const AdaptiveCondition&) = delete;
    AdaptiveCondition& operator=(const AdaptiveCondition&) = delete;

    // `lock` holds its mutex, and holds it again when this returns (also spuriously).
    void wait(std::unique_lock<AdaptiveMutex>& lock) noexcept {
        pthread_cond_wait(&condition_, &lock.mutex()->mutex_);
    }
    template <typename Predicate>
    void wait(std::unique_lock<AdaptiveMutex>& lock, Predicate done) {
        while (!done()) wait(lock);
    }
    void notify_one() noexcept { pthread_cond_signal(&condition_); }
    void notify_all() noexcept { pthread_cond_broadcast(&condition_); }

  private:
    pthread_cond_t condition_;
};

}  // namespace tavrin
