"""The benchmarks run inside the tests' private network namespace, where the shipped
server names resolve to loopback (tests/e2e/hosts) and port 43 is theirs."""
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def rerun_inside(script_path: str):
    """None inside the namespace; outside it, runs the script again inside and returns
    its exit status."""
    if os.environ.get("TARNLOOK_BENCH_NETNS") == "1":
        return None
    os.environ["TARNLOOK_BENCH_NETNS"] = "1"
    runner = os.path.join(ROOT, "tests", "e2e", "run-in-netns.sh")
    return subprocess.call([runner, sys.executable, os.path.abspath(script_path)] + sys.argv[1:])
