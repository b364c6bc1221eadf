// SPDX-License-Identifier: Zlib
// The program's page while the program waits in its event loop, which polls without pause: each
// empty poll gives the browser one turn, so the page answers script at once and the tab does not
// keep a core busy.

import assert from "node:assert/strict";
import { after, before, it } from "node:test";
import { launch, limit, open, serveWeb, waitForFrame, within } from "./browser.mjs";

const { server, origin } = await serveWeb();
const browser = await launch();
let tab;
before(async () => {
  tab = await open(browser, `${origin}/bresenham-line.html`);
  assert.equal((await waitForFrame(tab.page)).text, "the exact frame");
}, limit);
after(async () => {
  await browser.close();
  server.close();
}, limit);

it("answers script within 100 ms, every time of 40", limit, async () => {
  const times = [];
  for (let i = 0; i < 40; ++i) {
    const start = performance.now();
    await within(5000, "a script", tab.page.evaluate(() => document.title));
    times.push(performance.now() - start);
    await tab.page.waitForTimeout(25);
  }
  times.sort((a, b) => a - b);
  console.log(`[ measured ] script round trip: median ${times[20].toFixed(1)} ms, ` +
    `longest ${times.at(-1).toFixed(1)} ms`);
  assert.ok(times.at(-1) < 100, `the longest round trip took ${times.at(-1)} ms`);
});

// CPU seconds of each of Chromium's processes, by kind, from the browser's own process list.
async function cpuByKind(session) {
  const { processInfo } = await session.send("SystemInfo.getProcessInfo");
  const byKind = {};
  for (const { type, cpuTime } of processInfo) byKind[type] = (byKind[type] ?? 0) + cpuTime;
  return byKind;
}

// One turn per empty poll waits for the browser's next timer, about 4 ms: a fraction of a core.
// A loop that never let the browser run, or gave it turns with no wait, would keep a core busy.
it("keeps the tab's renderer below half a core", limit, async () => {
  const session = await browser.newBrowserCDPSession();
  const before = await cpuByKind(session);
  const start = performance.now();
  await tab.page.waitForTimeout(3000);
  const now = await cpuByKind(session);
  const seconds = (performance.now() - start) / 1000;
  const cores = Object.fromEntries(Object.keys(now).map(
    (kind) => [kind, (now[kind] - (before[kind] ?? 0)) / seconds]));
  console.log(`[ measured ] cores busy while waiting: ${Object.entries(cores)
    .map(([kind, n]) => `${kind} ${n.toFixed(3)}`).join(", ")}`);
  assert.ok(cores.renderer < 0.5, `the renderer kept ${cores.renderer} cores busy`);
});
