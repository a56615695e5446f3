// Starts one program and reports, on descriptor 3, when it was started and what it
// cost. A process's peak resident size also counts the memory of whatever image it
// replaced, so the benchmark starts its programs from this small static binary
// rather than from a forked interpreter.
//
// Usage: bench_exec_probe PROGRAM [ARGUMENT...]   (descriptors 0-2: the terminal)
// Descriptor 3 receives two lines, clock values in CLOCK_MONOTONIC nanoseconds:
//   started PID NANOSECONDS       just before the program is executed
//   ended STATUS NANOSECONDS MAXRSS_KIB USER_US SYSTEM_US
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kReportFd = 3;

long long NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

long long Microseconds(const timeval& t) { return static_cast<long long>(t.tv_sec) * 1'000'000LL + t.tv_usec; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, kReportFd);  // the report is ours alone

  const long long started = NowNs();
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[1], &actions, nullptr, argv + 1, environ);
  if (error != 0) {
    dprintf(kReportFd, "failed %d\n", error);
    return 127;
  }
  dprintf(kReportFd, "started %d %lld\n", static_cast<int>(pid), started);
  // Only the program holds the terminal now, so its end is the end of the output.
  for (int fd = 0; fd <= 2; ++fd) close(fd);

  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return 126;
  }
  const long long ended = NowNs();
  dprintf(kReportFd, "ended %d %lld %ld %lld %lld\n", status, ended, usage.ru_maxrss, Microseconds(usage.ru_utime),
          Microseconds(usage.ru_stime));
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
