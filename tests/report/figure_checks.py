"""What the figures' checks share: the failures met so far, a check that notes one, and a
command run for its output."""

import subprocess

failures = []


def check(name, condition):
    if not condition:
        failures.append(name)
        print(f"FAILED: {name}")


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout
