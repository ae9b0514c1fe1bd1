// The pictures of the control page in docs/web.md: on a phone (390 x 844) and on a desktop
// (1280 x 800), lumoraweb on a copy of the demo cameras. Run by scripts/web-screenshots.
//
// node page_screenshots.mjs path/to/lumoraweb docs-folder

import fs from 'node:fs';
import path from 'node:path';
import { freePort, launchBrowser, startServer, workFolder } from './harness.mjs';
import { desktop, phone } from './page_layout_e2e.mjs';

const [program, docs] = process.argv.slice(2).map((p) => path.resolve(p));
const folder = workFolder('screenshots');
// Two profiles of the first demo camera, as a user would have them.
const profiles = path.join(folder.documents, 'Lumoraweb', 'Lumora_Demo_PTZ_Camera');
fs.mkdirSync(profiles, { recursive: true });
for (const [name, brightness] of [['Evening', 90], ['Studio', 150]]) {
  fs.writeFileSync(path.join(profiles, `${name}.ccs`),
                   `[Camera Settings]\r\nCamera Name=Lumora_Demo_PTZ_Camera\r\n` +
                   `Brightness=${brightness}\r\n`);
}
const port = await freePort();
// On this machine only, as a first look at the page would be.
const server = startServer(program, folder, port, { bindaddress: '127.0.0.1' });
let browser;
try {
  await server.ready;
  browser = await launchBrowser();
  for (const [device, file] of [[phone, 'web-phone.png'], [desktop, 'web-desktop.png']]) {
    const context = await browser.newContext(device);
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${port}/`);
    await page.screenshot({ path: path.join(docs, file) });
    await context.close();
    console.log(`screenshot: wrote docs/${file}`);
  }
} finally {
  if (browser) await browser.close();
  await server.stop();
  folder.remove();
}
