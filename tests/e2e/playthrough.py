#!/usr/bin/env python3
"""The whole programme through the app, headless: every week's pack downloaded from a
loopback web server, all 156 games won, the congratulations video and the diploma.
  playthrough.py BRIVO CONTENT_DIR WORKDIR [WEEKS]"""
import functools
import http.server
import os
import shutil
import subprocess
import sys
import threading
import time
import xml.etree.ElementTree as ET


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    brivo, content, work = sys.argv[1:4]
    weeks = int(sys.argv[4]) if len(sys.argv) > 4 else 52
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    handler = functools.partial(Quiet, directory=os.path.join(content, "server"))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/"
    here = os.path.dirname(os.path.abspath(__file__))
    maker = os.path.join(here, "..", "..", "tools", "playthrough", "make_playthrough.py")
    script = subprocess.run([sys.executable, maker, "--resources", os.path.join(content, "resources"),
                             "--weeks", str(weeks), "--screenshots"], check=True, capture_output=True, text=True).stdout
    with open(os.path.join(work, "script.txt"), "w") as f:
        f.write(script)
    started = time.time()
    run = subprocess.run([brivo, "--headless", "--content-url", url, "--script", os.path.join(work, "script.txt"),
                          "--data-dir", os.path.join(work, "data"), "--cache-dir", os.path.join(work, "cache"),
                          "--screenshot-dir", os.path.join(work, "shots"), "--until-time", str(60 * 60 * 3)],
                         capture_output=True, text=True, timeout=1500)
    server.shutdown()
    log = run.stderr
    with open(os.path.join(work, "brivo.stderr"), "w") as f:
        f.write(log)
    print(f"{weeks} weeks played in {time.time() - started:.0f} s of wall time")
    if run.returncode != 0:
        print(log[-3000:])
        print(f"brivo exited with {run.returncode}")
        return 1
    root = ET.parse(os.path.join(work, "data", "completed.xml")).getroot()
    flags = [b.text for w in root.find("Weeks").findall("WeekGames") for b in w.find("GamesCompleted").findall("boolean")]
    done = flags.count("true")
    print(f"{done} games marked, AppCompleted {root.find('AppCompleted').text}")
    if done != 3 * weeks:
        return 1
    if weeks == 52:
        if root.find("AppCompleted").text != "true":
            return 1
        if "WeekSelectionScript initilizing with parameter:congratulations" not in log:
            print("the diploma was not shown")
            return 1
    if log.count("Download finished Sucessefully") != weeks:
        print(f"{log.count('Download finished Sucessefully')} downloads finished, expected {weeks}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
