// SPDX-License-Identifier: Zlib
// The program's page as a newcomer meets it: a heading, one sentence of what the canvas shows, the
// canvas, the Close and Run again controls and the status, top to bottom. Close leaves the last
// frame where it was, dimmed, and moves nothing on the page; Run again starts the program anew, run
// after run, each showing the exact frame, drawn with the render driver the page's query names, and
// ending with status 0 on Close. Under no render driver named and under the software one, since
// the frame is kept from a WebGL canvas in one and from a 2D canvas in the other (in a browser
// without WebGL, under the software one alone). Where SDL cannot start, each run again shows its
// own error line and status 1.

import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { box, browserName, canvasPixels, compareFrame, contextKinds, driverQuery, drawingQuery,
  drawsHere, elementPixels, ended, frameHeight, frameLineLastX, frameWidth, launch, limit, open,
  setUp, waitForExit, waitForFrame, windowTitle, within } from "./browser.mjs";

const { origin, browser, renderDrivers } = await setUp();
console.log(`the browser: ${browserName}, ${await browser.version()}`);

const about = `The canvas shows the program's one frame: a ${frameWidth} × ${frameHeight} window ` +
  `painted black, with a short white line of ${frameLineLastX + 1} pixels drawn from its top-left ` +
  "corner into the program's own frame buffer and shown once.";

// The bounding box of each part of the page, in CSS pixels; the status by where it starts, since
// its width follows its text.
async function layout(page) {
  const boxes = {};
  for (const part of ["h1", "#about", "#screen", "#close", "#again", "#status"]) {
    boxes[part] = await box(page, part);
  }
  boxes["#status"] = { x: boxes["#status"].x, y: boxes["#status"].y };
  return boxes;
}

// What the page says, read as a person reads it.
async function words(page) {
  return within(5000, "the page's words", page.evaluate(() => {
    const text = (selector) => document.querySelector(selector).textContent.trim();
    return {
      heading: text("h1"), about: text("#about"), close: text("#close"), again: text("#again"),
      status: text("#status"), closeEnabled: !document.getElementById("close").disabled,
      againEnabled: !document.getElementById("again").disabled,
    };
  }));
}

// The frame kept once the program has ended: what the canvas's box shows, which must be the exact
// frame with its white dimmed to one grey that can still be seen.
async function checkDimmedFrame(page) {
  const image = await elementPixels(page, "#screen");
  const grey = image.data[0];
  console.log(`[ measured ] the kept frame's white dimmed to ${grey} of 255`);
  assert.ok(grey >= 64 && grey <= 192, `the kept frame's first pixel is ${grey} of 255`);
  assert.equal(compareFrame(image, grey).text, "the exact frame", `dimmed to ${grey}`);
}

it("says what it is: heading, sentence, canvas, controls and status, top to bottom", limit,
  async () => {
    const { page, context } = await open(browser, `${origin}/bresenham-line.html${drawingQuery}`);
    try {
      assert.equal((await waitForFrame(page)).text, "the exact frame");
      assert.deepEqual(await words(page), {
        heading: windowTitle, about, close: "Close", again: "Run again", status: "Running",
        closeEnabled: true, againEnabled: false,
      });
      const parts = await layout(page);
      const bottom = (part) => parts[part].y + parts[part].height;
      assert.ok(bottom("h1") <= parts["#about"].y, "the heading is above the sentence");
      assert.ok(bottom("#about") <= parts["#screen"].y, "the sentence is above the canvas");
      assert.ok(bottom("#screen") <= parts["#close"].y, "the canvas is above the controls");
      assert.equal(parts["#again"].y, parts["#close"].y, "Run again is beside Close");
      assert.ok(parts["#close"].x + parts["#close"].width <= parts["#again"].x);
      assert.ok(parts["#again"].x + parts["#again"].width <= parts["#status"].x,
        "the status follows the controls");
      assert.deepEqual(await box(page, "#canvas"), parts["#screen"],
        "the canvas fills its box");
    } finally {
      await context.close();
    }
  });

for (const driver of ["", "software"].filter((d) => drawsHere(d, renderDrivers[0]))) {
  describe(driver === "" ? "no render driver named" : `SDL_RENDER_DRIVER=${driver}`, () => {
    const kind = contextKinds[driver || renderDrivers[0]];
    let tab;
    let first;
    before(async () => {
      assert.ok(kind, `no kind of context known for ${driver || renderDrivers[0]}`);
      tab = await open(browser, `${origin}/bresenham-line.html${driverQuery(driver)}`);
      assert.equal((await waitForFrame(tab.page)).text, "the exact frame");
      first = await layout(tab.page);
    }, limit);
    after(() => tab.context.close(), limit);

    // Closes the running program; checks that it ends with status 0, nothing printed, the frame
    // kept dimmed where the canvas showed it, nothing on the page moved, and Run again offered.
    async function closeAndCheck() {
      const canvas = await box(tab.page, "#canvas");
      await tab.page.click("#close");
      const { status, output } = await waitForExit(tab.page, 5000);
      assert.equal(status, 0);
      assert.equal(output, "");
      assert.deepEqual(await layout(tab.page), first, "the page's parts moved");
      assert.deepEqual(await box(tab.page, "#still"), canvas,
        "the kept frame is not where the canvas was");
      await checkDimmedFrame(tab.page);
      const now = await words(tab.page);
      assert.equal(now.closeEnabled, false);
      assert.equal(now.againEnabled, true);
    }

    it("keeps the last frame in place, dimmed, on Close, and moves nothing", limit, async () => {
      await closeAndCheck();
    });

    it("runs again, twice: the exact frame in its place, then Close ends it with status 0",
      limit, async () => {
        for (let run = 2; run <= 3; ++run) {
          await tab.page.click("#again");
          assert.equal((await waitForFrame(tab.page)).text, "the exact frame", `run ${run}`);
          const state = await ended(tab.page);
          assert.equal(state.statusText, "Running", `run ${run}`);
          assert.equal(state.output, "", `run ${run}`);
          assert.deepEqual(await layout(tab.page), first, `run ${run}: the page's parts moved`);
          // What shows is this run's canvas, not the frame kept from the last run.
          assert.equal(await within(5000, "the topmost element", tab.page.evaluate(() => {
            const box = document.getElementById("screen").getBoundingClientRect();
            return document.elementFromPoint(box.x + 5, box.y + 1).id;
          })), "canvas", `run ${run}`);
          assert.equal(compareFrame(await canvasPixels(tab.page)).text, "the exact frame");
          // Asking a canvas for the kind it already has returns that context and makes nothing
          // new: the query reached this run's SDL.
          assert.equal(await within(5000, "the canvas context",
            tab.page.evaluate((k) => canvas.getContext(k) !== null, kind)), true, `run ${run}`);
          await closeAndCheck();
        }
        const printed = tab.consoleMessages.filter((m) => m.type === "log" || m.type === "error");
        assert.deepEqual(printed, []);
      });
  });
}

// Where SDL cannot start the program, each run prints its one error line and ends with status 1:
// the page shows what this run printed, not what the last one did as well.
it("runs again after an error: one error line again, and status 1 again", limit, async () => {
  const failing = await launch({ webgl: false });
  try {
    const { page, consoleMessages } = await open(failing, `${origin}/bresenham-line.html`);
    const first = await waitForExit(page);
    assert.equal(first.status, 1);
    assert.match(first.output, /^Error in CSDL::\w+ : .+\n$/);
    for (let run = 2; run <= 3; ++run) {
      await page.click("#again");
      assert.deepEqual(await waitForExit(page), first, `run ${run}`);
    }
    assert.equal(consoleMessages.filter((m) => m.type === "log").length, 3);
  } finally {
    await failing.close();
  }
});
