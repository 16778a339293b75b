#!/usr/bin/python3
"""camview-render as a user who is not root (nobody, through setpriv): folders it may not
write and files it may not read are refused with the system's reason, and on a small disk
whose last blocks are kept for root a table is refused at once by the room the user has, not
the room root has. The test itself runs as root, to make the disk: an ext4 image of its own,
loop-mounted, with half its blocks reserved.

Usage: as_a_user.py CAMVIEW_RENDER   (exit 77: skipped, not root or no loop device)
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

AS_NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
failures = []


def check(what, condition, detail=""):
    if not condition:
        failures.append(f"{what}: {detail}")


def as_nobody(tool, *args):
    return subprocess.run([*AS_NOBODY, tool, *map(str, args)], capture_output=True, text=True,
                          timeout=300)


def refused(what, done, status, says):
    said = done.stdout + done.stderr
    check(f"{what}: status {status}", done.returncode == status, f"{done.returncode} {said!r}")
    check(f"{what}: says {says!r}", says in said, said)


def permissions(tool, work, records):
    locked = os.path.join(work, "locked")  # root's, which others may read but not write
    os.mkdir(locked, 0o755)
    secret = os.path.join(work, "secret.rec")
    shutil.copy(os.path.join(records, sorted(os.listdir(records))[0]), secret)
    os.chmod(secret, 0o600)
    out = os.path.join(work, "out")  # the user's own
    os.mkdir(out)
    os.chmod(out, 0o1777)
    refused("a table into a folder the user may not write",
            as_nobody(tool, records, "--csv", os.path.join(locked, "samples.csv")), 6,
            f"cannot write {locked}/samples.csv: Permission denied")
    refused("a run into a folder the user may not write",
            as_nobody(tool, "--keys", "c", "--records", 1, "--run", os.path.join(locked, "r.h5")),
            2, f"cannot write {locked}/r.h5: Permission denied")
    kept = as_nobody(tool, "--keys", "c", "--records", 1, "--keep-records", locked)
    refused("a record kept in a folder the user may not write", kept, 6, "Permission denied")
    check("... and said so with the count", "0 of them kept" in kept.stdout + kept.stderr,
          kept.stdout + kept.stderr)
    refused("a record the user may not read",
            as_nobody(tool, secret, "--png", os.path.join(out, "x.png")), 2,
            f"{secret}: cannot read: Permission denied")
    refused("a table of a record the user may not read",
            as_nobody(tool, secret, records, "--bars-csv", os.path.join(out, "x.csv")), 2,
            "cannot read: Permission denied (--skip-bad leaves such records out)")
    check("nothing written where it was refused", os.listdir(locked) == [], os.listdir(locked))


def small_disk(tool, work, records):
    """A disk of 12 MB with half its blocks kept for root: a user's table larger than the room
    it has, though smaller than what is free, is refused before anything is written."""
    image, disk = os.path.join(work, "disk.img"), os.path.join(work, "disk")
    with open(image, "wb") as f:
        f.truncate(12 << 20)
    subprocess.run(["mkfs.ext4", "-q", "-F", "-m", "50", image], check=True)
    os.mkdir(disk)
    if subprocess.run(["mount", "-o", "loop", image, disk]).returncode != 0:
        return "no loop device could be mounted"
    try:
        os.chmod(disk, 0o1777)
        room = os.statvfs(disk)
        free, available = room.f_bfree * room.f_frsize, room.f_bavail * room.f_frsize
        # Each record's rows of samples, from the table of one on the big disk.
        one = os.path.join(work, "one")
        os.mkdir(one)
        first = sorted(os.listdir(records))[0]
        shutil.copy(os.path.join(records, first), one)
        subprocess.run([tool, one, "--csv", os.path.join(work, "one.csv")], check=True,
                       capture_output=True)
        per_record = os.path.getsize(os.path.join(work, "one.csv"))
        # Enough records for a table halfway between the room the user has and the free
        # blocks, and few enough for half the user's room.
        many, few = os.path.join(work, "many"), os.path.join(work, "few")
        names = sorted(os.listdir(records))
        for folder, count in ((many, (free + available) // 2 // per_record),
                              (few, available // 2 // per_record)):
            os.mkdir(folder)
            check(f"records enough for {count}", count <= len(names), len(names))
            for name in names[:count]:
                shutil.copy(os.path.join(records, name), folder)
        target = os.path.join(disk, "samples.csv")
        done = as_nobody(tool, many, "--csv", target)
        refused(f"a table of about {len(os.listdir(many)) * per_record / 1e6:.1f} MB on a disk "
                f"with {free / 1e6:.1f} MB free, {available / 1e6:.1f} MB of them the user's",
                done, 6, "the tables need about")
        said = re.search(r"file system has ([\d.]+) MB free", done.stderr)
        check(f"... for the user's room, {available / 1e6:.1f} MB",
              said is not None and abs(float(said.group(1)) * 1e6 - available) < 0.05 * available,
              done.stderr)
        check("... at once: nothing written", sorted(os.listdir(disk)) == ["lost+found"],
              os.listdir(disk))
        done = as_nobody(tool, few, "--csv", target)
        check("a table that fits the user's room, written", done.returncode == 0 and
              os.path.getsize(target) > 0, f"{done.returncode} {done.stderr!r}")
    finally:
        subprocess.run(["umount", disk])
    return None


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    tool = sys.argv[1]
    if os.geteuid() != 0:
        print("skipped: making a disk and becoming another user need root")
        return 77
    work = tempfile.mkdtemp(prefix="camview-as-a-user-")
    try:
        os.chmod(work, 0o755)
        records = os.path.join(work, "records")
        os.mkdir(records)
        subprocess.run([tool, "--keys", "c", "--records", "60", "--keep-records", records],
                       check=True, capture_output=True)
        for name in os.listdir(records):
            os.chmod(os.path.join(records, name), 0o644)
        permissions(tool, work, records)
        not_tried = small_disk(tool, work, records)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("\n".join(failures))
        return 1
    if not_tried:
        print(f"skipped: {not_tried}")
        return 77
    print("camview-render as a user: refused with the system's reason, and by the user's room")
    return 0


if __name__ == "__main__":
    sys.exit(main())
