#pragma once
// A file size limit for this process, so that a write fails as it does on a full disk:
//
//   vx::test::FileSizeLimit limit(4096);
//   ASSERT_TRUE(limit.set());
//   ... writes ...
//   limit.Lift();           // or when `limit` goes
//
// While it holds, SIGXFSZ is ignored: the write returns its error instead of ending the
// process.
#include <signal.h>
#include <sys/resource.h>

namespace vx::test {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &old_) != 0) return;
        oldSignal_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_;
        small.rlim_cur = bytes;
        set_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
        if (!set_) ::signal(SIGXFSZ, oldSignal_);
    }
    ~FileSizeLimit() { Lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the limit took hold.
    bool set() const { return set_; }
    // The old limit and signal back (once).
    void Lift() {
        if (!set_) return;
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, oldSignal_);
        set_ = false;
    }

  private:
    rlimit old_{};
    sighandler_t oldSignal_ = SIG_DFL;
    bool set_ = false;
};

}  // namespace vx::test
