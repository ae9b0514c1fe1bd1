# SPDX-License-Identifier: GPL-3.0-or-later
"""lumoraweb --headless for the load scripts: on a copy of the demo cameras in a work folder of
its own, started and waited for until it serves."""
import os
import shutil
import subprocess
import sys
import time


def start_server(build, work, port, name, keys=""):
    """Starts build/src/web/lumoraweb with [Lumora-Settings] port, camera 0 and `keys` (INI
    lines); ends the script with the server's log when it does not come up."""
    program = os.path.join(build, "src", "web", "lumoraweb")
    if not os.access(program, os.X_OK):
        sys.exit(f"{name}: {program} is missing (scripts/build)")
    shutil.copy("share/demo-cameras.json", os.path.join(work, "cameras.json"))
    folder = os.path.join(work, "Documents", "Lumoraweb")
    os.makedirs(folder)
    with open(os.path.join(folder, "Lumoraweb.ini"), "wb") as f:
        f.write(f"[Lumora-Settings]\r\nport={port}\r\nLastCamUsed=0\r\n{keys}".encode())
    env = dict(os.environ, HOME=work, XDG_DOCUMENTS_DIR=os.path.join(work, "Documents"),
               LUMORA_SIM=os.path.join(work, "cameras.json"))
    log = open(os.path.join(work, "server.log"), "wb")
    server = subprocess.Popen([program, "--headless"], env=env, stdout=log, stderr=log)
    for _ in range(100):
        with open(os.path.join(work, "server.log"), "rb") as f:
            if b"Control page:" in f.read():
                return server
        if server.poll() is not None:
            break
        time.sleep(0.1)
    server.kill()
    sys.exit(f"{name}: lumoraweb did not start:\n" +
             open(os.path.join(work, "server.log")).read())
