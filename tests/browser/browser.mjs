// SPDX-License-Identifier: Zlib
// What the browser tests share: Debian's Chromium, headless, driven by playwright-core; the pages
// served from the web build; what a page's program printed and how it ended; the canvas read back
// from a screenshot; and the web SDL's own answers from the probe page (web_probe.c).

import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after } from "node:test";
import { pathToFileURL } from "node:url";
import { PNG } from "pngjs";
import { chromium } from "playwright-core";
import { serve } from "../../web/serve.mjs";

const folder = process.env.BRESENHAM_WEB_FOLDER;
const build = process.env.BRESENHAM_WEB_BUILD;
if (!folder || !build) {
  throw new Error("BRESENHAM_WEB_FOLDER and BRESENHAM_WEB_BUILD are unset: run scripts/test-web");
}

// The demo's frame as every room defines it: written out by the build from
// tests/support/frame.cmake.
const frame = await import(pathToFileURL(join(build, "generated/frame.mjs")).href);

// The frame's colour 0xRRGGBB at (x, y).
export function framePixel(x, y) {
  const onLine = x >= 0 && x <= frame.frameLineLastX && y === Math.floor(x / frame.frameLineRun);
  return onLine ? frame.frameLineColour : frame.frameBackground;
}

// The installed folder as a user's static host serves it, and beside it the probe and the
// baseline from the build.
export function serveWeb() {
  return serve({
    "/probe/": join(build, "tests/browser"), "/bench/": join(build, "bench"), "/": folder,
  });
}

// Chromium writes into its profile until it has gone, which is by the end of the test file.
const profiles = [];
process.on("exit", () => {
  for (const profile of profiles) rmSync(profile, { recursive: true, force: true });
});

// A new Chromium with a new empty profile and only the flags these tests need: headless, and quiet
// on a machine with no network. GPU emulation stays on, which gives WebGL through SwiftShader.
// The sandbox needs a user other than root. extra: more flags, such as --disable-webgl.
export async function launch(extra = []) {
  const profile = mkdtempSync(join(tmpdir(), "bresenham-chromium-"));
  const args = ["--headless", "--remote-debugging-pipe", "--no-startup-window",
    `--user-data-dir=${profile}`, "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--no-first-run", ...(process.getuid() === 0 ? ["--no-sandbox"] : []),
    ...extra];
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium", ignoreDefaultArgs: true, args, timeout: 30000,
  });
  profiles.push(profile);
  return browser;
}

// Every test and hook gets this long at most: a page whose program holds the browser's thread
// answers nothing, and its test must fail rather than wait for ever.
export const limit = { timeout: 60000 };

// What a page does with ms milliseconds at most (script in a held page never returns).
export async function within(ms, what, promise) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer within ${ms} ms`)), ms);
  });
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

// A tab on url, at one device pixel per CSS pixel, that keeps every console message. Each of the
// page's own waits (screenshots, clicks, waiting for a state) gives up after 5 s.
export async function open(browser, url) {
  const context = await browser.newContext({
    viewport: { width: 800, height: 700 }, deviceScaleFactor: 1,
  });
  const page = await context.newPage();
  page.setDefaultTimeout(5000);
  const consoleMessages = [];
  page.on("console", (message) => {
    consoleMessages.push({ type: message.type(), text: message.text() });
  });
  await page.goto(url, { timeout: 15000 });
  return { page, context, consoleMessages };
}

// What the program printed on the page, and the status it ended with (null while it runs).
export async function ended(page) {
  return within(5000, "the page's state", page.evaluate(() => {
    const match = /^Exited with status (\d+)$/.exec(document.getElementById("status").textContent);
    return {
      status: match ? Number(match[1]) : null,
      statusText: document.getElementById("status").textContent,
      output: document.getElementById("output").textContent,
    };
  }));
}

export async function waitForExit(page, timeoutMs = 10000) {
  await page.waitForFunction(
    () => /^(Exited|Aborted)/.test(document.getElementById("status").textContent), null,
    { timeout: timeoutMs, polling: 10 });
  return ended(page);
}

// A PNG's pixels: { width, height, data } in RGBA.
export function decodePng(bytes) {
  return PNG.sync.read(bytes);
}

// The canvas as it shows, from a screenshot of its element.
export async function canvasPixels(page) {
  return decodePng(await page.locator("#canvas").screenshot({ animations: "disabled" }));
}

// The frame the program draws (framePixel, every pixel opaque); or with on, the line's channels
// scaled by on / 255 (the frame dimmed: white becomes that grey). Returns how many pixels differ,
// with the first few of them.
export function compareFrame(image, on = 255) {
  const { frameWidth: width, frameHeight: height, frameBackground: background } = frame;
  if (image.width !== width || image.height !== height) {
    return { wrong: -1, text: `the canvas shows ${image.width} x ${image.height}` };
  }
  let wrong = 0;
  let first = "";
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const i = 4 * (x + width * y);
      const [r, g, b, a] = image.data.subarray(i, i + 4);
      const rgb = framePixel(x, y);
      const scale = rgb === background ? 1 : on / 255;
      const want = [16, 8, 0].map((shift) => Math.round(((rgb >> shift) & 0xff) * scale));
      if (r === want[0] && g === want[1] && b === want[2] && a === 255) continue;
      if (++wrong <= 5) first += ` (${x}, ${y})=${[r, g, b, a].join(",")}`;
    }
  }
  return { wrong, text: wrong === 0 ? "the exact frame" : `${wrong} wrong pixels, first:${first}` };
}

// Screenshots the canvas until it shows the exact frame or timeoutMs passes; the last comparison.
export async function waitForFrame(page, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  let result;
  do {
    result = compareFrame(await canvasPixels(page));
    if (result.wrong === 0) break;
    await page.waitForTimeout(50);
  } while (Date.now() < end);
  return result;
}

// For a test file: the pages served and one browser, both gone after the file's last test, and
// the render drivers the web SDL lists in that browser.
export async function setUp() {
  const { server, origin } = await serveWeb();
  const browser = await launch();
  after(async () => {
    await browser.close();
    server.close();
  }, limit);
  const { renderDrivers } = await probe(browser, origin);
  return { origin, browser, renderDrivers };
}

// What the web SDL says in this browser with this query: the probe page's lines, parsed.
export async function probe(browser, origin, query = "") {
  const { page, context } = await open(browser, `${origin}/probe/web_probe.html${query}`);
  const { status, output } = await waitForExit(page);
  await context.close();
  const lines = output.split("\n").filter((line) => line !== "");
  if (status !== 0 || lines.at(-1) !== "done") {
    throw new Error(`the probe ended with status ${status} and printed ${JSON.stringify(output)}`);
  }
  const value = (name) => lines.filter((line) => line.startsWith(name + " "))
    .map((line) => line.slice(name.length + 1));
  return {
    renderDrivers: value("render-driver"),
    videoDriver: value("video-driver")[0] ?? "",
    failed: value("failed")[0] ?? "",  // "CSDL::Step : SDL's text", or "" when every step ran
  };
}
