"""What the figures' checks share: the failures met so far, a check that notes one, a
command run for its output, and a check's end."""

import shutil
import subprocess

failures = []


def check(name, condition):
    if not condition:
        failures.append(name)
        print(f"FAILED: {name}")


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def tidy(workdir, what):
    """Removes the check's scratch folder, or keeps it, saying where, when a check failed."""
    if failures:
        print(f"{what} kept in {workdir}")
    else:
        shutil.rmtree(workdir, ignore_errors=True)


def outcome():
    """The check's exit status, said with the count of failures."""
    print(f"{len(failures)} failed")
    return 1 if failures else 0
