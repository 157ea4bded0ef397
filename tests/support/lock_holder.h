#pragma once
// Another program that holds a file's advisory lock until it is told to let go: flock(1) running
// cat, whose standard input is a pipe the test keeps open. Made, it returns once the lock is held.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/file_io.h"

namespace kadrill::test_support {

class LockHolder {
 public:
  explicit LockHolder(const std::filesystem::path& file) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(pipe[0], STDIN_FILENO);
      ::execlp("flock", "flock", file.c_str(), "cat", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pipe[0]);
    input_ = pipe[1];
    // Only against a holder that never starts.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!FileIO::FileLock::heldByAnother(file) && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  }
  ~LockHolder() { release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // Lets go of the lock: returns once the holder has ended.
  void release() {
    if (input_ < 0) return;
    ::close(input_);
    input_ = -1;
    ::waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
};

}  // namespace kadrill::test_support
