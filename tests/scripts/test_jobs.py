"""How many jobs the build, the tests and the asset generator run at once: the CPUs the
process may use (its affinity mask, set here with taskset), at most BUSRIDE_JOBS.

Run: /usr/bin/python3 tests/scripts/test_jobs.py   (ctest label "scripts")
"""
import os
import subprocess
import sys
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
JOBS = os.path.join(TOP, "scripts", "jobs.sh")
ASSETGEN = os.path.join(TOP, "tools", "assetgen")


def pinned_to(count):
    """The first `count` CPUs of this process's mask, as a taskset list."""
    return ",".join(str(c) for c in sorted(os.sched_getaffinity(0))[:count])


def run(cmd, cpus, jobs=None):
    env = {k: v for k, v in os.environ.items() if k not in ("BUSRIDE_JOBS", "ASSETGEN_WORKERS")}
    if jobs is not None:
        env["BUSRIDE_JOBS"] = jobs
    return subprocess.run(["taskset", "-c", pinned_to(cpus)] + cmd, capture_output=True, text=True, env=env)


class Jobs(unittest.TestCase):
    def setUp(self):
        if len(os.sched_getaffinity(0)) < 2:
            self.skipTest("needs two usable CPUs")

    def test_the_scripts_and_the_generator_take_the_pinned_cpus_capped_by_busride_jobs(self):
        generator = [sys.executable, "-c", "import sys; sys.path.insert(0, %r); import assetgen; "
                     "print(assetgen.worker_count())" % ASSETGEN]
        cases = [(1, None, "1"), (2, None, "2"), (2, "1", "1"), (2, "64", "2")]
        for cpus, jobs, want in cases:
            for cmd in ([JOBS], generator):
                got = run(cmd, cpus, jobs)
                self.assertEqual((got.returncode, got.stdout.strip()), (0, want), (cmd[-1], cpus, jobs, got.stderr))

    def test_a_cap_that_is_not_a_whole_number_is_refused_in_one_line(self):
        for bad in ("0", "two", "-3"):
            got = run([JOBS], 2, bad)
            self.assertEqual(got.returncode, 2, bad)
            self.assertEqual(got.stdout, "")
            self.assertIn("BUSRIDE_JOBS must be a whole number", got.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
