// SPDX-License-Identifier: Zlib
// The program's page in headless Chromium, under no render driver named and then each one the web
// SDL lists: the canvas shows the exact frame in a screenshot, drawn with that driver's kind of
// context; SDL titles the tab; pointer and keys over the canvas leave the program running with the
// frame unchanged; and the Close control ends it with status 0 and nothing printed.

import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { canvasPixels, compareFrame, ended, limit, open, setUp, waitForExit, waitForFrame, within }
  from "./browser.mjs";

const { origin, browser, renderDrivers } = await setUp();
console.log(`render drivers of the web SDL: ${renderDrivers.join(", ")}`);

it("the web SDL lists render drivers", limit, () => {
  assert.ok(renderDrivers.length > 0, "SDL_GetNumRenderDrivers gave none");
});

for (const driver of ["", ...renderDrivers]) {
  describe(driver === "" ? "no render driver named" : `SDL_RENDER_DRIVER=${driver}`, () => {
    let tab;
    before(async () => {
      const query = driver ? `?SDL_RENDER_DRIVER=${driver}` : "";
      tab = await open(browser, `${origin}/bresenham-line.html${query}`);
    }, limit);
    after(() => tab.context.close(), limit);

    it("shows the exact frame on a 640 x 480 canvas", limit, async () => {
      const frame = await waitForFrame(tab.page);
      assert.equal(frame.text, "the exact frame");
      assert.deepEqual(await within(5000, "the canvas size",
        tab.page.evaluate(() => [canvas.width, canvas.height])), [640, 480]);
    });

    // The context a driver draws with tells which one SDL made: no driver named takes the first
    // it lists. A context of another kind would show that the page's query did not reach SDL.
    it("draws with the context of that render driver", limit, async () => {
      const kinds = { opengles2: "webgl", software: "2d" };
      const expected = kinds[driver || renderDrivers[0]];
      assert.ok(expected, `no kind of context known for ${driver || renderDrivers[0]}`);
      // Asking a canvas for the kind it already has returns that context and makes nothing new.
      assert.equal(await within(5000, "the canvas context",
        tab.page.evaluate((kind) => canvas.getContext(kind) !== null, expected)), true);
    });

    it("titles the tab \"Bresenham Line\"", limit, async () => {
      const served = await (await fetch(`${origin}/bresenham-line.html`)).text();
      assert.doesNotMatch(served, /<title>Bresenham Line</, "the page itself gives the title");
      await tab.page.waitForFunction(() => document.title === "Bresenham Line");
    });

    it("keeps running with the frame unchanged under pointer, clicks and keys", limit, async () => {
      const box = await tab.page.locator("#canvas").boundingBox();
      for (const [x, y] of [[5, 5], [320, 240], [639, 479], [100, 400]]) {
        await tab.page.mouse.move(box.x + x, box.y + y, { steps: 4 });
      }
      await tab.page.mouse.click(box.x + 320, box.y + 240);
      await tab.page.mouse.click(box.x + 20, box.y + 5, { button: "right" });
      await tab.page.mouse.wheel(0, 120);
      for (const key of ["a", "Space", "Enter", "Escape", "ArrowLeft", "F1", "q"]) {
        await tab.page.keyboard.press(key);
      }
      await tab.page.waitForTimeout(300);
      const state = await ended(tab.page);
      assert.equal(state.statusText, "Running");
      assert.equal(state.output, "");
      assert.equal(compareFrame(await canvasPixels(tab.page)).text, "the exact frame");
    });

    it("ends with status 0 and prints nothing when Close is pressed", limit, async () => {
      const start = performance.now();
      await tab.page.click("#close");
      const { status, output } = await waitForExit(tab.page, 5000);
      const seconds = (performance.now() - start) / 1000;
      console.log(`[ measured ] Close to exit status ${seconds.toFixed(3)} s`);
      assert.equal(status, 0);
      assert.equal(output, "");
      const printed = tab.consoleMessages.filter((m) => m.type === "log" || m.type === "error");
      assert.deepEqual(printed, []);
      assert.ok(seconds < 1, `the program took ${seconds} s to end`);
      assert.equal(await tab.page.locator("#close").isDisabled(), true);
    });
  });
}
