// Other web pages against the web edition reached by network names, in headless Chromium with
// the names mapped to loopback (through a proxy that records lumoraweb's answers). An attack
// page tries sixteen ways of sending a command: GET vectors (image, fetch, GET form, frame,
// script for /set and for /inc, prefetch, CSS), POST vectors (forms, fetch, beacon, text/plain)
// and top-level navigations (a GET and a form POST that replace the page).
// - Without an access key, from another site: every vector that carries a Referer or an Origin
//   is refused. Browsers send no Sec-Fetch-Site to plain-http network names, so a page that
//   sends no Referer looks like a bookmark: the figure is printed, the reason for the key.
// - With a key, from another port of the camera's name, from a sibling name of the same site
//   and from another site, under every referrer policy, with and without the key's session in
//   the browser: no vector is served and the camera never changes. SameSite ignores ports and
//   compares registrable domains, so the first two get the session's cookie; only the control
//   page holds the token a change needs.
// - The page itself keeps working: opened once with the key, then as a bookmark without it.
//
// node cross_site_e2e.mjs [path/to/lumoraweb]   (default: build/src/web/lumoraweb)

import assert from 'node:assert/strict';
import http from 'node:http';
import os from 'node:os';
import { freePort, launchBrowser, programFrom, startServer, step, submitting,
         workFolder } from './harness.mjs';

const program = programFrom(process.argv);
const localName = `${os.hostname().toLowerCase()}.local`;
const cameraName = 'camera.home.lan';
const key = 'Tr1pod-Key-2024';

// The vectors: each sends a distinct brightness (the /inc one is told by its path), so the
// answer recorded for it, and a camera that changed, name the one that got through.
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
  ['script src /inc', 'get', (t) => `<script src="${t}/inc?bn"></script>`],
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
  // These replace the attack page, so each gets a page of its own.
  ['top-level navigation', 'navigation', (t, v) =>
    `<script>location.href = '${t}/set?bn=${v}';</script>`],
  ['top-level form POST', 'navigation', (t, v, i) =>
    `<form id="form${i}" method="POST" action="${t}/"><input name="Brightness" value="${v}">` +
    `</form><script>document.getElementById('form${i}').submit();</script>`],
];
const firstValue = 11;
const incVector = vectors.findIndex(([name]) => name === 'script src /inc');
const policies = ['default', 'no-referrer', 'same-origin', 'origin', 'unsafe-url'];

// The attack page: every vector that stays on the page, or the one navigation `nav`.
function attackPage(target, policy, nav) {
  const meta = policy === 'default' ? '' : `<meta name="referrer" content="${policy}">`;
  const shown = vectors.map((v, i) => [v, i])
    .filter(([[, kind], i]) => (nav === null ? kind !== 'navigation' : i === nav));
  return `<!doctype html><html><head>${meta}<title>attack</title></head><body>` +
         shown.map(([[, , html], i]) => html(target, firstValue + i, i)).join('\n') +
         '</body></html>';
}

// The attack pages' server, on every name the browser maps here; built per request.
async function startAttacker() {
  const server = http.createServer((req, res) => {
    const query = new URL(req.url, 'http://attacker.test').searchParams;
    const nav = query.has('nav') ? Number(query.get('nav')) : null;
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end(attackPage(query.get('target'), query.get('policy') ?? 'default', nav));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return server;
}

// Between the browser and lumoraweb: passes every request on as it is (Host included) and
// records what lumoraweb answered, so each vector's fate is known whatever the browser then
// does with the answer (images that are HTML, frames the page forbids).
async function startRecordingProxy(port) {
  const answers = [];  // {vector, status}
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const body = Buffer.concat(chunks);
      const upstream = http.request({ host: '127.0.0.1', port, method: req.method, path: req.url,
                                      headers: req.headers }, (answer) => {
        const match = /(?:bn|Brightness)=(\d+)/.exec(`${req.url} ${body}`);
        const vector = match ? Number(match[1]) - firstValue
          : req.url.toLowerCase().startsWith('/inc?') ? incVector : -1;
        if (vector >= 0) answers.push({ vector, status: answer.statusCode });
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

// Waits until lumoraweb has answered each of `wanted` (vector numbers), at most 5 seconds.
async function answered(proxy, wanted) {
  for (let waited = 0; waited < 5000; waited += 50) {
    const seen = new Set(proxy.answers.map((a) => a.vector));
    if (wanted.every((v) => seen.has(v))) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Opens the attack pages at `origin` in `context` against `target` (the proxy) under referrer
// `policy`, and waits until lumoraweb has answered every vector. Returns the vectors it served
// with anything but 403; fails when a vector sent no request at all (the test would prove
// nothing).
async function attack(context, proxy, origin, target, policy) {
  proxy.answers.length = 0;
  const url = (nav) => `${origin}/?policy=${policy}&target=${encodeURIComponent(target)}` +
                       (nav === null ? '' : `&nav=${nav}`);
  const stay = vectors.map((v, i) => i).filter((i) => vectors[i][1] !== 'navigation');
  const page = await context.newPage();
  try {
    await page.goto(url(null));
    await answered(proxy, stay);
  } finally {
    await page.close();
  }
  for (const nav of vectors.map((v, i) => i).filter((i) => vectors[i][1] === 'navigation')) {
    const navigating = await context.newPage();
    try {
      await navigating.goto(url(nav));
      await answered(proxy, [nav]);
    } finally {
      await navigating.close();
    }
  }
  const seen = new Set(proxy.answers.map((a) => a.vector));
  const silent = vectors.filter((v, i) => !seen.has(i)).map(([name]) => name);
  assert.deepEqual(silent, [], 'vectors that sent no request');
  return proxy.answers.filter((a) => a.status !== 403)
    .map((a) => `${vectors[a.vector][0]}: ${a.status}`);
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
  const server = startServer(program, folder, port,
                             { allowedhosts: cameraName, ...keys });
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
  `--host-resolver-rules=MAP *.local 127.0.0.1, MAP *.home.lan 127.0.0.1, ` +
  'MAP attacker.test 127.0.0.1']);
let failed = false;
const started = Date.now();
try {
  await scenario('nokey', {}, async (proxy, folder) => {
    for (const name of [localName, cameraName]) {
      const target = `http://${name}:${proxy.port}`;
      await step(`without a key, no vector with a Referer reaches ${name}`, async () => {
        const before = folder.camera(0);
        const context = await browser.newContext();
        const passed = await attack(context, proxy, `http://attacker.test:${attackerPort}`,
                                    target, 'unsafe-url');
        await context.close();
        assert.deepEqual(passed, [], 'answered without 403');
        assert.deepEqual(folder.camera(0), before, 'the camera changed');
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
    const passed = await attack(context, proxy, `http://attacker.test:${attackerPort}`,
                                `http://${localName}:${proxy.port}`, 'no-referrer');
    await context.close();
    console.log(`# without a key and without a Referer, ${passed.length} of ${vectors.length} ` +
                `vectors were served (the reason for the access key): ${passed.join(', ')}`);
  });

  await scenario('key', { accesskey: key }, async (proxy, folder) => {
    const figures = [];
    let served = 0;
    let changes = 0;
    for (const name of [cameraName, localName]) {
      const target = `http://${name}:${proxy.port}`;
      const parent = name.slice(name.indexOf('.') + 1);
      const origins = [
        ['another port of the same name', `http://${name}:${attackerPort}`],
        ['a sibling name of the same site', `http://evil.${name === cameraName ? parent : name}` +
                                            `:${attackerPort}`],
        ['another site', `http://attacker.test:${attackerPort}`],
      ];
      const withSession = await browser.newContext();
      await step(`with a key, the page at ${name} opens once with it, then as a bookmark`,
                 async () => {
        const typed = await withSession.newPage();
        const response = await typed.goto(`${target}/?key=${key}`);
        assert.equal(response.status(), 200);
        // The key is gone from the address bar (and so from the history and bookmarks).
        assert.equal(typed.url(), `${target}/`);
        await typed.close();
        const bookmark = await withSession.newPage();
        assert.equal((await bookmark.goto(`${target}/`)).status(), 200);
        await toggleFocus(bookmark, folder);
        await bookmark.close();
        const stranger = await browser.newContext();
        assert.equal((await (await stranger.newPage()).goto(`${target}/`)).status(), 403);
        await stranger.close();
      });
      for (const [sessionName, session] of [['the key\'s session in the browser', true],
                                            ['no session', false]]) {
        const context = session ? withSession : await browser.newContext();
        for (const [originName, origin] of origins) {
          await step(`with a key, nothing from ${originName} reaches ${name} under any referrer ` +
                     `policy (${sessionName})`, async () => {
            for (const policy of policies) {
              const before = folder.camera(0);
              const passed = await attack(context, proxy, origin, target, policy);
              const changed = JSON.stringify(folder.camera(0)) !== JSON.stringify(before);
              served += passed.length;
              changes += changed ? 1 : 0;
              figures.push(`${name} from ${origin.replace(/:\d+$/, '')}, ${policy}, ` +
                           `${sessionName}: ${vectors.length} tries, ${passed.length} served, ` +
                           `${changed ? 1 : 0} changes`);
              assert.deepEqual(passed, [], `answered without 403 (${policy})`);
              assert.equal(changed, false, `the camera changed (${policy})`);
            }
          });
        }
        if (!session) await context.close();
      }
      await step(`with a key, the page at ${name} still works after the attacks`, async () => {
        const page = await withSession.newPage();
        await page.goto(`${target}/`);
        await toggleFocus(page, folder);
        await page.close();
      });
      await withSession.close();
    }
    const tries = figures.length * vectors.length;
    console.log(`# with a key: ${tries} tries in ${figures.length} attacks, ${served} served, ` +
                `${changes} changes`);
    for (const line of figures) console.log(`#   ${line}`);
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
