// The control page in headless Chromium against lumoraweb on a copy of the demo cameras: move a
// slider, choose a vendor control's entry, press an AUTO button, switch cameras, create a profile
// and reach the second of two cameras with one name, and after each step read the simulated
// cameras' state file to see that the right camera, and only that one, changed; and a page of
// another site that tries to change a camera and cannot. An access key is set, as on a network:
// the page is opened once with it, and its own controls carry the session's token.
//
// node control_page_e2e.mjs [path/to/lumoraweb]   (default: build/src/web/lumoraweb)

import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { freePort, launchPersistentBrowser, programFrom, startServer, step, submitting,
         workFolder } from './harness.mjs';

const program = programFrom(process.argv);
const folder = workFolder('e2e');
const { documents, work } = folder;
const camera = (cam) => folder.camera(cam);
const control = (cam, family, name) => folder.control(cam, family, name);

const port = await freePort();
const key = 'e2e-Control-Key';
const server = startServer(program, folder, port, { accesskey: key });
let browser;
let failed = false;
try {
  await server.ready;
  browser = await launchPersistentBrowser(path.join(work, 'chromium-profile'));
  const page = browser.pages()[0] ?? await browser.newPage();
  await page.goto(`http://127.0.0.1:${port}/?key=${key}`);

  await step('the page shows the first demo camera', async () => {
    assert.equal(await page.locator('#SetCamera').inputValue(), 'Lumora Demo PTZ Camera');
    assert.equal(await page.locator('#Brightness').inputValue(), '128');
  });

  await step('dragging the brightness slider sets the camera', async () => {
    const box = await page.locator('#Brightness').boundingBox();
    const y = box.y + box.height / 2;
    await page.mouse.move(box.x + box.width / 2, y);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.8, y, { steps: 5 });
    await submitting(page, () => page.mouse.up());
    const shown = Number(await page.locator('#Brightness').inputValue());
    assert.ok(shown > 128, `slider moved right, shows ${shown}`);
    assert.equal(control(0, 'videoProcAmp', 'Brightness').value, shown);
    assert.equal(await page.locator('#BrightnessLabel').inputValue(), String(shown));
  });

  await step('choosing a field of view from the vendor controls sets the camera', async () => {
    // The demo camera has a Brio 500's extension units; the shipped files describe them.
    const unit = () => camera(0).extensionUnits['49e40215-f434-47fe-b158-0e885023e51b'];
    const fov = page.locator('[id="vendor.fov"]');
    assert.equal(await fov.inputValue(), 'wide');
    await submitting(page, () => fov.selectOption('narrow'));
    assert.equal(unit().controls['5'].cur, '02');
    assert.equal(await page.locator('[id="vendor.fov"]').inputValue(), 'narrow');
    assert.match(await page.content(), /Field of view set to narrow/);
  });

  await step('pressing the focus AUTO button switches the camera to manual focus', async () => {
    assert.equal(control(0, 'cameraControl', 'Focus').flags, 1);
    assert.equal(await page.locator('#FocusToggleButton').inputValue(), 'AUTO is on');
    assert.ok(await page.locator('#Focus').isDisabled());
    await submitting(page, () => page.locator('#FocusToggleButton').click());
    assert.equal(control(0, 'cameraControl', 'Focus').flags, 2);
    assert.equal(await page.locator('#FocusToggleButton').inputValue(), 'AUTO is off');
    assert.ok(await page.locator('#Focus').isEnabled());
    assert.match(await page.content(), /Focus: AUTO is now off/);
  });

  await step('choosing another camera makes it the one the controls change', async () => {
    const untouched = camera(1);
    await submitting(page, () => page.locator('#SetCamera').selectOption({ index: 1 }));
    assert.equal(await page.locator('#SetCamera').inputValue(), 'USB Video Device (1)');
    assert.match(await page.content(), /Camera changed to USB Video Device \(1\)/);
    // The post carried the old camera's sliders and frequency; none of them reach this one.
    assert.deepEqual(camera(1), untouched);
    assert.equal(await page.locator('#Brightness').getAttribute('min'), '-64');
    const before = control(0, 'videoProcAmp', 'Brightness').value;
    await page.locator('#Brightness').focus();
    await submitting(page, () => page.keyboard.press('End'));
    assert.equal(control(1, 'videoProcAmp', 'Brightness').value, 64);
    assert.equal(control(0, 'videoProcAmp', 'Brightness').value, before);
  });

  await step('creating a profile saves the camera in its folder', async () => {
    await page.locator('#fname').fill('E2E Evening');
    await submitting(page, () => page.locator('#NewProfile').click());
    const file = path.join(documents, 'Lumoraweb', 'USB_Video_Device', 'E2E_Evening.ccs');
    assert.ok(fs.existsSync(file), `${file} exists`);
    const text = fs.readFileSync(file, 'latin1');
    assert.match(text, /\r\nBrightness=64\r\n/);
    assert.match(text, /Camera Name=USB_Video_Device\r\n/);
    assert.equal(await page.locator('#FileList').inputValue(), 'E2E_Evening');
    assert.match(await page.content(), /E2E_Evening created and saved/);
    // The profile applies again after the camera was changed.
    await page.locator('#Brightness').focus();
    await submitting(page, () => page.keyboard.press('Home'));
    assert.equal(control(1, 'videoProcAmp', 'Brightness').value, -64);
    await submitting(page, () => page.locator('[id="Load"]').click());
    assert.equal(control(1, 'videoProcAmp', 'Brightness').value, 64);
  });

  await step('the second of two cameras with one name is a camera of its own', async () => {
    const firstTwin = camera(1);
    await submitting(page, () => page.locator('#SetCamera').selectOption({ index: 2 }));
    assert.equal(await page.locator('#SetCamera').inputValue(), 'USB Video Device (2)');
    assert.equal(control(2, 'videoProcAmp', 'PowerLineFrequency').value, 1);
    await page.locator('#Frequency').focus();
    await submitting(page, () => page.keyboard.press('End'));
    assert.equal(control(2, 'videoProcAmp', 'PowerLineFrequency').value, 2);
    assert.equal(await page.locator('#FrequencyLabel').inputValue(), '60Hz');
    assert.deepEqual(camera(1), firstTwin);
  });

  await step('a page of another web site cannot change a camera', async () => {
    // Served from http://localhost:N, another site than http://127.0.0.1:port.
    const attacker = http.createServer((req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/html' });
      res.end(`<form id="f" method="POST" action="http://127.0.0.1:${port}/">
        <input name="Brightness" value="1"></form>
        <img src="http://127.0.0.1:${port}/set?bn=2">
        <script>
          fetch('http://127.0.0.1:${port}/set?bn=3', { mode: 'no-cors' })
            .catch(() => {}).finally(() => { window.fetched = true; });
        </script>`);
    });
    await new Promise((resolve) => attacker.listen(0, resolve));
    const before = camera(0);
    const other = await browser.newPage();
    try {
      await other.goto(`http://localhost:${attacker.address().port}/`);
      await other.waitForFunction(() => window.fetched === true);
      await other.waitForLoadState('networkidle');
      await Promise.all([other.waitForEvent('load'),
                         other.evaluate(() => document.getElementById('f').submit())]);
      assert.match(await other.content(), /403 Forbidden/);
      assert.deepEqual(camera(0), before);
    } finally {
      await other.close();
      attacker.close();
    }
    // The page itself still changes the camera.
    await submitting(page, () => page.locator('#SetCamera').selectOption({ index: 0 }));
    await page.locator('#Brightness').focus();
    await submitting(page, () => page.keyboard.press('Home'));
    assert.equal(control(0, 'videoProcAmp', 'Brightness').value, 0);
  });
} catch (e) {
  failed = true;
  console.error(`not ok - ${e.stack ?? e}`);
  console.error(`--- lumoraweb output ---\n${server.output()}`);
} finally {
  if (browser) await browser.close();
  const code = await server.stop();
  if (!failed && code !== 0) {
    failed = true;
    console.error(`not ok - lumoraweb ended with ${code}`);
  }
  folder.remove();
}
if (failed) process.exit(1);
console.log('e2e: all steps passed');
