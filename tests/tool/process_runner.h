#pragma once
// Runs a program as a child process with the given standard input, and collects its standard
// output, standard error, the way it ended and its peak memory.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace kadrill::testing {

inline const std::string kadrillBinary = KADRILL_BINARY_DIR "/src/tool/kadrill";

struct ProcessResult {
  int status = -1;  // exit status, when the process exited
  int signal = 0;   // the signal that ended it, or 0
  std::string out, err;
  // The child's largest resident set. It starts from what the test process holds when it forks,
  // so a test measuring it holds nothing large at that moment.
  long peakResidentKiB = 0;
};

struct ProcessOptions {
  std::string input;
  std::string inputPath;           // when given, standard input is this file instead of `input`
  bool closeOutputAtOnce = false;  // the reader of standard output goes away before anything is read
  std::string workingDirectory;
  // A child still running after this many seconds is ended by SIGALRM (the alarm survives the
  // exec), so a test of something that must not block fails instead of waiting for ever.
  unsigned timeLimitSeconds = 0;
  // When not 0, no file the child writes may grow beyond this many bytes: a write past it fails
  // with EFBIG, as on a full disk (SIGXFSZ, which would end the child instead, is ignored).
  long fileSizeLimitBytes = 0;
};

namespace detail {

inline std::vector<char*> argumentsOf(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return args;
}

// Starts the program with the file actions given, SIGPIPE back to its default in the child; -1
// when it cannot start. posix_spawn does not copy the caller's page tables as fork does: a fork
// of a large test process, above all one under AddressSanitizer with its shadow memory, costs
// several times what the child's own start does.
inline pid_t spawn(const std::vector<std::string>& argv, const posix_spawn_file_actions_t& actions) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> args = argumentsOf(argv);
  pid_t pid = -1;
  if (::posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ) != 0) pid = -1;
  posix_spawnattr_destroy(&attributes);
  return pid;
}

}  // namespace detail

inline ProcessResult runProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {}) {
  ::signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not end the test
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) return {};
  pid_t pid = -1;
  if (options.timeLimitSeconds == 0 && options.fileSizeLimitBytes == 0) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    if (!options.inputPath.empty()) posix_spawn_file_actions_addopen(&actions, 0, options.inputPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (!options.workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
    pid = detail::spawn(argv, actions);
    posix_spawn_file_actions_destroy(&actions);
    if (pid < 0) {
      // As a forked child that cannot exec ends.
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
      ProcessResult result;
      result.status = 127;
      return result;
    }
  } else {
    // The limits are set in the child itself: posix_spawn has no way to set them.
    std::vector<char*> args = detail::argumentsOf(argv);
    pid = ::fork();
    if (pid == 0) {
      ::dup2(in[0], 0);
      if (!options.inputPath.empty()) {
        const int file = ::open(options.inputPath.c_str(), O_RDONLY);
        if (file < 0 || ::dup2(file, 0) < 0) ::_exit(127);
      }
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      ::signal(SIGPIPE, SIG_DFL);
      if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) ::_exit(127);
      if (options.timeLimitSeconds > 0) ::alarm(options.timeLimitSeconds);
      if (options.fileSizeLimitBytes > 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(options.fileSizeLimitBytes), static_cast<rlim_t>(options.fileSizeLimitBytes)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
      }
      ::execv(args[0], args.data());
      ::_exit(127);
    }
  }
  ::close(in[0]);
  ::close(out[1]);
  // Input larger than the pipe is written piece by piece between reads; a blocking write of all
  // of it would wait for a child that itself waits for its output to be read.
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  ::close(err[1]);
  if (options.closeOutputAtOnce) {
    ::close(out[0]);
    out[0] = -1;
  }

  ProcessResult result;
  std::size_t written = 0;
  int inFd = in[1];
  if (options.input.empty()) {
    ::close(inFd);
    inFd = -1;
  }
  while (inFd >= 0 || out[0] >= 0 || err[0] >= 0) {
    pollfd fds[3] = {{inFd, POLLOUT, 0}, {out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (inFd >= 0 && fds[0].revents) {
      ssize_t n = ::write(inFd, options.input.data() + written, options.input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == options.input.size()) {
        ::close(inFd);
        inFd = -1;
      }
    }
    for (int k = 1; k <= 2; ++k) {
      int& fd = k == 1 ? out[0] : err[0];
      if (fd < 0 || !fds[k].revents) continue;
      char buffer[65536];
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        (k == 1 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fd);
        fd = -1;
      }
    }
  }
  int status = 0;
  struct rusage usage {};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.peakResidentKiB = usage.ru_maxrss;
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

// Starts a program with its output and errors thrown away and returns its process id, for a
// test that ends it itself.
inline pid_t startQuietly(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const pid_t pid = detail::spawn(argv, actions);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

inline ProcessResult runKadrill(const std::vector<std::string>& arguments, const ProcessOptions& options = {}) {
  // Appended rather than inserted at the front: GCC 12 at -O3 takes the shifting insert into a
  // one-element vector for an access out of bounds (-Warray-bounds).
  std::vector<std::string> argv{kadrillBinary};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return runProcess(argv, options);
}

}  // namespace kadrill::testing
