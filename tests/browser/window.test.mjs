// SPDX-License-Identifier: Zlib
// The program's page in the browser, under no render driver named and then each one the web SDL
// lists, where that browser gives the driver what it draws with: the canvas shows the exact frame
// in a screenshot, drawn with that driver's kind of context; SDL titles the tab; pointer and keys
// over the canvas leave the program running with the frame unchanged; and the Close control ends
// it with status 0 and nothing printed, within a fraction of a second of the bare-SDL baseline's
// page closing in the same browser.

import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { box, browserHasWebgl, browserName, canvasPixels, closeAndTime, compareFrame,
  contextKinds, driverQuery, drawsHere, ended, frameHeight, frameWidth, limit, open, pause, setUp,
  waitForFrame, windowTitle, within } from "./browser.mjs";

const { origin, browser, renderDrivers } = await setUp();
console.log(`render drivers of the web SDL: ${renderDrivers.join(", ")}`);

// How much longer than the baseline's the program's Close may take at its quickest of closePairs,
// in seconds: a pause of half a second fails.
const closeSlack = 0.3;
const closePairs = 3;

it("the web SDL lists render drivers", limit, () => {
  assert.ok(renderDrivers.length > 0, "SDL_GetNumRenderDrivers gave none");
});

// Which rows draw follows from whether this browser gives WebGL, which is checked here, so that a
// browser that lost it (or gained it) fails rather than changing the rows.
it(`gives ${browserHasWebgl ? "" : "no "}WebGL contexts, as ${browserName} does headless`, limit,
  async () => {
    const { page, context } = await open(browser, "about:blank");
    try {
      assert.equal(await within(5000, "a WebGL context", page.evaluate(
        () => document.createElement("canvas").getContext("webgl") !== null)), browserHasWebgl);
    } finally {
      await context.close();
    }
  });

const drawing = ["", ...renderDrivers].filter((driver) => drawsHere(driver, renderDrivers[0]));
console.log(`rows drawn in ${browserName}: ${drawing.map((d) => d || "none named").join(", ")}`);

for (const driver of drawing) {
  describe(driver === "" ? "no render driver named" : `SDL_RENDER_DRIVER=${driver}`, () => {
    let tab;
    before(async () => {
      tab = await open(browser, `${origin}/bresenham-line.html${driverQuery(driver)}`);
    }, limit);
    after(() => tab.context.close(), limit);

    it(`shows the exact frame on a ${frameWidth} x ${frameHeight} canvas`, limit, async () => {
      const frame = await waitForFrame(tab.page);
      assert.equal(frame.text, "the exact frame");
      assert.deepEqual(await within(5000, "the canvas size",
        tab.page.evaluate(() => [canvas.width, canvas.height])), [frameWidth, frameHeight]);
    });

    // The context a driver draws with tells which one SDL made: no driver named takes the first
    // it lists. A context of another kind would show that the page's query did not reach SDL.
    it("draws with the context of that render driver", limit, async () => {
      const expected = contextKinds[driver || renderDrivers[0]];
      assert.ok(expected, `no kind of context known for ${driver || renderDrivers[0]}`);
      // Asking a canvas for the kind it already has returns that context and makes nothing new.
      assert.equal(await within(5000, "the canvas context",
        tab.page.evaluate((kind) => canvas.getContext(kind) !== null, expected)), true);
    });

    it(`titles the tab "${windowTitle}"`, limit, async () => {
      const served = await (await fetch(`${origin}/bresenham-line.html`)).text();
      assert.ok(!served.includes(`<title>${windowTitle}<`), "the page itself gives the title");
      await tab.page.waitForFunction((title) => document.title === title, {}, windowTitle);
    });

    it("keeps running with the frame unchanged under pointer, clicks and keys", limit, async () => {
      const canvas = await box(tab.page, "#canvas");
      for (const [x, y] of [[5, 5], [320, 240], [639, 479], [100, 400]]) {
        await tab.page.mouse.move(canvas.x + x, canvas.y + y, { steps: 4 });
      }
      await tab.page.mouse.click(canvas.x + 320, canvas.y + 240);
      await tab.page.mouse.click(canvas.x + 20, canvas.y + 5, { button: "right" });
      await tab.page.mouse.wheel({ deltaY: 120 });
      // The space bar by its key, " ": puppeteer's WebDriver BiDi keyboard knows no "Space".
      for (const key of ["a", " ", "Enter", "Escape", "ArrowLeft", "F1", "q"]) {
        await tab.page.keyboard.press(key);
      }
      await pause(300);
      const state = await ended(tab.page);
      assert.equal(state.statusText, "Running");
      assert.equal(state.output, "");
      assert.equal(compareFrame(await canvasPixels(tab.page)).text, "the exact frame");
    });

    // In pairs, baseline then program, each side's quickest counting, so that a busy machine
    // slows both rather than one: each Close after the first follows a Run again and its frame.
    // Each side's tab is brought to the front first: Firefox gives a tab behind another about one
    // timer turn a second (3 in 2 s measured there, 442 in Chromium), and so the program in it
    // one turn of its loop; without this the test ran out of its time in Firefox.
    it("ends with status 0 and prints nothing when Close is pressed, as soon as bare SDL does",
      limit, async () => {
        const baseline = await open(browser, `${origin}/bench/baseline.html${driverQuery(driver)}`);
        const times = { demo: [], bare: [] };
        try {
          for (let pair = 0; pair < closePairs; ++pair) {
            for (const [side, page] of [["bare", baseline.page], ["demo", tab.page]]) {
              await page.bringToFront();
              if (pair > 0) await page.click("#again");
              assert.equal((await waitForFrame(page)).text, "the exact frame", `${side} ${pair}`);
              const { status, output, seconds } = await closeAndTime(page);
              assert.equal(status, 0, `${side} ${pair}`);
              assert.equal(output, "", `${side} ${pair}`);
              times[side].push(seconds);
            }
          }
        } finally {
          await baseline.context.close();
        }
        const say = (side) => times[side].map((t) => t.toFixed(3)).join(", ");
        console.log(`[ measured ] Close to exit status: ${say("demo")} s; the baseline's ` +
          `${say("bare")} s`);
        const printed = tab.consoleMessages.filter((m) => m.type === "log" || m.type === "error");
        assert.deepEqual(printed, []);
        const demo = Math.min(...times.demo);
        const bare = Math.min(...times.bare);
        assert.ok(demo <= bare + closeSlack,
          `the program took ${demo} s to end at its quickest, the baseline ${bare} s`);
        assert.equal(await tab.page.evaluate(() => document.getElementById("close").disabled),
          true);
      });
  });
}
