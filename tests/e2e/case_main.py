"""The entry the end-to-end scripts share: `SCRIPT BUILD_DIR CASE` runs the script's
case_CASE in a scratch directory of its own, removed afterwards."""

import os
import sys
import tempfile


def run(namespace):
    case = namespace["case_" + sys.argv[2]]
    with tempfile.TemporaryDirectory() as directory:
        os.chdir(directory)
        case()
    print(f"{sys.argv[2]}: passed")
