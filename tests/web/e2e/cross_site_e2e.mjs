// Another web site against the web edition reached by network names, in headless Chromium with
// the names mapped to loopback (through a proxy that records lumoraweb's answers): an attack page on http://attacker.test tries thirteen ways of
// sending a command (seven GET, six POST) to the page at http://<host>.local and at a name
// listed in allowedhosts. Browsers send no Sec-Fetch-Site to such plain-http names, so:
// - without an access key every vector that carries a Referer or an Origin is refused;
// - with a key every vector is refused, also with the Referer suppressed and the user's
//   browser holding the key's cookie;
// - the page itself keeps working: typed once with the key, then as a bookmark without it.
//
// node cross_site_e2e.mjs [path/to/lumoraweb]   (default: build/src/web/lumoraweb)

import assert from 'node:assert/strict';
import http from 'node:http';
import os from 'node:os';
import { freePort, launchBrowser, programFrom, startServer, step, submitting,
         workFolder } from './harness.mjs';

const program = programFrom(process.argv);
const localName = `${os.hostname().toLowerCase()}.local`;
const allowedName = 'studio-cam.test';
const key = 'Tr1pod-Key';

// The vectors: each sends a distinct brightness, so a camera that changed names the one that
// got through.
const vectors = [
  ['img', 'get', (t, v) => `<img src="${t}/set?bn=${v}">`],
  ['no-cors fetch', 'get', (t, v) => `<script>fetch('${t}/set?bn=${v}', {mode: 'no-cors'})` +
                                     `.catch(() => {});</script>`],
  ['GET form in an iframe', 'get', (t, v, i) =>
    `<iframe name="f${i}"></iframe><form id="form${i}" target="f${i}" action="${t}/set">` +
    `<input name="bn" value="${v}"></form><script>document.getElementById('form${i}')` +
    `.submit();</script>`],
  ['iframe src', 'get', (t, v) => `<iframe src="${t}/set?bn=${v}"></iframe>`],
  ['script src', 'get', (t, v) => `<script src="${t}/set?bn=${v}"></script>`],
  ['link prefetch', 'get', (t, v) => `<link rel="prefetch" href="${t}/set?bn=${v}">`],
  ['CSS background', 'get', (t, v) => `<div style="background:url('${t}/set?bn=${v}')">x</div>`],
  ['POST form in an iframe', 'post', (t, v, i) =>
    `<iframe name="f${i}"></iframe><form id="form${i}" target="f${i}" method="POST" ` +
    `action="${t}/"><input name="Brightness" value="${v}"></form>` +
    `<script>document.getElementById('form${i}').submit();</script>`],
  ['POST form to /set', 'post', (t, v, i) =>
    `<iframe name="f${i}"></iframe><form id="form${i}" target="f${i}" method="POST" ` +
    `action="${t}/set?bn=${v}"><input name="x" value="1"></form>` +
    `<script>document.getElementById('form${i}').submit();</script>`],
  ['no-cors fetch POST of the form', 'post', (t, v) =>
    `<script>fetch('${t}/', {method: 'POST', mode: 'no-cors', body: 'Brightness=${v}', ` +
    `headers: {'Content-Type': 'application/x-www-form-urlencoded'}}).catch(() => {});</script>`],
  ['no-cors fetch POST to the API', 'post', (t, v) =>
    `<script>fetch('${t}/api/set', {method: 'POST', mode: 'no-cors', body: 'bn=${v}'})` +
    `.catch(() => {});</script>`],
  ['beacon to the API', 'post', (t, v) =>
    `<script>navigator.sendBeacon('${t}/api/set', 'bn=${v}');</script>`],
  ['text/plain form POST', 'post', (t, v, i) =>
    `<iframe name="f${i}"></iframe><form id="form${i}" target="f${i}" method="POST" ` +
    `enctype="text/plain" action="${t}/api/set"><input name="bn" value="${v}"></form>` +
    `<script>document.getElementById('form${i}').submit();</script>`],
];
const firstValue = 11;

function attackPage(target, referrer) {
  const policy = referrer ? '' : '<meta name="referrer" content="no-referrer">';
  return `<!doctype html><head>${policy}</head><body>` +
         vectors.map(([, , html], i) => html(target, firstValue + i, i)).join('\n') +
         '</body>';
}

// The attack page's server; the page is built per request from its query.
async function startAttacker() {
  const server = http.createServer((req, res) => {
    const query = new URL(req.url, 'http://attacker.test').searchParams;
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end(attackPage(query.get('target'), query.get('referrer') === '1'));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return server;
}

// Between the browser and lumoraweb: passes every request on as it is (Host included) and
// records what lumoraweb answered, so each vector's fate is known whatever the browser then
// does with the answer (images that are HTML, frames the page forbids).
async function startRecordingProxy(port) {
  const answers = [];  // {value, status}
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const body = Buffer.concat(chunks);
      const upstream = http.request({ host: '127.0.0.1', port, method: req.method, path: req.url,
                                      headers: req.headers }, (answer) => {
        const match = /(?:bn|Brightness)=(\d+)/.exec(`${req.url} ${body}`);
        if (match) answers.push({ value: Number(match[1]), status: answer.statusCode });
        res.writeHead(answer.statusCode, answer.headers);
        answer.pipe(res);
      });
      upstream.on('error', () => res.destroy());
      upstream.end(body);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { port: server.address().port, answers, close: () => server.close() };
}

// Opens the attack page in `context` against `target` (the proxy) and waits until lumoraweb
// has answered every vector. Returns the vectors it answered with anything but 403; fails when
// a vector sent no request at all (the test would prove nothing).
async function attack(context, proxy, attackerPort, target, referrer) {
  proxy.answers.length = 0;
  const page = await context.newPage();
  try {
    await page.goto(`http://attacker.test:${attackerPort}/?referrer=${referrer ? 1 : 0}` +
                    `&target=${encodeURIComponent(target)}`);
    for (let waited = 0; waited < 5000; waited += 50) {
      if (new Set(proxy.answers.map((a) => a.value)).size >= vectors.length) break;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  } finally {
    await page.close();
  }
  const seen = new Set(proxy.answers.map((a) => a.value));
  const silent = vectors.filter((v, i) => !seen.has(firstValue + i)).map(([name]) => name);
  assert.deepEqual(silent, [], 'vectors that sent no request');
  return proxy.answers.filter((a) => a.status !== 403)
    .map((a) => `${vectorOf(a.value)}: ${a.status}`);
}

// Which vector set this brightness.
function vectorOf(brightness) {
  const entry = vectors[brightness - firstValue];
  return entry ? entry[0] : `none (${brightness})`;
}

// The page's own post: the focus AUTO button switches the camera's mode.
async function toggleFocus(page, folder) {
  const flags = folder.control(0, 'cameraControl', 'Focus').flags;
  await submitting(page, () => page.locator('#FocusToggleButton').click());
  assert.equal(folder.control(0, 'cameraControl', 'Focus').flags, flags === 1 ? 2 : 1);
}

async function scenario(name, keys, fn) {
  const folder = workFolder(name);
  const port = await freePort();
  const server = startServer(program, folder, port, { allowedhosts: allowedName, ...keys });
  const proxy = await startRecordingProxy(port);
  let failed = false;
  try {
    await server.ready;
    await fn(proxy, folder);
  } catch (e) {
    failed = true;
    console.error(`--- lumoraweb output ---\n${server.output()}`);
    throw e;
  } finally {
    proxy.close();
    const code = await server.stop();
    if (!failed) assert.equal(code, 0, `lumoraweb ended with ${code}`);
    folder.remove();
  }
}

const attacker = await startAttacker();
const attackerPort = attacker.address().port;
const browser = await launchBrowser([
  `--host-resolver-rules=MAP *.local 127.0.0.1, MAP ${allowedName} 127.0.0.1, ` +
  'MAP attacker.test 127.0.0.1']);
let failed = false;
const started = Date.now();
try {
  await scenario('nokey', {}, async (proxy, folder) => {
    for (const name of [localName, allowedName]) {
      const target = `http://${name}:${proxy.port}`;
      await step(`without a key, no vector with a Referer reaches ${name}`, async () => {
        const before = folder.camera(0);
        const context = await browser.newContext();
        const passed = await attack(context, proxy, attackerPort, target, true);
        await context.close();
        assert.deepEqual(passed, [], 'answered without 403');
        const now = folder.control(0, 'videoProcAmp', 'Brightness').value;
        assert.deepEqual(folder.camera(0), before, `changed by: ${vectorOf(now)}`);
      });
      await step(`without a key, the page at ${name} works`, async () => {
        const context = await browser.newContext();
        const page = await context.newPage();
        await page.goto(`${target}/`);
        await toggleFocus(page, folder);
        await context.close();
      });
    }
    // What the key is for: a page that sends no Referer is indistinguishable from a bookmark.
    const context = await browser.newContext();
    const passed = await attack(context, proxy, attackerPort, `http://${localName}:${proxy.port}`,
                                false);
    await context.close();
    console.log(`# without a key and without a Referer, ${passed.length} of ${vectors.length} ` +
                `vectors were served (the reason for the access key): ${passed.join(', ')}`);
  });

  await scenario('key', { accesskey: key }, async (proxy, folder) => {
    for (const name of [localName, allowedName]) {
      const target = `http://${name}:${proxy.port}`;
      const context = await browser.newContext();
      await step(`with a key, the page at ${name} opens once with it, then as a bookmark`,
                 async () => {
        const typed = await context.newPage();
        const response = await typed.goto(`${target}/?key=${key}`);
        assert.equal(response.status(), 200);
        await typed.close();
        const bookmark = await context.newPage();
        assert.equal((await bookmark.goto(`${target}/`)).status(), 200);
        await toggleFocus(bookmark, folder);
        await bookmark.close();
        const stranger = await browser.newContext();
        assert.equal((await (await stranger.newPage()).goto(`${target}/`)).status(), 403);
        await stranger.close();
      });
      for (const referrer of [true, false]) {
        await step(`with a key, no vector reaches ${name} (${referrer ? 'with' : 'without'} ` +
                   'Referer, the key\'s cookie in the browser)', async () => {
          const before = folder.camera(0);
          const passed = await attack(context, proxy, attackerPort, target, referrer);
          assert.deepEqual(passed, [], 'answered without 403');
          const now = folder.control(0, 'videoProcAmp', 'Brightness').value;
          assert.deepEqual(folder.camera(0), before, `changed by: ${vectorOf(now)}`);
        });
      }
      await context.close();
    }
  });
} catch (e) {
  failed = true;
  console.error(`not ok - ${e.stack ?? e}`);
} finally {
  await browser.close();
  attacker.close();
}
if (failed) process.exit(1);
console.log(`cross-site: all steps passed in ${((Date.now() - started) / 1000).toFixed(1)} s`);
