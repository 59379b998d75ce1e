#!/usr/bin/env python3
"""Static checks over src/: clang-tidy with the committed .clang-tidy, and include-what-you-use
for includes that nothing in the including file uses. Exits 1 on any finding.

Every .cpp under src/ is checked with the compile command of the build that compiles it: the
default build for Linux and the program's widgets, the Windows cross build for the Windows
backend. Headers are checked through the sources that include them; a header that no source
includes, or a source that no build compiles, is an error too, so nothing is skipped unseen.
The one exception is named in the output: the program's Windows-only sources, which need Qt
built for mingw.

Only include-what-you-use's "remove" advice is taken: its "add" advice asks for the Qt and
Windows headers behind the ones the code includes, which is churn without a fault to catch.
Forward declarations are left to the code (--no_fwd_decls), so an include that a forward
declaration could replace is not a finding either.

Results are kept in build/tidy-cache/, keyed by the tools, their settings, the compile command
and the contents of every file the source includes (as clang's -M lists them), so a second run
checks again only what changed.
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "src")
CLANG_TIDY = "clang-tidy-14"
IWYU = "include-what-you-use"
CLANG = "clang++-14"  # lists what a source includes, for the cache key
CACHE = os.path.join(ROOT, "build", "tidy-cache")
GENERATED = re.compile(r"^\d+ warnings?( and \d+ errors?)? generated\.$")


def load_db(build_dir):
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        entries = json.load(f)
    db = {}
    for e in entries:
        args = e["arguments"] if "arguments" in e else shlex.split(e["command"])
        path = os.path.normpath(os.path.join(e["directory"], e["file"]))
        db[path] = (e["directory"], args)
    return db


def cross_cxx_includes(compiler):
    """The C++ library directories of a gcc cross compiler, which clang does not find alone."""
    out = subprocess.run([compiler, "-E", "-x", "c++", "-", "-v"], input="", text=True,
                         capture_output=True, check=True).stderr.splitlines()
    start = out.index("#include <...> search starts here:") + 1
    end = out.index("End of search list.")
    return [d.strip() for d in out[start:end] if "/include/c++" in d]


def qt_mapping(db, path):
    """Maps each Qt header (qlabel.h) to the class header that includes it (<QLabel>)."""
    roots = set()
    for _, args in db.values():
        for i, a in enumerate(args[:-1]):
            if a == "-isystem" and os.path.basename(args[i + 1]) == "QtCore":
                roots.add(os.path.dirname(args[i + 1]))
    rows = []
    for root in sorted(roots):
        for module in sorted(os.listdir(root)):
            folder = os.path.join(root, module)
            if not module.startswith("Qt") or not os.path.isdir(folder):
                continue
            for name in sorted(os.listdir(folder)):
                file = os.path.join(folder, name)
                if not name.startswith("Q") or "." in name or not os.path.isfile(file):
                    continue
                with open(file, errors="replace") as f:
                    m = re.fullmatch(r'#include "([a-z0-9_]+\.h)"\s*', f.read())
                if m:
                    for spelt in (m.group(1), f"{module}/{m.group(1)}"):
                        for q in (f'\\"{spelt}\\"', f"<{spelt}>"):
                            rows.append(f'{{ include: ["{q}", "private", "<{name}>", "public"] }}')
    # Aliases that Qt declares early (qcontainerfwd.h) but documents under a class header.
    for alias, header in QT_ALIASES.items():
        rows.append(f'{{ symbol: ["{alias}", "private", "<{header}>", "public"] }}')
    with open(path, "w") as f:
        f.write("[\n" + ",\n".join(rows) + "\n]\n")


QT_ALIASES = {"QStringList": "QStringList", "QByteArrayList": "QByteArrayList",
              "QVariantList": "QVariantList", "QVariantMap": "QVariantMap",
              "QVariantHash": "QVariantHash"}


# libstdc++ 12's internal headers that include-what-you-use 0.18 does not know yet; unmapped,
# it takes any standard header that includes them as the provider, and calls <chrono> unused
# in a file that names std::chrono::milliseconds but also includes <mutex>.
LIBSTDCXX_NEWER = {
    "bits/atomic_wait.h": "atomic",
    "bits/chrono.h": "chrono",
    "bits/chrono_io.h": "chrono",
    "bits/iterator_concepts.h": "iterator",
    "bits/ranges_base.h": "ranges",
    "bits/ranges_util.h": "ranges",
    "bits/semaphore_base.h": "semaphore",
    "bits/std_thread.h": "thread",
    "bits/this_thread_sleep.h": "thread",
    "bits/unique_lock.h": "mutex",
    "bits/utility.h": "utility",
}


def libstdcxx_mapping(path):
    rows = [f'{{ include: ["<{h}>", "private", "<{p}>", "public"] }}'
            for h, p in sorted(LIBSTDCXX_NEWER.items())]
    with open(path, "w") as f:
        f.write("[\n" + ",\n".join(rows) + "\n]\n")


def windows_mapping(compiler, defines, path):
    """Maps every header that <windows.h> brings in (fileapi.h, minwindef.h …) to <windows.h>,
    except those that the C and C++ library headers bring in themselves."""

    def deps(text):
        out = subprocess.run([compiler, *defines, "-std=c++20", "-M", "-x", "c++", "-"],
                             input=text, text=True, capture_output=True, check=True).stdout
        return {p for p in out.replace("\\\n", " ").split()[1:] if p.endswith(".h")}

    std = ["cassert", "cctype", "cerrno", "cfenv", "cfloat", "cinttypes", "climits", "clocale",
           "cmath", "csetjmp", "csignal", "cstdarg", "cstddef", "cstdint", "cstdio", "cstdlib",
           "cstring", "ctime", "cuchar", "cwchar", "cwctype", "algorithm", "memory", "string"]
    own = deps("#include <windows.h>\n") - deps("".join(f"#include <{h}>\n" for h in std))
    # Only the Windows SDK's own headers: those of the compiler (stdarg.h …) IWYU knows already.
    base = os.path.dirname(next(p for p in own if os.path.basename(p) == "windows.h"))
    rows = []
    for p in sorted(own):
        name = os.path.relpath(p, base)
        if not name.startswith("..") and name != "windows.h":
            rows.append(f'{{ include: ["<{name}>", "private", "<windows.h>", "public"] }}')
    with open(path, "w") as f:
        f.write("[\n" + ",\n".join(rows) + "\n]\n")


def sources_and_headers():
    cpps, headers = [], []
    for folder, _, names in os.walk(SRC):
        for n in names:
            (cpps if n.endswith(".cpp") else headers if n.endswith(".h") else []).append(
                os.path.join(folder, n))
    return sorted(cpps), sorted(headers)


def unreached_headers(cpps, headers):
    """Headers under src/ that no source under src/ includes, directly or through a header."""
    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
    seen, todo = set(), list(cpps)
    while todo:
        file = todo.pop()
        with open(file) as f:
            for name in include.findall(f.read()):
                for base in (os.path.dirname(file), SRC):
                    p = os.path.normpath(os.path.join(base, name))
                    if os.path.isfile(p):
                        if p not in seen:
                            seen.add(p)
                            todo.append(p)
                        break
    return [h for h in headers if h not in seen]


CPU = {}  # seconds of processor time per tool, for the summary


def run(cmd, cwd, merge=True):
    """Runs a tool, adding up its processor time; its output, stderr too if `merge`, as lines."""
    p = subprocess.Popen(cmd, cwd=cwd, text=True, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT if merge else subprocess.DEVNULL)
    output = p.stdout.read()
    _, status, usage = os.wait4(p.pid, 0)
    tool = os.path.basename(cmd[0])
    CPU[tool] = CPU.get(tool, 0.0) + usage.ru_utime + usage.ru_stime
    lines = [l for l in output.splitlines() if not GENERATED.match(l)]
    return os.waitstatus_to_exitcode(status), lines


def tidy(file, build_dir, extra):
    cmd = [CLANG_TIDY, "-p", build_dir, "--quiet"]
    cmd += [f"--extra-arg-before={a}" for a in extra.get("before", [])]
    cmd += [f"--extra-arg={a}" for a in extra.get("after", [])]
    rc, lines = run(cmd + [file], ROOT)
    return rc, [l for l in lines if l.strip()]


def compile_args(args, extra):
    """The compiler's own arguments, less the compiler, the output and -c, with the extra ones."""
    kept, skip = [], False
    for a in args[1:]:
        if skip:
            skip = False
        elif a == "-o":
            skip = True
        elif a != "-c":
            kept.append(a)
    return [*extra.get("before", []), *kept, *extra.get("after", [])]


HASHES = {}


def file_hash(path):
    if path not in HASHES:
        with open(path, "rb") as f:
            HASHES[path] = hashlib.sha256(f.read()).hexdigest()
    return HASHES[path]


def cache_key(file, directory, args, extra, salt):
    """What a result depends on: the tools and settings (salt), the command, every included file."""
    rc, lines = run([CLANG, *compile_args(args, extra), "-M", "-MT", "x"], directory, merge=False)
    if rc != 0:
        return None  # the tools will say what is wrong
    h = hashlib.sha256(salt.encode())
    h.update("\0".join([directory, *args, json.dumps(extra)]).encode())
    deps = " ".join(l.rstrip("\\") for l in lines).split()[1:]  # after the target, "x:"
    for dep in sorted(set(deps)):
        path = os.path.normpath(os.path.join(directory, dep))
        h.update(f"\0{path}\0{file_hash(path)}".encode())
    return h.hexdigest()


def iwyu(file, directory, args, extra, mappings):
    cmd = [IWYU, *compile_args(args, extra), "-Xiwyu",
           "--no_fwd_decls", "-Xiwyu", "--cxx17ns", "-Xiwyu", f"--check_also={SRC}/*"]
    for m in mappings:
        cmd += ["-Xiwyu", f"--mapping_file={m}"]
    rc, lines = run(cmd, directory)
    errors = [l for l in lines if re.search(r"\b(fatal )?error:", l)]
    verdict = (f"({file} has correct #includes/fwd-decls)" in lines or
               f"{file} should add these lines:" in lines)
    if errors or not verdict:
        # A parse error, or a crash (IWYU asserts on a conflicting mapping): no verdict to trust.
        return [], [f"{file}: include-what-you-use gave no verdict (exit {rc}):",
                    *(errors or lines[-5:])]
    findings, current = [], None
    for l in lines:
        m = re.match(r"^(\S+) should remove these lines:$", l)
        if m:
            current = m.group(1)
        elif not l.strip() or l.startswith("The full include-list"):
            current = None
        elif current:
            m = re.match(r"^- (#include \S+)\s+// lines (\d+)-", l)
            if m:
                findings.append(f"{current}:{m.group(2)}: {m.group(1)} is not used "
                                "[include-what-you-use]")
    return findings, []


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "default"))
    ap.add_argument("--windows-build", default=os.path.join(ROOT, "build", "windows"))
    ap.add_argument("-j", "--jobs", type=int, default=os.cpu_count())
    ap.add_argument("--no-cache", dest="cache", action="store_false",
                    help="check everything afresh, and keep no results")
    ap.add_argument("sources", nargs="*", help="only these .cpp files (default: all of src/)")
    opts = ap.parse_args()
    started = time.monotonic()
    missing = [t for t in (CLANG_TIDY, IWYU, CLANG) if shutil.which(t) is None]
    if missing:
        print(f"tidy: {', '.join(missing)} not found; scripts/setup-deps.sh test installs them")
        return 1

    linux_db, windows_db = load_db(opts.build), load_db(opts.windows_build)
    cpps, headers = sources_and_headers()
    problems = [f"{h}: no source under src/ includes it, so it is not checked"
                for h in unreached_headers(cpps, headers)]
    if opts.sources:
        cpps = sorted({os.path.abspath(f) for f in opts.sources})
        problems += [f"{f}: not a source under src/" for f in cpps
                     if not f.startswith(SRC + os.sep) or not os.path.isfile(f)]

    tmp = tempfile.TemporaryDirectory()
    qt_map = os.path.join(tmp.name, "qt6.imp")
    qt_mapping(linux_db, qt_map)
    std_map = os.path.join(tmp.name, "libstdc++.imp")
    libstdcxx_mapping(std_map)
    win_map = os.path.join(tmp.name, "windows.imp")
    win_extra = {}
    windows_sources = [f for f in cpps if f not in linux_db and f in windows_db]
    if windows_sources:
        args = windows_db[windows_sources[0]][1]
        compiler = args[0]
        defines = [a for a in args if a.startswith("-D")]
        windows_mapping(compiler, defines, win_map)
        triple = subprocess.run([compiler, "-dumpmachine"], text=True, capture_output=True,
                                check=True).stdout.strip()
        cxx = cross_cxx_includes(compiler)
        win_extra = {"before": [f"--target={triple}", "-nostdinc++"],
                     "after": [f"-isystem{d}" for d in cxx]}

    jobs, unchecked = [], []
    for f in cpps:
        if f in linux_db:
            jobs.append((f, opts.build, linux_db[f], {}, [qt_map, std_map]))
        elif f in windows_db:
            jobs.append((f, opts.windows_build, windows_db[f], win_extra, [win_map, std_map]))
        elif f"{os.sep}windows{os.sep}" in f:
            # The program's own Windows parts need the Qt kit for mingw (the windows-gui
            # preset), which the check does not build.
            unchecked.append(f"{f}: not checked: no build here compiles it")
        else:
            problems.append(f"{f}: no build compiles it, so it is not checked")

    salt = "\0".join(
        [subprocess.run([t, "--version"], text=True, capture_output=True).stdout
         for t in (CLANG_TIDY, IWYU)] +
        [open(f, errors="replace").read() for f in (__file__, os.path.join(ROOT, ".clang-tidy"),
                                                    qt_map, std_map, win_map)
                                               if os.path.exists(f)])

    keys = {}
    if opts.cache:
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
            for f, key in zip(jobs, pool.map(lambda j: cache_key(j[0], *j[2], j[3], salt), jobs)):
                keys[f[0]] = key

    def check(tool, f, build, directory, args, extra, maps):
        key = keys.get(f)
        path = os.path.join(CACHE, f"{key}.{tool}.json") if key else None
        if path and os.path.exists(path):
            with open(path) as c:
                return json.load(c), path, True
        if tool == "clang-tidy":
            out = tidy(f, build, extra)
            keep = out[0] == 0 or any(finding.search(l) for l in out[1])
        else:
            out = iwyu(f, directory, args, extra, maps)
            keep = not out[1]
        if path and keep:
            os.makedirs(CACHE, exist_ok=True)
            with open(path + ".tmp", "w") as c:
                json.dump(out, c)
            os.replace(path + ".tmp", path)
        return out, path, False

    finding = re.compile(r": (warning|error):")
    results, used, hits = {}, set(), 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
        futures = {}
        # The sources that include Qt's or Windows' headers first: they take longest to parse,
        # and started last they would leave the other jobs idle at the end.
        heavy = lambda job: not (job[3] or any("/qt6" in a for a in job[2][1]))
        for f, build, (directory, args), extra, maps in sorted(jobs, key=heavy):
            for tool in ("clang-tidy", "iwyu"):
                fut = pool.submit(check, tool, f, build, directory, args, extra, maps)
                futures[fut] = (tool, f)
        for fut in concurrent.futures.as_completed(futures):
            out, path, hit = fut.result()
            results[futures[fut]] = out
            used.add(path)
            hits += hit
    if opts.cache and not opts.sources and os.path.isdir(CACHE):
        for name in os.listdir(CACHE):  # forget results of sources as they no longer are
            if os.path.join(CACHE, name) not in used:
                os.remove(os.path.join(CACHE, name))

    findings = set()
    for (tool, file), out in sorted(results.items()):
        if tool == "clang-tidy":
            rc, lines = out
            if lines:
                print("\n".join(l.replace(ROOT + "/", "") for l in lines))
            findings.update(l for l in lines if finding.search(l))
            if rc != 0 and not any(finding.search(l) for l in lines):
                problems.append(f"{file}: clang-tidy failed (exit {rc}) without a finding")
        else:
            findings.update(out[0])
            problems += out[1]
    for l in sorted(l for l in findings if l.endswith("[include-what-you-use]")):
        print(l.replace(ROOT + "/", ""))
    for p in unchecked + problems:
        print(p.replace(ROOT + "/", ""))

    seconds = time.monotonic() - started
    n_win = sum(1 for j in jobs if j[1] == opts.windows_build)
    print(f"tidy: {len(jobs)} sources ({n_win} Windows), {len(headers)} headers, "
          f"{len(unchecked)} Windows sources not checked; "
          f"{len(findings)} findings, {len(problems)} problems; {seconds:.0f} s "
          f"with {opts.jobs} jobs, {hits} of {len(results)} results from the cache "
          f"(processor time: " +
          ", ".join(f"{t} {c:.0f} s" for t, c in sorted(CPU.items())) + ")")
    return 1 if findings or problems else 0


if __name__ == "__main__":
    sys.exit(main())
