#!/usr/bin/python3
"""Runs the shared peer benchmark (tools/peer-bench/bench.py) with this repository's pipeline
as one more peer, "quillsnap", interleaved with the others in the same run: one process per
photo (bin/ik5_job BOX IN OUT) and one process for all photos (ik5_job --batch).

    /usr/bin/python3 bench/peer_ik5.py [bench.py options, e.g. --only quillsnap,pil-draft]

IK5_JOB names the ik5_job binary (default: build/bin/ik5_job); PEER_BENCH the folder of
bench.py (default: shared/tools/peer-bench in the nearest folder above the repository).
IK5_JOB_BEFORE, when set, names the ik5_job of another build (an earlier commit, built in its
own folder), run as one more peer, "quillsnap-before", so that a change is measured beside what
it changes."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
JOB = os.environ.get("IK5_JOB", os.path.join(ROOT, "build", "bin", "ik5_job"))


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

bench.PEERS["quillsnap"] = ("1", lambda p, box, out: [JOB, str(box), p.path, out],
                            "Quillsnap pipeline (IK5, this repository)")
BEFORE = os.environ.get("IK5_JOB_BEFORE")
if BEFORE:
    bench.PEERS["quillsnap-before"] = ("1", lambda p, box, out: [BEFORE, str(box), p.path, out],
                                       "Quillsnap pipeline, another build (IK5_JOB_BEFORE)")
_batch_argv = bench.batch_argv


def batch_argv(n, b, order, od):
    jobs = {"quillsnap": JOB, "quillsnap-before": BEFORE}
    if n in jobs:
        return [jobs[n], "--batch", str(b), od] + [p.path for p in order]
    return _batch_argv(n, b, order, od)


bench.batch_argv = batch_argv
if __name__ == "__main__":
    bench.main()
