"""A whole run of another build of the POSIX host in tmux, held against the native
build's machine cells as the end-to-end test holds the native binary: a static
build, or one for another processor run by qemu-user. Usage:
whole_run_elsewhere.py NATIVE_BUILD COMMAND..., COMMAND the program with whatever
runs it (qemu-aarch64 build/aarch64-linux-musl/qvxnfo)."""

import os
import shlex
import sys
import tempfile

NATIVE_BUILD, COMMAND = os.path.abspath(sys.argv[1]), [os.path.abspath(word) if os.sep in word else word
                                                        for word in sys.argv[2:]]
# The end-to-end tests' checks, on the machine that the native build's dump runs.
sys.argv = [sys.argv[0], NATIVE_BUILD]
import e2e_test as e2e  # noqa: E402
from tmux_session import TmuxSession  # noqa: E402


def main():
    line = shlex.join(COMMAND)
    # The kernel keeps the first 15 bytes of the name of what was executed.
    process_name = os.path.basename(COMMAND[0])[:15]
    with tempfile.TemporaryDirectory() as directory, TmuxSession("elsewhere") as session:
        os.chdir(directory)
        session.type(f"cd {directory}")
        e2e.check_whole_run(session, "sh -c " + shlex.quote(f"{line}; echo rc=$? > rc.txt"),
                            lambda session: session.program_pid(process_name))
    print(f"{line}: 1 passed, 0 failed")


if __name__ == "__main__":
    main()
