// SPDX-License-Identifier: Zlib
// The program's page while the program waits in its event loop, which polls without pause: each
// empty poll gives the browser one turn, so the page answers script as soon as it does once its
// program has ended, and the tab does not keep a core busy. The page with its program ended is the
// baseline, measured the same way in the same browser, in turns with the program running: the
// bare-SDL program gets the same turn from the same glue, so only a page with nothing running
// shows what that turn costs.

import assert from "node:assert/strict";
import { after, before, it } from "node:test";
import { closeAndTime, cpuSecondsByKind, drawingQuery, launch, limit, open, pause, serveWeb,
  waitForFrame, within } from "./browser.mjs";

const { server, origin } = await serveWeb();
const browser = await launch();
let tab;
before(async () => {
  tab = await open(browser, `${origin}/bresenham-line.html${drawingQuery}`);
  assert.equal((await waitForFrame(tab.page)).text, "the exact frame");
}, limit);
after(async () => {
  await browser.close();
  server.close();
}, limit);

// measure() with the program running and then with it ended, twice in turns, leaving it running:
// each side's results, in order. The page is measured ended once the program's end has settled:
// Firefox's first round trip after it took 45-51 ms, the next ones 3-10 ms.
async function inTurns(measure) {
  const results = { running: [], ended: [] };
  for (let turn = 0; turn < 2; ++turn) {
    results.running.push(...await measure());
    assert.equal((await closeAndTime(tab.page)).status, 0);
    await pause(500);
    results.ended.push(...await measure());
    await tab.page.click("#again");
    assert.equal((await waitForFrame(tab.page)).text, "the exact frame", `run ${turn + 2}`);
  }
  return results;
}

// 20 script round trips into the page, 25 ms apart: how long each took, in milliseconds.
async function roundTrips() {
  const times = [];
  for (let i = 0; i < 20; ++i) {
    const start = performance.now();
    await within(5000, "a script", tab.page.evaluate(() => document.title));
    times.push(performance.now() - start);
    await pause(25);
  }
  return times;
}

const sorted = (values) => [...values].sort((a, b) => a - b);

// A user notices a page that takes a tenth of a second to answer; half of that beyond the page
// with nothing running fails.
it("answers script as soon as with the program ended, every time of 40", limit, async () => {
  const { running, ended } = await inTurns(roundTrips);
  const say = (times) => `median ${sorted(times)[20].toFixed(1)} ms, ` +
    `longest ${sorted(times).at(-1).toFixed(1)} ms`;
  console.log(`[ measured ] script round trip: while waiting ${say(running)}; ended ${say(ended)}`);
  const longest = sorted(running).at(-1);
  const baseline = sorted(ended).at(-1);
  assert.ok(longest <= baseline + 50, `the longest round trip took ${longest} ms, ` +
    `against ${baseline} ms with the program ended`);
});

// The cores each kind of the browser's processes kept busy over 2 s.
async function cores() {
  const before = cpuSecondsByKind(browser);
  const start = performance.now();
  await pause(2000);
  const now = cpuSecondsByKind(browser);
  const seconds = (performance.now() - start) / 1000;
  return [Object.fromEntries(Object.keys(now).map(
    (kind) => [kind, (now[kind] - (before[kind] ?? 0)) / seconds]))];
}

// One turn per empty poll waits for the browser's next timer, about 4 ms: a fraction of a core.
// A loop that never let the browser run, or gave it turns with no wait, would keep a core busy.
it("keeps the tab's renderer within half a core of the page with the program ended", limit,
  async () => {
    const { running, ended } = await inTurns(cores);
    const say = (samples) => samples.map((busy) => Object.entries(busy)
      .map(([kind, n]) => `${kind} ${n.toFixed(3)}`).join(", ")).join("; ");
    console.log(`[ measured ] cores busy while waiting: ${say(running)}`);
    console.log(`[ measured ] cores busy with the program ended: ${say(ended)}`);
    const renderer = Math.min(...running.map((busy) => busy.renderer ?? 0));
    const baseline = Math.max(...ended.map((busy) => busy.renderer ?? 0));
    assert.ok(running.every((busy) => "renderer" in busy), "no renderer process found");
    assert.ok(renderer <= baseline + 0.5,
      `the renderer kept ${renderer} cores busy, against ${baseline} with the program ended`);
  });
