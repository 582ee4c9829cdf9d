#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace qm::test {

// A FIFO at a native path, for code that must not block on one. endsByItself runs the code
// on a thread; should it still run after the limit (blocked in an open or a read of the
// FIFO), both ends are opened and closed until it returns, and the answer is false.
class Fifo {
public:
    explicit Fifo(std::string path) : path_(std::move(path)) { created_ = ::mkfifo(path_.c_str(), 0644) == 0; }
    ~Fifo() { ::unlink(path_.c_str()); }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    bool created() const { return created_; }

    bool endsByItself(const std::function<void()>& code, std::chrono::seconds limit = std::chrono::seconds(60))
    {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        std::thread runner([&] {
            code();
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
            ended.notify_all();
        });
        std::unique_lock<std::mutex> lock(mutex);
        const bool byItself = ended.wait_for(lock, limit, [&] { return done; });
        while (!done) {
            lock.unlock();
            for (const int mode : {O_WRONLY, O_RDONLY})
                if (const int fd = ::open(path_.c_str(), mode | O_NONBLOCK); fd >= 0)
                    ::close(fd);
            lock.lock();
            ended.wait_for(lock, std::chrono::milliseconds(10), [&] { return done; });
        }
        lock.unlock();
        runner.join();
        return byItself;
    }

private:
    std::string path_;
    bool created_ = false;
};

} // namespace qm::test
