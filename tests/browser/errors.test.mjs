// SPDX-License-Identifier: Zlib
// The program's page where SDL cannot start it: in the browser with WebGL disabled, with no render
// driver named and with the WebGL one named, and with an unknown video driver named. Each row
// first asks the web SDL (the probe page) which step fails there and with what text, and fails if
// none does; the program must then print exactly "Error in <step> : <SDL's text>" once, on the
// console and on the page, and end with status 1.

import assert from "node:assert/strict";
import { after, describe, it } from "node:test";
import { launch, limit, open, probe, serveWeb, waitForExit } from "./browser.mjs";

const { server, origin } = await serveWeb();
after(() => server.close());

const rows = [
  { name: "WebGL disabled", webgl: false, query: "" },
  // What the rows of opengles2 meet in a browser without WebGL, as headless Firefox is.
  { name: "WebGL disabled, opengles2 named", webgl: false, query: "?SDL_RENDER_DRIVER=opengles2" },
  { name: "an unknown video driver", webgl: true, query: "?SDL_VIDEODRIVER=nosuchdriver" },
];

for (const row of rows) {
  describe(row.name, () => {
    it("prints SDL's error once on the console and the page, ending with status 1", limit,
      async () => {
        const browser = await launch({ webgl: row.webgl });
        try {
          const sdl = await probe(browser, origin, row.query);
          console.log(`the web SDL there: video driver "${sdl.videoDriver}", ` +
            `failed "${sdl.failed}"`);
          assert.notEqual(sdl.failed, "", "SDL started video and made a window and a renderer");
          const line = `Error in ${sdl.failed}`;

          const tab = await open(browser, `${origin}/bresenham-line.html${row.query}`);
          const { status, output } = await waitForExit(tab.page);
          assert.equal(status, 1);
          assert.equal(output, `${line}\n`);
          const printed = tab.consoleMessages.filter((m) => m.type === "log" || m.type === "error");
          assert.deepEqual(printed, [{ type: "log", text: line }]);
        } finally {
          await browser.close();
        }
      });
  });
}
