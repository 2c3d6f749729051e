#!/usr/bin/python3
"""Runs the shared peer benchmark (tools/peer-bench/bench.py) with the document's AddFile as
one more peer, "quillsnap-addfile", interleaved with the others in the same run: one process
per photo (bin/addfile_job BOX IN OUT) and one process for all photos (addfile_job --batch).

    /usr/bin/python3 bench/photo/peer_addfile.py [bench.py options, e.g. --boxes 560]

ADDFILE_JOB names the addfile_job binary (default: build/bin/addfile_job); PEER_BENCH the
folder of bench.py (default: shared/tools/peer-bench in the nearest folder above the
repository)."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
JOB = os.environ.get("ADDFILE_JOB", os.path.join(ROOT, "build", "bin", "addfile_job"))


def _peer_bench():
    """PEER_BENCH, else shared/tools/peer-bench in the nearest folder above the repository."""
    if os.environ.get("PEER_BENCH"):
        return os.environ["PEER_BENCH"]
    folder = os.path.abspath(ROOT)
    while os.path.dirname(folder) != folder:
        folder = os.path.dirname(folder)
        if os.path.isdir(os.path.join(folder, "shared", "tools", "peer-bench")):
            return os.path.join(folder, "shared", "tools", "peer-bench")
    return os.path.join(ROOT, "..", "shared", "tools", "peer-bench")


sys.path.insert(0, _peer_bench())
import bench  # noqa: E402

PEER = "quillsnap-addfile"
bench.PEERS[PEER] = ("1", lambda p, box, out: [JOB, str(box), p.path, out],
                     "Quillsnap document AddFile (this repository)")
_batch_argv = bench.batch_argv


def batch_argv(n, b, order, od):
    if n == PEER:
        return [JOB, "--batch", str(b), od] + [p.path for p in order]
    return _batch_argv(n, b, order, od)


bench.batch_argv = batch_argv
if __name__ == "__main__":
    bench.main()
