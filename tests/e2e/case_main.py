"""The entry the end-to-end scripts share: `SCRIPT BUILD_DIR CASE` runs the script's
case_CASE in a scratch directory of its own, removed afterwards; `SCRIPT --list`
names its cases, each of which CMake makes a test of."""

import inspect
import os
import sys
import tempfile


LIST = "--list"


def names(namespace):
    """The cases of a script, in the order it defines them."""
    return [name[len("case_"):] for name, value in namespace.items()
            if name.startswith("case_") and inspect.isfunction(value)]


def run(namespace):
    if sys.argv[1] == LIST:
        print("\n".join(names(namespace)))
        return
    case = namespace["case_" + sys.argv[2]]
    with tempfile.TemporaryDirectory() as directory:
        os.chdir(directory)
        case()
    print(f"{sys.argv[2]}: passed")
