#!/usr/bin/env python3
"""The browser build, end to end: builds the page (scripts/build-web; quick when it is up to
date), serves it on 127.0.0.1 (scripts/serve-web), opens it in headless Chromium at a phone's
size (390x844 CSS pixels, ratio 3, touch) and checks what a player and the publisher rely on:

- ?autoplay=1&stages=2&seed=1 plays two stages and writes their two stage lines into
  #stage-lines, with the desktop's keys and values in range; they are compared with the desktop
  program's lines for the same seed when a desktop build is there (equal or not is reported);
- the canvas read back at the end of the run is not black;
- progress survives a reload (the next run starts at the next stage) and a damaged saved item
  is kept aside while the game starts afresh;
- impressions queued while no endpoint is set survive leaving the page mid-run and reach an
  endpoint on another origin through the browser's fetch in a later page, leaving the queue;
- the page's transfer (HTML, script, wasm, content; as sent, compressed) is at most 5 MB.

Prints the figures (transfer, wasm size, navigation to first frame) and writes a screenshot
taken mid-run to build/web-test/midrun.png.

    tests/web/web_page_test.py [--no-build]
"""
import http.server
import json
import os
import threading
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
from chromium_page import Chromium  # noqa: E402

# Every stage line starts with these; the desktop's lines say which follow (score, grade, animal).
KEYS = ["stage", "result", "attempt", "diamondsWon", "diamondsTotal"]
MAX_TRANSFER = 5 * 1000 * 1000
STORE_KEY = "stampede/store"
# The impression queue as the page saved it: a queue entry of the store's item, one JSON text per
# record.
QUEUE = ("(JSON.parse(localStorage.getItem('stampede/store') || '{}').MP_IMP_LIST?.q || [])"
         ".map(t => JSON.parse(t))")
failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


class Collector(http.server.BaseHTTPRequestHandler):
    """An impression endpoint on another port (another origin: the page must pass CORS)."""
    received = []

    def cors(self):
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Access-Control-Allow-Methods", "POST, OPTIONS")
        # The tracker sends Content-Type and Idempotency-Key: a real endpoint must allow both.
        self.send_header("Access-Control-Allow-Headers", self.headers.get("Access-Control-Request-Headers", "Content-Type"))

    def do_OPTIONS(self):
        self.send_response(204)
        self.cors()
        self.end_headers()

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0") or 0)).decode("utf-8", "replace")
        Collector.received.append((self.path, self.headers.get("Idempotency-Key", ""), body))
        reply = b'{"status":"ok"}'
        self.send_response(200)
        self.cors()
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


def stage_lines(page):
    text = page.evaluate("document.getElementById('stage-lines').textContent") or ""
    return [line for line in text.splitlines() if line.strip()]


def open_fresh(page, url):
    # Leave the last run's document first: its "ended" mark must not answer for the next one.
    page.navigate("about:blank")
    page.wait_for("location.href === 'about:blank'", 30)
    page.navigate(url)


def run_stages(page, base, query, timeout=300):
    open_fresh(page, base + "?" + query)
    ended = page.wait_for("document.body && document.body.dataset.run === 'ended'", timeout)
    if not ended:
        tail = "\n    ".join(page.console()[-15:])
        check(False, f"?{query}: the run ended within {timeout} s (last console lines:\n    {tail})")
    return stage_lines(page)


def check_lines(lines, first_stage, count, label):
    if not check(len(lines) == count, f"{label}: {count} stage line(s) (got {len(lines)}: {lines})"):
        return []
    parsed = []
    total_before = None
    for i, line in enumerate(lines):
        try:
            record = json.loads(line)
        except json.JSONDecodeError:
            check(False, f"{label}: line {i + 1} is JSON: {line!r}")
            continue
        check(list(record)[:len(KEYS)] == KEYS, f"{label}: line {i + 1} starts with the keys {KEYS} (got {list(record)})")
        if "score" in record:
            check(isinstance(record["score"], int) and record["score"] >= 0, f"{label}: line {i + 1} score >= 0")
        if "grade" in record:
            check(re.fullmatch(r"LV[1-5]", str(record["grade"])) is not None, f"{label}: line {i + 1} grade is LV1..LV5")
        if "animal" in record:
            check(isinstance(record["animal"], str) and record["animal"] != "", f"{label}: line {i + 1} names its animal")
        check(record.get("stage") == first_stage + i, f"{label}: line {i + 1} is stage {first_stage + i} (got {record.get('stage')})")
        check(record.get("result") in ("clear", "fail"), f"{label}: line {i + 1} result is clear or fail ({record.get('result')})")
        check(isinstance(record.get("attempt"), int) and record["attempt"] >= 1, f"{label}: line {i + 1} attempt >= 1")
        won, total = record.get("diamondsWon"), record.get("diamondsTotal")
        check(isinstance(won, int) and isinstance(total, int) and 0 <= won <= total,
              f"{label}: line {i + 1} 0 <= diamondsWon <= diamondsTotal ({won}, {total})")
        if total_before is not None and isinstance(total, int) and isinstance(won, int):
            check(total == total_before + won, f"{label}: line {i + 1} diamondsTotal grows by diamondsWon")
        total_before = total
        parsed.append(record)
    return parsed


def desktop_lines(stages, seed):
    # The desktop program of the build running this test (ctest names it), else any built one.
    candidates = [os.environ.get("STAMPEDE_DESKTOP", "")]
    candidates += [os.path.join(ROOT, "build", preset, "bin", "stampede") for preset in ("release", "dev")]
    for program in candidates:
        if program and os.path.isfile(program):
            with tempfile.TemporaryDirectory(prefix="stampede-desktop-") as data:
                out = subprocess.run([program, "--headless", "--autoplay", "--stages", str(stages), "--seed", str(seed),
                                      "--data-dir", data, "--log-level", "none"],
                                     capture_output=True, text=True, timeout=600)
            return program, [line for line in out.stdout.splitlines() if line.strip()]
    return None, None


def main():
    build = "--no-build" not in sys.argv[1:]
    if build:
        subprocess.run([os.path.join(ROOT, "scripts", "build-web")], check=True)
    subprocess.run([os.path.join(ROOT, "scripts", "install-deps"), "chromium"], check=True)
    web = os.path.join(ROOT, "build", "web")
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "scripts", "serve-web"), "0"],
                              stdout=subprocess.PIPE, text=True, env=dict(os.environ, SERVE_WEB_QUIET="1"))
    try:
        first = server.stdout.readline().strip()
        match = re.search(r"(http://127\.0\.0\.1:\d+/)", first)
        if not match:
            sys.exit(f"web_page_test: serve-web did not start ({first!r})")
        base = match.group(1)
        out_dir = os.path.join(ROOT, "build", "web-test")
        os.makedirs(out_dir, exist_ok=True)
        with open(os.path.join(out_dir, "chromium.log"), "w") as log, Chromium(log=log) as browser:
            page = browser.open_page(width=390, height=844, ratio=3)

            lines = run_stages(page, base, "autoplay=1&stages=2&seed=1")
            web_records = check_lines(lines, 0, 2, "?autoplay=1&stages=2&seed=1")
            readback = (page.evaluate("document.getElementById('canvas-readback').textContent") or "").strip()
            m = re.search(r"(\d+)x(\d+) lit=(\d+) of (\d+)", readback)
            check(bool(m) and int(m.group(4)) > 0 and int(m.group(3)) > int(m.group(4)) // 2,
                  f"the canvas read back at the end of the run is mostly not black ({readback!r})")
            first_frame = page.evaluate("Number(document.body.dataset.firstFrameMs)")
            transfer = page.evaluate(
                "(() => { const n = performance.getEntriesByType('navigation')[0];"
                " return [n, ...performance.getEntriesByType('resource')]"
                ".reduce((s, e) => s + (e.transferSize || e.encodedBodySize || 0), 0); })()")
            check(0 < transfer <= MAX_TRANSFER, f"the page's transfer is at most {MAX_TRANSFER} bytes ({transfer})")

            program, desktop = desktop_lines(2, 1)
            if desktop is None:
                print("note  no desktop build to compare the stage lines with")
            elif len(desktop) == len(web_records):
                same_keys = all(list(json.loads(d)) == list(w) for d, w in zip(desktop, web_records))
                check(same_keys, "the stage lines have the desktop's keys in the desktop's order")
            if desktop is None:
                pass
            elif desktop == lines:
                print(f"note  the stage lines equal the desktop's ({program}) for seed 1")
            else:
                print(f"note  the stage lines differ from the desktop's ({program}) for seed 1:\n"
                      f"        web:     {lines}\n        desktop: {desktop}")

            # The saved progress is in localStorage: the next run goes on from stage 2.
            lines = run_stages(page, base, "autoplay=1&stages=1&seed=1")
            check_lines(lines, 2, 1, "after a reload")

            # A damaged saved item: kept aside, the game starts afresh.
            page.evaluate(f"localStorage.setItem({json.dumps(STORE_KEY)}, '{{\"3StageIndex_LOCAL\": ')")
            lines = run_stages(page, base, "autoplay=1&stages=1&seed=1")
            check_lines(lines, 0, 1, "after the saved item was damaged")
            kept = page.evaluate(f"Object.keys(localStorage).filter(k => k.startsWith({json.dumps(STORE_KEY + '.corrupt-')}))")
            check(bool(kept), f"the damaged item is kept aside ({kept})")
            saved = page.evaluate(f"localStorage.getItem({json.dumps(STORE_KEY)})") or ""
            check(saved.startswith("{") and json.loads(saved) is not None, "a readable store replaced the damaged item")

            # Mid-run, as a player sees it; the ads shown meanwhile queue their impressions (no
            # endpoint is set), and the page is then left mid-run, as a closed tab would be.
            open_fresh(page, base + "?autoplay=1&seed=1")
            page.wait_for("document.body && document.body.dataset.firstFrameMs", 60)
            time.sleep(8)
            with open(os.path.join(out_dir, "midrun.png"), "wb") as f:
                f.write(page.screenshot())
            page.wait_for(QUEUE + ".length > 0", 60)

            # The impressions queued before go out through the browser's fetch once a later page
            # has an endpoint, and leave the queue.
            keys = page.evaluate(QUEUE + ".map(r => r._idempotency_key)") or []
            collector = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Collector)
            threading.Thread(target=collector.serve_forever, daemon=True).start()
            endpoint = f"http://127.0.0.1:{collector.server_address[1]}"
            lines = run_stages(page, base, "autoplay=1&stages=1&seed=1&impression-endpoint=" + endpoint)
            page.wait_for(f"!{QUEUE}.some(r => {json.dumps(keys)}.includes(r._idempotency_key))", 30)
            collector.shutdown()
            delivered = {key for _, key, _ in Collector.received}
            check(bool(keys), f"impressions were queued while no endpoint was set ({len(keys)})")
            check(all(k in delivered for k in keys),
                  f"every impression queued before the reload reached the endpoint through fetch "
                  f"({sum(1 for k in keys if k in delivered)} of {len(keys)}; {len(Collector.received)} posts)")
            left = page.evaluate(QUEUE + ".map(r => r._idempotency_key)") or []
            check(not any(k in left for k in keys), "the delivered impressions left the saved queue")

        wasm = os.path.getsize(os.path.join(web, "stampede.wasm"))
        wasm_gz = os.path.getsize(os.path.join(web, "stampede.wasm.gz"))
        print(f"figures: transfer {transfer} bytes; wasm {wasm} bytes ({wasm_gz} gzipped); "
              f"navigation to first frame {first_frame} ms; screenshot {os.path.join(out_dir, 'midrun.png')}")
    finally:
        server.terminate()
        server.wait()
    if failures:
        print(f"web_page_test: {len(failures)} check(s) failed", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
