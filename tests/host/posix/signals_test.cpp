#include "host/posix/signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace host::signals {
namespace {

// What `body` does to its own process, run in a child of its own process group (so
// that a stop signal's default is not dropped as it is for an orphaned group). The
// child's exit status, after it has been continued each time it stopped; `stops`
// counts the stops and records the last signal.
struct Outcome {
  int exit_code = -1;
  int stops = 0;
  int stop_signal = 0;
};

Outcome InChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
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
      if (!Install()) return 10;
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

TEST(SignalsTest, AContinueThatComesBeforeTheStopUndoesIt) {
  // Both orders in which the two can reach the handlers ahead of the host's look.
  const Outcome after_the_look = InChild([] {
    if (!Install()) return 10;
    raise(SIGTSTP);
    const Pending pending = Take();
    raise(SIGCONT);  // while the host gives the terminal back
    Stop(pending.stop_signal);
    return Take().resumed ? 0 : 12;
  });
  EXPECT_EQ(after_the_look.exit_code, 0);
  EXPECT_EQ(after_the_look.stops, 0);
  const Outcome before_the_look = InChild([] {
    if (!Install()) return 10;
    raise(SIGTSTP);
    raise(SIGCONT);
    const Pending pending = Take();
    return pending.stop_signal == 0 && pending.resumed ? 0 : 11;
  });
  EXPECT_EQ(before_the_look.exit_code, 0);
}

TEST(SignalsTest, EveryEndingSignalIsTakenAndTheFirstOneStays) {
  const Outcome outcome = InChild([] {
    if (!Install()) return 10;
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
    if (!Install()) return 10;
    raise(SIGTERM);
    return EndSignal() == SIGTERM ? 0 : 11;
  });
  EXPECT_EQ(outcome.exit_code, 0);
}

TEST(SignalsTest, TheDefaultActionEndsAsTheSignalDoes) {
  const Outcome outcome = InChild([] {
    if (!Install()) return 10;
    TakeDefaultAction(SIGUSR2);
    return 11;
  });
  EXPECT_EQ(outcome.exit_code, 128 + SIGUSR2);
}

}  // namespace
}  // namespace host::signals
