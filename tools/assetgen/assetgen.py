"""Asset generator driver: runs every folder module's jobs into OUT_DIR.

Each job's key is a hash of its name, its parameters and the source of the modules that
define its body and the functions it is given, plus every gen/ module those reach by import; a job runs again only
when that key changed or one of its files is missing. Jobs run on a process pool sized to the
CPUs this process may use (ASSETGEN_WORKERS overrides), and each job's state is saved as
it finishes. Afterwards the manifest and the contact sheets are brought up to date
and files that no job produces any more are removed. A lock file serialises generators that
share an output folder.
"""
import ast
import fcntl
import hashlib
import importlib
import json
import os
import sys
import time
from concurrent.futures import ProcessPoolExecutor, as_completed

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from gen import contact  # noqa: E402
from gen.out import Writer  # noqa: E402

FOLDERS = ["root", "font", "main", "select", "image", "common", "card", "en", "game0_0", "sound", "sleep", "album", "server"]
STATE = ".assetgen-state.json"


def _read(path, mode="r"):
    with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as f:
        return f.read()


def _imports(path):
    tree = ast.parse(_read(path))
    names = set()
    for node in ast.walk(tree):
        if isinstance(node, ast.ImportFrom):
            mod = node.module or ""
            if node.level == 1 or mod == "gen":
                if mod in ("", "gen"):
                    names.update(a.name for a in node.names)
                else:
                    names.add(mod.split(".")[0])
            elif mod.startswith("gen."):
                names.add(mod.split(".")[1])
        elif isinstance(node, ast.Import):
            names.update(a.name.split(".")[1] for a in node.names if a.name.startswith("gen."))
    return {n for n in names if os.path.exists(os.path.join(HERE, "gen", n + ".py"))}


# Data files a gen/ module reads, hashed with its source.
DATA_OF = {"bustable": os.path.join(HERE, "..", "..", "data", "buses.json")}


def source_digest(path, _seen=None):
    """Hash of a module's source, of the gen/ modules it reaches and of the data they read."""
    seen = set() if _seen is None else _seen
    files = [path]
    todo = list(_imports(path))
    while todo:
        n = todo.pop()
        if n in seen:
            continue
        seen.add(n)
        p = os.path.join(HERE, "gen", n + ".py")
        files.append(p)
        if n in DATA_OF:
            files.append(os.path.normpath(DATA_OF[n]))
        todo.extend(_imports(p))
    h = hashlib.sha256()
    for p in sorted(files):
        h.update(os.path.relpath(p, HERE).encode())
        h.update(_read(p, "rb"))
    return h.hexdigest()


def stable_repr(v):
    """repr() without memory addresses: functions are named by module and qualified name."""
    if callable(v) and hasattr(v, "__qualname__"):
        return "%s.%s" % (v.__module__, v.__qualname__)
    if isinstance(v, (list, tuple)):
        return "(" + ",".join(stable_repr(x) for x in v) + ")"
    return repr(v)


def _code_of(fn, cache):
    """Digest of the code a callable runs: its module and what that module imports."""
    mod = sys.modules[fn.__module__]
    if mod.__name__ not in cache:
        cache[mod.__name__] = source_digest(mod.__file__)
    return cache[mod.__name__]


def collect():
    """(folder, job, key) for every job; the key covers the job's body and the drawing or
    sound functions it is given, so a change to one picture's code reruns only its jobs."""
    jobs, cache = [], {}
    for folder in FOLDERS:
        mod = importlib.import_module("folders." + folder)
        for job in mod.jobs():
            code = [_code_of(job.fn, cache)]
            code += [_code_of(a, cache) for a in job.args if callable(a) and hasattr(a, "__module__")]
            key = hashlib.sha256(("".join(code) + job.name + stable_repr(job.args)).encode()).hexdigest()
            jobs.append((folder, job, key))
    names = [j.name for _, j, _ in jobs]
    assert len(names) == len(set(names)), "job names must be unique"
    return jobs


def _run(args):
    out, folder, name = args
    mod = importlib.import_module("folders." + folder)
    job = next(j for j in mod.jobs() if j.name == name)
    w = Writer(out)
    job.fn(w, *job.args)
    return name, sorted(w.files)


def main(argv):
    out = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(HERE, "..", "..", "assets"))
    os.makedirs(out, exist_ok=True)
    # Several build trees may generate into the same folder at once: one at a time.
    with open(os.path.join(out, ".assetgen.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            return generate(out)
        except JobFailed as e:
            print("assetgen: %s" % e, file=sys.stderr)
            return 1


class JobFailed(Exception):
    pass


def _save_state(state_path, state):
    tmp = "%s.%d.tmp" % (state_path, os.getpid())
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(state, f, indent=0, sort_keys=True)
    os.replace(tmp, state_path)


def worker_count():
    """ASSETGEN_WORKERS where it is set, else the CPUs this process may use, at most BUSRIDE_JOBS."""
    wanted = os.environ.get("ASSETGEN_WORKERS", "")
    if wanted.isdigit() and int(wanted) > 0:
        return int(wanted)
    cpus = max(1, len(os.sched_getaffinity(0)))
    cap = os.environ.get("BUSRIDE_JOBS", "")
    return min(cpus, int(cap)) if cap.isdigit() and int(cap) > 0 else cpus


def generate(out):
    state_path = os.path.join(out, STATE)
    try:
        state = json.loads(_read(state_path))
    except (OSError, ValueError):
        state = {}
    old_jobs = state.get("jobs", {})
    jobs = collect()
    todo = []
    for folder, job, key in jobs:
        prev = old_jobs.get(job.name)
        fresh = prev and prev["key"] == key and all(os.path.exists(os.path.join(out, f)) for f in prev["files"])
        if not fresh:
            todo.append((job.cost, folder, job.name))
    todo.sort(key=lambda t: (-t[0], t[2]))
    workers = worker_count()
    t0 = time.time()
    keys = {job.name: key for _, job, key in jobs}
    # Each job's entry is saved as it finishes, so a failure or a kill loses no other job's work.
    done = {n: j for n, j in old_jobs.items() if n in keys}
    for _, _, name in todo:
        done.pop(name, None)
    failed = []
    if todo:
        with ProcessPoolExecutor(max_workers=workers) as pool:
            running = {pool.submit(_run, (out, f, n)): n for _, f, n in todo}
            for fut in as_completed(running):
                name = running[fut]
                try:
                    _, files = fut.result()
                except Exception as e:  # noqa: BLE001 - every failure is reported by its job's name
                    failed.append(name)
                    print("assetgen: job %s failed: %s: %s" % (name, type(e).__name__, e), file=sys.stderr)
                    continue
                done[name] = {"key": keys[name], "files": files}
                _save_state(state_path, {"jobs": done, "contact": state.get("contact", {})})
    if failed:
        raise JobFailed("%d of %d jobs failed: %s" % (len(failed), len(todo), ", ".join(sorted(failed))))
    new_jobs = {job.name: done[job.name] for _, job, _ in jobs}
    produced = sorted({f for j in new_jobs.values() for f in j["files"]})
    stale = {f for j in old_jobs.values() for f in j["files"]} - set(produced)
    for f in sorted(stale):
        try:
            os.remove(os.path.join(out, f))
        except OSError:
            pass
    manifest = os.path.join(out, "manifest.txt")
    with open(manifest + ".%d.tmp" % os.getpid(), "w", encoding="utf-8") as f:
        f.write("".join(p + "\n" for p in produced))
    os.replace(manifest + ".%d.tmp" % os.getpid(), manifest)
    sheets = contact.update(out, produced, state.get("contact", {}), workers)
    _save_state(state_path, {"jobs": new_jobs, "contact": sheets})
    print("assetgen: %d jobs, %d run, %d files, %.1f s on %d workers"
          % (len(jobs), len(todo), len(produced), time.time() - t0, workers))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
