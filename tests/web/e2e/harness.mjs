// What the browser tests of the web edition share: lumoraweb started headless on a copy of the
// demo cameras in a folder of its own, the simulated cameras' state, and headless Chromium.

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const chromiumPath = process.env.CHROMIUM ?? '/usr/bin/chromium';

export function programFrom(argv) {
  return path.resolve(argv[2] ?? path.join(repo, 'build/src/web/lumoraweb'));
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// A work folder with its own documents folder and a copy of the demo cameras.
export function workFolder(name) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), `lumoraweb-${name}-`));
  const documents = path.join(work, 'Documents');
  const camerasFile = path.join(work, 'cameras.json');
  fs.copyFileSync(path.join(repo, 'share/demo-cameras.json'), camerasFile);
  return {
    work, documents, camerasFile,
    // A camera, or one of its controls, as the state file holds it now.
    camera: (cam) => JSON.parse(fs.readFileSync(camerasFile, 'utf8')).cameras[cam],
    control(cam, family, name) { return this.camera(cam)[family][name]; },
    remove: () => fs.rmSync(work, { recursive: true, force: true }),
  };
}

// lumoraweb --headless on `folder` with [Lumora-Settings] port and `keys` ({name: value}).
export function startServer(program, folder, port, keys = {}) {
  const settings = path.join(folder.documents, 'Lumoraweb');
  fs.mkdirSync(settings, { recursive: true });
  const lines = Object.entries({ port, LastCamUsed: 0, ...keys }).map(([k, v]) => `${k}=${v}\r\n`);
  fs.writeFileSync(path.join(settings, 'Lumoraweb.ini'), `[Lumora-Settings]\r\n${lines.join('')}`);
  const child = spawn(program, ['--headless'], {
    env: { PATH: process.env.PATH, HOME: folder.work, XDG_DOCUMENTS_DIR: folder.documents,
           LUMORA_SIM: folder.camerasFile },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  const ready = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no start-up line:\n${output}`)), 15000);
    const onData = (d) => {
      output += d;
      if (output.includes('Control page: ')) {
        clearTimeout(timer);
        resolve();
      }
    };
    child.stdout.on('data', onData);
    child.stderr.on('data', onData);
    child.once('exit', (code) => reject(new Error(`lumoraweb ended with ${code}:\n${output}`)));
  });
  const stopped = new Promise((resolve) => child.once('exit', (code) => resolve(code)));
  return {
    child, ready, output: () => output,
    async stop() {
      child.kill('SIGTERM');
      return stopped;
    },
  };
}

const chromiumArgs = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic',
                      '--no-first-run', '--disable-background-networking',
                      '--disable-component-update', '--disable-sync'];

// Headless Chromium; `extraArgs` such as --host-resolver-rules.
export function launchBrowser(extraArgs = []) {
  return chromium.launch({ executablePath: chromiumPath, headless: true,
                           args: [...chromiumArgs, ...extraArgs] });
}

// Chromium with a profile folder of its own (cookies and cache kept between pages).
export function launchPersistentBrowser(profileFolder) {
  return chromium.launchPersistentContext(profileFolder, {
    executablePath: chromiumPath, headless: true, args: chromiumArgs,
  });
}

// Runs `action` and waits for the page the form post brings back.
export async function submitting(page, action) {
  await Promise.all([page.waitForEvent('load'), action()]);
}

export async function step(name, fn) {
  await fn();
  console.log(`ok - ${name}`);
}
