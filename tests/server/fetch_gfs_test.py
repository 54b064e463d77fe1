#!/usr/bin/env python3
"""scripts/fetch-gfs against a loopback stand-in for the GRIB filter service, with the regatta
server running: real GFS GRIB2 files (the 10 m winds of Debian's GFS sample, re-dated with the
ecCodes tools) answered the way the filter service answers them, and broken answers (a cut
download, a server error, an HTML page, a missing field) that must leave the run in use alone.

  fetch_gfs_test.py SOURCE_DIR TARV_SERVER_EXE
Exits 77 (skipped) when the ecCodes tools or the sample are not installed.
"""

import http.server
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

SOURCE_DIR, SERVER_EXE = sys.argv[1], sys.argv[2]
FETCH = os.path.join(SOURCE_DIR, "scripts", "fetch-gfs")
SAMPLE = "/usr/share/doc/python-grib-doc/examples/gfs.t12z.pgrbf120.2p5deg.grib2"
HOURS = [0, 3, 6]


def grib_hour(work, run, hour, fields="10u/10v"):
    """The sample's 10 m winds as the forecast `hour` of `run` ("YYYYMMDDHH")."""
    winds = os.path.join(work, "winds-%s.grib2" % fields.replace("/", ""))
    if not os.path.exists(winds):
        subprocess.run(["grib_copy", "-w", "shortName=" + fields, SAMPLE, winds], check=True)
    out = os.path.join(work, "%s-%s-f%03d.grib2" % (fields.replace("/", ""), run, hour))
    subprocess.run(["grib_set", "-s", "dataDate=%s,dataTime=%s00,forecastTime=%d"
                    % (run[:8], run[8:], hour), winds, out], check=True)
    with open(out, "rb") as f:
        return f.read()


class FilterService(http.server.ThreadingHTTPServer):
    """Answers /filter_gfs_0p50.pl?dir=/gfs.YYYYMMDD/HH/atmos&file=gfs.tHHz.pgrb2full.0p50.fFFF...
    from `runs` (run -> {hour: bytes}) in the answer `mode` of the run."""

    def __init__(self):
        super().__init__(("127.0.0.1", 0), FilterHandler)
        self.runs, self.modes, self.queries = {}, {}, []


class FilterHandler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        q = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        self.server.queries.append(q)
        m = re.fullmatch(r"/gfs\.(\d{8})/(\d\d)/atmos", q.get("dir", ""))
        f = re.fullmatch(r"gfs\.t(\d\d)z\.pgrb2full\.0p50\.f(\d{3})", q.get("file", ""))
        if url.path != "/filter_gfs_0p50.pl" or not m or not f or f.group(1) != m.group(2):
            return self.answer(400, b"bad request")
        run, hour = m.group(1) + m.group(2), int(f.group(2))
        mode = self.server.modes.get(run, "missing")
        data = self.server.runs.get(run, {}).get(hour)
        if mode == "missing" or data is None:
            return self.answer(404, b"<html>data file is not present</html>", "text/html")
        if mode == "error":
            return self.answer(500, b"<html>Internal Server Error</html>", "text/html")
        if mode == "html":
            return self.answer(200, b"<html><body>Service busy, try later</body></html>", "text/html")
        if mode == "truncated" and hour == HOURS[-1]:
            # Announces the whole file and stops half way.
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[: len(data) // 2])
            self.close_connection = True
            return
        if mode == "cut" and hour == HOURS[-1]:
            # No length announced, the connection closed inside the second message.
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.end_headers()
            self.wfile.write(data[:-100])
            self.close_connection = True
            return
        self.answer(200, data, "application/octet-stream")

    def answer(self, status, body, kind="text/plain"):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class FetchGfsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="tarv-fetch-gfs-")
        cls.work = os.path.join(cls.tmp, "work")
        cls.grib = os.path.join(cls.tmp, "grib")
        os.makedirs(cls.work)
        os.makedirs(cls.grib)
        cls.service = FilterService()
        threading.Thread(target=cls.service.serve_forever, daemon=True).start()
        for run in ("2027010300", "2027010306", "2027010312"):
            cls.service.runs[run] = {h: grib_hour(cls.work, run, h) for h in HOURS}
        # The regatta server, reading the folder the fetcher fills.
        cls.log_path = os.path.join(cls.tmp, "server.log")
        cls.log = open(cls.log_path, "wb")
        cls.server = subprocess.Popen(
            [SERVER_EXE, "--data-dir", os.path.join(cls.tmp, "server"), "--http-port", "0",
             "--grib-dir", cls.grib, "--coast-dir", cls.work, "--pbkdf2-iterations", "1000",
             "--ports", os.path.join(SOURCE_DIR, "data", "ports.txt")],
            stdout=subprocess.PIPE, stderr=cls.log)
        line = cls.server.stdout.readline().decode()
        assert line.startswith("http port "), line
        cls.pid_file = os.path.join(cls.tmp, "server.pid")
        with open(cls.pid_file, "w") as f:
            f.write(str(cls.server.pid))

    @classmethod
    def tearDownClass(cls):
        cls.server.send_signal(signal.SIGTERM)
        cls.server.wait(timeout=30)
        cls.log.close()
        cls.service.shutdown()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def fetch(self, now):
        self.service.queries.clear()
        r = subprocess.run(
            [sys.executable, FETCH, "--grib-dir", self.grib, "--base-url",
             "http://127.0.0.1:%d/" % self.service.server_address[1], "--resolution", "0p50",
             "--hours", "0-6/3", "--box=-30,-50,-15,-35", "--pid-file", self.pid_file,
             "--timeout", "10", "--now", now],
            capture_output=True, text=True, timeout=60)
        return r.returncode, r.stderr

    def reloads(self):
        with open(self.log_path, errors="replace") as f:
            return re.findall(r"winds reloaded: (.*)", f.read())

    def wait_reloads(self, count):
        for _ in range(200):
            if len(self.reloads()) >= count:
                break
            time.sleep(0.05)
        return self.reloads()

    def in_use(self):
        return os.readlink(os.path.join(self.grib, "gfs.grib2"))

    def kept(self):
        return sorted(n for n in os.listdir(os.path.join(self.grib, "gfs")) if n.endswith(".grib2"))

    def test_runs_replace_each_other_only_when_whole(self):
        # The 06 run is not out yet at 08 UTC: the 00 run, every hour of it, cut to the box.
        self.service.modes["2027010300"] = "ok"
        rc, err = self.fetch("2027010308")
        self.assertEqual(rc, 0, err)
        self.assertIn("in use: the run of 2027-01-03 00 UTC, 3 hours", err)
        self.assertEqual(self.in_use(), "gfs/gfs-2027010300.grib2")
        files = [q["file"] for q in self.service.queries]
        self.assertEqual(files, ["gfs.t06z.pgrb2full.0p50.f000"] +
                         ["gfs.t00z.pgrb2full.0p50.f%03d" % h for h in HOURS])
        q = self.service.queries[-1]
        self.assertEqual((q["var_UGRD"], q["var_VGRD"], q["lev_10_m_above_ground"]), ("on",) * 3)
        self.assertEqual((q["bottomlat"], q["leftlon"], q["toplat"], q["rightlon"]),
                         ("-30", "-50", "-15", "-35"))
        reloads = self.wait_reloads(1)
        self.assertEqual(len(reloads), 1)
        self.assertIn("3 GRIB2 forecasts from 1 files (2027-01-03 00:00 to 2027-01-03 06:00 UTC)",
                      reloads[0])

        # The 06 run, broken in each way the service can break it: refused, the 00 run stays,
        # the server is not disturbed.
        broken = {
            "truncated": "the download stopped after",
            "cut": "cut short",
            "error": "answered 500",
            "html": "is not GRIB",
            "onefield": "does not hold exactly the 10 m U and V winds",
        }
        for mode, message in broken.items():
            with self.subTest(mode=mode):
                if mode == "onefield":
                    self.service.runs["2027010306"][6] = grib_hour(self.work, "2027010306", 6, "10u")
                    self.service.modes["2027010306"] = "ok"
                else:
                    self.service.modes["2027010306"] = mode
                rc, err = self.fetch("2027010309")
                self.assertEqual(rc, 1, err)
                self.assertIn("refused the run of 2027-01-03 06 UTC", err)
                self.assertIn(message, err)
                self.assertIn("kept the run of 2027-01-03 00 UTC", err)
                self.assertEqual(self.in_use(), "gfs/gfs-2027010300.grib2")
                self.assertEqual(self.kept(), ["gfs-2027010300.grib2"])
        self.service.runs["2027010306"][6] = grib_hour(self.work, "2027010306", 6)
        time.sleep(0.5)
        self.assertEqual(len(self.reloads()), 1)

        # Whole again: the 06 run in use, the 00 run kept beside it, the server told.
        self.service.modes["2027010306"] = "ok"
        rc, err = self.fetch("2027010309")
        self.assertEqual(rc, 0, err)
        self.assertEqual(self.in_use(), "gfs/gfs-2027010306.grib2")
        self.assertEqual(self.kept(), ["gfs-2027010300.grib2", "gfs-2027010306.grib2"])
        reloads = self.wait_reloads(2)
        self.assertEqual(len(reloads), 2)
        self.assertIn("(2027-01-03 06:00 to 2027-01-03 12:00 UTC)", reloads[1])

        # Nothing newer out: nothing fetched, nothing changed.
        rc, err = self.fetch("2027010311")
        self.assertEqual(rc, 0, err)
        self.assertIn("in use and none newer", err)
        self.assertEqual(self.service.queries, [])

        # The 12 run: in use, and only the last two runs stay.
        self.service.modes["2027010312"] = "ok"
        rc, err = self.fetch("2027010314")
        self.assertEqual(rc, 0, err)
        self.assertEqual(self.kept(), ["gfs-2027010306.grib2", "gfs-2027010312.grib2"])
        self.assertEqual(len(self.wait_reloads(3)), 3)
        self.assertEqual(self.server.poll(), None)  # the server runs on

    def test_bad_settings_are_refused_before_any_download(self):
        for args in (["--box", "10,20,5,30"], ["--hours", "6-0"], ["--hours", "0-999"],
                     ["--resolution", "1p00"]):
            with self.subTest(args=args):
                r = subprocess.run([sys.executable, FETCH, "--grib-dir", self.grib] + args,
                                   capture_output=True, text=True, timeout=30)
                self.assertEqual(r.returncode, 2, r.stderr)


if __name__ == "__main__":
    if not shutil.which("grib_copy") or not shutil.which("grib_set") or not os.path.exists(SAMPLE):
        print("skipped: needs the ecCodes tools and python-grib-doc's GFS sample")
        sys.exit(77)
    unittest.main(argv=[sys.argv[0]], verbosity=2)
