#!/usr/bin/env python3
"""Installs the build into a temporary prefix and runs the installed copy without --home.

Usage: install_test.py CMAKE BUILD_DIR SOURCE_DIR

The installed programs must find their files in $XDG_DATA_HOME/lanxi, never beside
themselves. The demo sites run on a port the system picks, so the test can run beside others.
"""
import json
import os
import pathlib
import re
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import time

CMAKE, BUILD, SOURCE = (pathlib.Path(a) for a in sys.argv[1:4])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message, file=sys.stderr)
    return condition


def png_size(path):
    header = path.read_bytes()[:24]
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", header[16:24])


def desktop_entry(path):
    entry = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        if "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            entry[key.strip()] = value.strip()
    return entry


def check_layout(prefix):
    for program in ("lanxi-reader", "lanxi"):
        path = prefix / "bin" / program
        check(path.is_file() and os.access(path, os.X_OK), f"bin/{program} is not installed")
    for leftover in ("lanxi-demo-site", "lanxi_core_tests", "lanxi-bench"):
        check(not (prefix / "bin" / leftover).exists(), f"bin/{leftover} should not be installed")
    for rules in ("rdzw_gz.txt", "kanshuzhan_gz.txt"):
        path = prefix / "share/lanxi/data" / rules
        check(path.is_file() and path.read_bytes() == (SOURCE / "data" / rules).read_bytes(),
              f"share/lanxi/data/{rules} is not the rule file byte for byte")
    for size in (256, 64):
        path = prefix / f"share/icons/hicolor/{size}x{size}/apps/lanxi-reader.png"
        check(path.is_file() and png_size(path) == (size, size),
              f"the {size}x{size} icon is missing or has another size")
    path = prefix / "share/applications/lanxi-reader.desktop"
    if check(path.is_file(), "the desktop entry is not installed"):
        entry = desktop_entry(path)
        expected = {"Type": "Application", "Name": "岚溪小说阅读器",
                    "Name[en]": "Lanxi Novel Reader", "Exec": "lanxi-reader %f",
                    "Icon": "lanxi-reader", "Terminal": "false", "MimeType": "text/plain;"}
        for key, value in expected.items():
            check(entry.get(key) == value, f"desktop entry {key}={entry.get(key)!r}")
        check(re.search(r"[\u4e00-\u9fff]", entry.get("Comment", "")) is not None,
              "the desktop entry's comment is not in Chinese")


def start_demo_site(stop_list):
    demo = subprocess.Popen([str(BUILD / "bin/lanxi-demo-site"), "--port", "0"],
                            stdout=subprocess.PIPE, text=True)
    stop_list.append(demo)
    line = demo.stdout.readline()  # printed once it listens
    match = re.search(r"127\.0\.0\.1:(\d+)", line)
    if not match:
        raise RuntimeError(f"the demo sites did not start: {line!r}")
    return int(match.group(1))


def run(args, env, timeout=30):
    return subprocess.run(args, env=env, capture_output=True, timeout=timeout)


def main():
    root = pathlib.Path(tempfile.mkdtemp(prefix="lanxi-install-"))
    started = []
    try:
        prefix = root / "prefix"
        installed = run([str(CMAKE), "--install", str(BUILD), "--prefix", str(prefix)],
                        os.environ, timeout=60)
        if not check(installed.returncode == 0,
                     "cmake --install failed: " + installed.stderr.decode(errors="replace")):
            return
        check_layout(prefix)

        env = {k: v for k, v in os.environ.items() if k not in ("LANXI_HOME", "LANXI_CONFIG")}
        env.update(HOME=str(root / "user"), XDG_DATA_HOME=str(root / "user/data"),
                   XDG_CONFIG_HOME=str(root / "user/config"), TMPDIR=str(root),
                   QT_QPA_PLATFORM="offscreen")
        data = root / "user/data/lanxi"
        lanxi = str(prefix / "bin/lanxi")

        # A first look at a rule writes the rule files from the built-in defaults.
        for site, base in (("0", b"http://rdzw.localhost:8733/\n"),
                           ("1", b"http://kanshuzhan.localhost:8733\n")):
            rule = run([lanxi, "rule", "普通信息", "网站地址", "--site", site], env)
            check(rule.returncode == 0 and rule.stdout == base,
                  f"lanxi rule --site {site}: {rule.returncode} {rule.stdout!r} {rule.stderr!r}")
        for name in ("rdzw_gz.txt", "kanshuzhan_gz.txt"):
            written = data / "data" / name
            check(written.is_file() and written.read_bytes() == (SOURCE / "data" / name).read_bytes(),
                  f"{written} was not written from the defaults")
        check(data.is_dir() and stat.S_IMODE(data.stat().st_mode) == 0o700,
              "the user data folder is not private")

        # The rule files name port 8733; the demo sites listen where the system put them.
        port = start_demo_site(started)
        for name in ("rdzw_gz.txt", "kanshuzhan_gz.txt"):
            path = data / "data" / name
            path.write_bytes(path.read_bytes().replace(b":8733", b":%d" % port))
        address = f"http://rdzw.localhost:{port}/Html/Book/1/1234/12340001.shtml"
        chapter = run([lanxi, "chapter", address, "--json"], env)
        if check(chapter.returncode == 0, f"lanxi chapter: {chapter.returncode} {chapter.stderr!r}"):
            page = json.loads(chapter.stdout)
            check(page.get("ok") is True and "星河长歌" in page.get("title", ""),
                  f"lanxi chapter read something else: {page.get('title')!r}")

        # The reader, for a user of its own, starts in that user's data folder, stays up and
        # reads the chapter it is given, which writes that user's rule files.
        reader_env = dict(env, HOME=str(root / "reader"), XDG_DATA_HOME=str(root / "reader/data"),
                          XDG_CONFIG_HOME=str(root / "reader/config"))
        reader_data = root / "reader/data/lanxi"
        reader_log = root / "reader.log"
        with open(reader_log, "wb") as log:
            reader = subprocess.Popen([str(prefix / "bin/lanxi-reader"), address], env=reader_env,
                                      stdout=log, stderr=subprocess.STDOUT)
        started.append(reader)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and not (reader_data / "data/rdzw_gz.txt").is_file():
            time.sleep(0.1)
        time.sleep(0.5)
        if check(reader.poll() is None,
                 f"lanxi-reader exited with {reader.returncode}: {reader_log.read_bytes()!r}"):
            check(os.readlink(f"/proc/{reader.pid}/cwd") == str(reader_data),
                  "lanxi-reader does not run in the user data folder")
        check((reader_data / "data/rdzw_gz.txt").is_file(),
              f"the reader did not write its rule files into {reader_data}/data")
        check(not (prefix / "bin/data").exists(), "an installed program wrote beside itself")
    finally:
        for process in started:
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(root, ignore_errors=True)


main()
sys.exit(1 if failures else 0)
