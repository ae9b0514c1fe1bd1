// The control page on a phone (390 x 844, touch, the phone's own width) and on a desktop
// (1280 x 800) in headless Chromium: nothing scrolls sideways, every button shows its whole
// text and every feature's name is on one line, every control lies on the screen and can be
// reached, and on the phone every control is at least 40 pixels high for a finger.
//
// node page_layout_e2e.mjs [path/to/lumoraweb]   (default: build/src/web/lumoraweb)

import assert from 'node:assert/strict';
import { freePort, launchBrowser, programFrom, startServer, step, workFolder } from './harness.mjs';

const program = programFrom(process.argv);

export const phone = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true };
export const desktop = { viewport: { width: 1280, height: 800 } };

// What the page measures of itself: the layout's width, how wide it scrolls, and each control
// of the form with its box, and for a button the width its text needs.
function measure() {
  const canvas = document.createElement('canvas').getContext('2d');
  const controls = [...document.querySelectorAll('#form1 input, #form1 select')]
    .filter((e) => e.type !== 'hidden' && !e.disabled);
  // A feature's name on one line, as a person reads it.
  const lines = (cell) => {
    const range = document.createRange();
    range.selectNodeContents(cell);
    return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
  };
  return {
    wrappedNames: [...document.querySelectorAll('#form1 tr > td:first-child')]
      .filter((cell) => cell.textContent && lines(cell) > 1).map((cell) => cell.textContent),
    width: document.documentElement.clientWidth,
    scrollWidth: document.documentElement.scrollWidth,
    controls: controls.map((e) => {
      const r = e.getBoundingClientRect();
      const style = getComputedStyle(e);
      let textFits = true;
      if (e.type === 'submit') {
        canvas.font = style.font;
        const room = e.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
        textFits = canvas.measureText(e.value).width <= room + 0.5;
      }
      // A tap on its middle reaches it: nothing lies over it once it is scrolled to.
      e.scrollIntoView({ block: 'center', inline: 'center' });
      const now = e.getBoundingClientRect();
      const hit = document.elementFromPoint(now.left + now.width / 2, now.top + now.height / 2);
      return { name: e.name, type: e.type, left: r.left + scrollX, right: r.right + scrollX,
               height: r.height, textFits, reachable: hit === e || e.contains(hit) };
    }),
  };
}

async function check(browser, url, device, label) {
  const context = await browser.newContext(device);
  const page = await context.newPage();
  await page.goto(url);
  const m = await page.evaluate(measure);
  await step(`${label}: the page is laid out at the screen's width and never scrolls sideways`,
             async () => {
    assert.equal(m.width, device.viewport.width);
    assert.ok(m.scrollWidth <= m.width, `scrolls to ${m.scrollWidth} of ${m.width}`);
  });
  await step(`${label}: every button shows its whole text, every name is on one line`,
             async () => {
    assert.deepEqual(m.controls.filter((c) => !c.textFits).map((c) => c.name), []);
    assert.deepEqual(m.wrappedNames, []);
  });
  await step(`${label}: every control lies on the screen and a tap reaches it`, async () => {
    const off = m.controls.filter((c) => c.left < 0 || c.right > m.width).map((c) => c.name);
    assert.deepEqual(off, []);
    assert.deepEqual(m.controls.filter((c) => !c.reachable).map((c) => c.name), []);
  });
  if (device.isMobile) {
    await step(`${label}: every control is at least 40 pixels high`, async () => {
      const small = m.controls.filter((c) => c.height < 40).map((c) => `${c.name} ${c.height}`);
      assert.deepEqual(small, []);
    });
  }
  await context.close();
  return m.controls.map((c) => c.name);
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const folder = workFolder('layout');
  const port = await freePort();
  const server = startServer(program, folder, port);
  let browser;
  let failed = false;
  try {
    await server.ready;
    browser = await launchBrowser();
    const url = `http://127.0.0.1:${port}/`;
    const onPhone = await check(browser, url, phone, 'phone');
    const onDesktop = await check(browser, url, desktop, 'desktop');
    await step('both show the same controls in the same order', async () => {
      assert.deepEqual(onPhone, onDesktop);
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
  console.log('page layout: all steps passed');
}
