#include "host/posix/signals.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <functional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace host::signals {
namespace {

// What `body` does to its own process, run in a child of its own process group (so
// that a stop signal's default is not dropped as it is for an orphaned group), or with
// `orphaned`, of a session of its own, where the kernel drops it. The child's exit
// status, after it has been continued each time it stopped; `stops` counts the stops
// and records the last signal.
struct Outcome {
  int exit_code = -1;
  int stops = 0;
  int stop_signal = 0;
};

Outcome InChild(const std::function<int()>& body, bool orphaned = false) {
  const pid_t child = fork();
  if (child == 0) {
    if (orphaned) {
      setsid();
    } else {
      setpgid(0, 0);
    }
    _exit(body());
  }
  Outcome outcome;
  for (;;) {
    int status = 0;
    if (waitpid(child, &status, WUNTRACED) != child) return outcome;
    if (WIFSTOPPED(status)) {
      ++outcome.stops;
      outcome.stop_signal = WSTOPSIG(status);
      kill(child, SIGCONT);
      continue;
    }
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
  }
}

TEST(SignalsTest, AStopFromOutsideStopsWithItsOwnSignalUntilContinued) {
  for (int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    const Outcome outcome = InChild([stop] {
      if (Install() != nullptr) return 10;
      raise(stop);
      const Pending pending = Take();
      if (pending.stop_signal != stop) return 11;
      Stop(pending.stop_signal);
      return Take().resumed ? 0 : 12;  // the continue that woke it is seen
    });
    EXPECT_EQ(outcome.exit_code, 0) << stop;
    EXPECT_EQ(outcome.stops, 1) << stop;
    EXPECT_EQ(outcome.stop_signal, stop);
  }
}

TEST(SignalsTest, AStopTheKernelDropsRunsOnAsAContinue) {
  // No shell controls a group led from another session: its stops are dropped, and
  // the host takes the terminal again as no SIGCONT will say.
  for (int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    const Outcome outcome = InChild(
        [stop] {
          if (Install() != nullptr) return 10;
          raise(stop);
          Stop(Take().stop_signal);
          return Take().resumed ? 0 : 12;
        },
        /*orphaned=*/true);
    EXPECT_EQ(outcome.exit_code, 0) << stop;
    EXPECT_EQ(outcome.stops, 0) << stop;
  }
}

TEST(SignalsTest, AContinueThatComesBeforeTheStopUndoesIt) {
  // Both orders in which the two can reach the handlers ahead of the host's look.
  const Outcome after_the_look = InChild([] {
    if (Install() != nullptr) return 10;
    raise(SIGTSTP);
    const Pending pending = Take();
    raise(SIGCONT);  // while the host gives the terminal back
    Stop(pending.stop_signal);
    return Take().resumed ? 0 : 12;
  });
  EXPECT_EQ(after_the_look.exit_code, 0);
  EXPECT_EQ(after_the_look.stops, 0);
  const Outcome before_the_look = InChild([] {
    if (Install() != nullptr) return 10;
    raise(SIGTSTP);
    raise(SIGCONT);
    const Pending pending = Take();
    return pending.stop_signal == 0 && pending.resumed ? 0 : 11;
  });
  EXPECT_EQ(before_the_look.exit_code, 0);
}

// The host's way with its signals, as the loop has it: each stop acted on, and a byte
// to `running_again` each time the process runs on after one (and once at the start).
int ServeStops(int running_again) {
  if (Install() != nullptr) return 10;
  if (write(running_again, "", 1) != 1) return 11;
  for (;;) {
    const Pending pending = Take();
    if (pending.end_signal != 0) return 0;
    if (pending.stop_signal != 0) {
      Stop(pending.stop_signal);
      continue;
    }
    if (pending.resumed && write(running_again, "", 1) != 1) return 12;
    std::array<pollfd, 1> none{};
    WaitReady(std::span(none).first(0), -1);
  }
}

void SpinFor(std::chrono::nanoseconds span) {
  const auto until = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < until) {
  }
}

bool Arrives(int fd, int timeout_ms) {
  pollfd readable{fd, POLLIN, 0};
  char byte = 0;
  return poll(&readable, 1, timeout_ms) == 1 && read(fd, &byte, 1) == 1;
}

TEST(SignalsTest, AContinueHoweverCloseBehindAStopUndoesIt) {
  // A stop and a continue from outside, the continue from none to 100 µs behind,
  // again and again: through the whole time the process takes to act on the stop.
  std::array<int, 2> running_again{};
  ASSERT_EQ(pipe(running_again.data()), 0);
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);  // a group a stop stops: not orphaned, the test's parent in its session
    _exit(ServeStops(running_again[1]));
  }
  ASSERT_TRUE(Arrives(running_again[0], 5000)) << "the child never started";
  constexpr int kTrials = 10000;
  for (int trial = 0; trial < kTrials; ++trial) {
    const auto behind = std::chrono::nanoseconds(trial % 400 * 250);
    kill(child, SIGTSTP);
    SpinFor(behind);
    kill(child, SIGCONT);
    if (!Arrives(running_again[0], 2000)) {
      ADD_FAILURE() << "left stopped by a continue " << behind.count() << " ns behind the stop, trial " << trial;
      break;
    }
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(running_again[0]);
  close(running_again[1]);
}

TEST(SignalsTest, StopsAndContinuesAreTakenOneAfterTheOther) {
  // Each handler of a stop or a continue holds the others off while it runs: one that
  // came later and broke in would be undone by the earlier one's flag. SIGTSTP has no
  // handler at all: it waits, blocked.
  const Outcome outcome = InChild([] {
    if (Install() != nullptr) return 10;
    for (int taken : {SIGTTIN, SIGTTOU, SIGCONT}) {
      struct sigaction installed {};
      sigaction(taken, nullptr, &installed);
      for (int held : {SIGTTIN, SIGTTOU, SIGCONT}) {
        if (sigismember(&installed.sa_mask, held) != 1) return 11;
      }
    }
    struct sigaction tstp {};
    sigaction(SIGTSTP, nullptr, &tstp);
    sigset_t blocked;
    sigprocmask(SIG_BLOCK, nullptr, &blocked);
    return tstp.sa_handler == SIG_DFL && sigismember(&blocked, SIGTSTP) == 1 ? 0 : 12;
  });
  EXPECT_EQ(outcome.exit_code, 0);
}

TEST(SignalsTest, EveryEndingSignalIsTakenAndTheFirstOneStays) {
  const Outcome outcome = InChild([] {
    if (Install() != nullptr) return 10;
    const std::vector<int> ending = EndingSignals();
    for (int signal : ending) {
      if (signal != SIGHUP) raise(signal);  // unhandled, any of them would end the child here
    }
    if (EndSignal() != ending.front() || Take().end_signal != ending.front()) return 11;
    raise(SIGHUP);  // the terminal's own end outranks the rest
    return EndSignal() == SIGHUP ? 0 : 12;
  });
  EXPECT_EQ(outcome.exit_code, 0);
}

TEST(SignalsTest, ASignalBlockedByTheParentReachesItsHandler) {
  const Outcome outcome = InChild([] {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, nullptr);
    if (Install() != nullptr) return 10;
    raise(SIGTERM);
    return EndSignal() == SIGTERM ? 0 : 11;
  });
  EXPECT_EQ(outcome.exit_code, 0);
}

TEST(SignalsTest, TheDefaultActionEndsAsTheSignalDoes) {
  const Outcome outcome = InChild([] {
    if (Install() != nullptr) return 10;
    TakeDefaultAction(SIGUSR2);
    return 11;
  });
  EXPECT_EQ(outcome.exit_code, 128 + SIGUSR2);
}

}  // namespace
}  // namespace host::signals
