// FullDisk: a file size limit that makes writes fail the way a full disk does, for tests of what
// the store does when its commits fail.
//
//   FullDisk disk;
//   disk.Fill(fs::file_size(path + "-wal") + 1000);   // files may not grow past this
//   ... commits fail ...
//   disk.Free();                                       // also done by the destructor
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace engine::testing {

class FullDisk {
public:
    FullDisk() {
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
    }
    ~FullDisk() {
        Free();
        signal(SIGXFSZ, previousHandler_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    // Files may not grow past `bytes`.
    void Fill(rlim_t bytes) {
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    void Free() { setrlimit(RLIMIT_FSIZE, &previous_); }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace engine::testing
