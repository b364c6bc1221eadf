// SPDX-License-Identifier: Zlib
// What the browser tests share: Debian's Chromium or Firefox ESR, headless, driven by
// puppeteer-core (BRESENHAM_BROWSER names which; scripts/test-web runs every test file in each);
// what each browser does differently; the pages served from the web build; what a page's program
// printed and how it ended; the canvas read back from a screenshot; the cores a browser's
// processes keep busy; and the web SDL's own answers from the probe page, the bare-SDL probe of
// every build (tests/support/sdl_probe.c).

import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { pathToFileURL } from "node:url";
import { PNG } from "pngjs";
import puppeteer from "puppeteer-core";
import { serve } from "../../web/serve.mjs";

const folder = process.env.BRESENHAM_WEB_FOLDER;
const build = process.env.BRESENHAM_WEB_BUILD;
if (!folder || !build) {
  throw new Error("BRESENHAM_WEB_FOLDER and BRESENHAM_WEB_BUILD are unset: run scripts/test-web");
}

// The demo's frame as every room defines it: written out by the build from
// cmake/window.cmake.
const frame = await import(pathToFileURL(join(build, "generated/frame.mjs")).href);
export const { windowTitle, frameWidth, frameHeight, frameLineLastX } = frame;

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

// Each browser as these tests start it: Debian's build, headless, with a new empty profile that
// puppeteer makes under TMPDIR and removes when the browser has gone, only the options the tests
// need, and nothing that reaches out to the network (this machine has none, and a browser that
// waited on it would start late). What each browser does differently, and the tests follow:
// webgl says whether a canvas there gives a WebGL context at all.
const browsers = {
  chromium: {
    name: "Chromium",
    // GPU emulation stays on, which gives WebGL through SwiftShader. The sandbox needs a user other
    // than root. Chromium is driven over its own DevTools protocol, through a pipe.
    webgl: true,
    options: ({ webgl }) => ({
      browser: "chrome", executablePath: "/usr/bin/chromium", pipe: true,
      ignoreDefaultArgs: true, args: ["--headless", "--no-startup-window",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--no-first-run", ...(process.getuid() === 0 ? ["--no-sandbox"] : []),
        ...(webgl ? [] : ["--disable-webgl"])],
    }),
  },
  firefox: {
    name: "Firefox ESR",
    // Headless Firefox finds no GL to make a WebGL context with on a machine without a display
    // ("Failed to create WebGL context: ... Exhausted GL driver options" on the console), where the
    // same Firefox on an X server makes one; the programs' default renderer cannot be made there.
    webgl: false,
    // Firefox is driven over WebDriver BiDi, on a port of 127.0.0.1 that it picks itself; it runs
    // as root with its sandbox as it is. --no-remote: no talk with another Firefox of this user.
    // puppeteer's own preferences for an automated Firefox already turn off updates, telemetry,
    // safe browsing's lists and the first-run pages; these turn off the rest of what reaches out:
    // remote settings (whose server a release build takes from its preference only with
    // MOZ_REMOTE_SETTINGS_DEVTOOLS set: without it, lookups of Firefox's own hosts at start), the
    // captive-portal and connectivity checks, DNS over HTTPS, the region lookup and prefetching.
    options: ({ webgl }) => ({
      browser: "firefox", executablePath: "/usr/bin/firefox-esr",
      ignoreDefaultArgs: true, args: ["--headless", "--no-remote", "about:blank"],
      env: { ...process.env, MOZ_REMOTE_SETTINGS_DEVTOOLS: "1" },
      extraPrefsFirefox: {
        "services.settings.server": "http://127.0.0.1:9/",
        "network.captive-portal-service.enabled": false,
        "network.connectivity-service.enabled": false,
        "network.trr.mode": 5,
        "browser.region.update.enabled": false,
        "browser.region.network.url": "",
        "network.dns.disablePrefetch": true,
        "network.prefetch-next": false,
        "network.predictor.enabled": false,
        ...(webgl ? {} : { "webgl.disabled": true }),
      },
    }),
  },
};

// The browser these tests run in, by BRESENHAM_BROWSER (chromium when unset, as for the benchmark).
const kind = process.env.BRESENHAM_BROWSER || "chromium";
if (!Object.hasOwn(browsers, kind)) {
  throw new Error(`BRESENHAM_BROWSER=${kind}: the tests know ${Object.keys(browsers).join(", ")}`);
}
export const browserKind = kind;
export const browserName = browsers[kind].name;
export const browserHasWebgl = browsers[kind].webgl;

// A new browser of that kind, which says how long it took to start unless quiet. webgl: false
// starts it with WebGL disabled.
export async function launch({ webgl = true, quiet = false } = {}) {
  const start = performance.now();
  const browser = await puppeteer.launch({
    ...browsers[kind].options({ webgl }), headless: true, waitForInitialPage: false, timeout: 30000,
  });
  if (!quiet) {
    console.log(`[ measured ] ${browserName} started in ${((performance.now() - start) / 1000)
      .toFixed(3)} s`);
  }
  return browser;
}

// The kind of canvas context each render driver of the web SDL draws with.
export const contextKinds = { opengles2: "webgl", software: "2d" };

// Whether the program draws in this browser with the render driver named ("" for none, which takes
// the first that SDL lists, firstDriver): a WebGL one only where the browser gives WebGL.
export function drawsHere(driver, firstDriver) {
  return browserHasWebgl || contextKinds[driver || firstDriver] !== "webgl";
}

// The page's query naming a render driver ("" for none).
export const driverQuery = (driver) => (driver ? `?SDL_RENDER_DRIVER=${driver}` : "");

// A query with which the program draws in this browser: none where WebGL is there, else the
// software renderer's.
export const drawingQuery = driverQuery(browserHasWebgl ? "" : "software");

// Presses the page's Close; how long until the page showed the program's end, in seconds, with
// what it printed and its status.
export async function closeAndTime(page) {
  const start = performance.now();
  await page.click("#close");
  const end = await waitForExit(page, 5000);
  return { ...end, seconds: (performance.now() - start) / 1000 };
}

// Waits ms milliseconds.
export const pause = (ms) => sleep(ms);

// CPU seconds that the browser's processes have used, by kind: "renderer" for those that run the
// pages (Chromium's renderers, Firefox's web content processes), else Chromium's --type or the name
// Firefox gives each process, "browser" for the browser's own. From /proc: utime and stime of
// each, in USER_HZ (100 a second). Chromium rewrites its processes' command lines into one string,
// so the --type is searched for in it.
export function cpuSecondsByKind(browser) {
  const root = browser.process().pid;
  const processes = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      processes.set(Number(name), {
        ppid: Number(fields[1]), cpu: (Number(fields[11]) + Number(fields[12])) / 100,
        comm: stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")")),
        type: /--type=([\w-]+)/.exec(readFileSync(`/proc/${name}/cmdline`, "utf8"))?.[1],
      });
    } catch {
      // gone since the listing
    }
  }
  const descends = (pid) => pid === root ||
    (pid > 1 && processes.has(pid) && descends(processes.get(pid).ppid));
  const byKind = {};
  for (const [pid, { cpu, comm, type }] of processes) {
    if (!descends(pid)) continue;
    const kind = pid === root ? "browser"
      : type === "renderer" || /^(Web Content|Isolated Web Co)$/.test(comm) ? "renderer"
        : type ?? comm;
    byKind[kind] = (byKind[kind] ?? 0) + cpu;
  }
  return byKind;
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
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 800, height: 700, deviceScaleFactor: 1 });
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
    () => /^(Exited|Aborted)/.test(document.getElementById("status").textContent),
    { timeout: timeoutMs, polling: 10 });
  return ended(page);
}

// A PNG's pixels: { width, height, data } in RGBA.
export function decodePng(bytes) {
  return PNG.sync.read(Buffer.from(bytes));
}

// What an element shows, from a screenshot of it.
export async function elementPixels(page, selector) {
  const element = await page.$(selector);
  try {
    return decodePng(await element.screenshot({ type: "png" }));
  } finally {
    await element.dispose();
  }
}

// The canvas as it shows.
export const canvasPixels = (page) => elementPixels(page, "#canvas");

// The bounding box of an element, in CSS pixels.
export async function box(page, selector) {
  const element = await page.$(selector);
  try {
    return await element.boundingBox();
  } finally {
    await element.dispose();
  }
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
    await pause(50);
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

// What the web SDL says in this browser with this query: the probe page's "key=value" lines
// (tests/support/sdl_probe.c), read.
export async function probe(browser, origin, query = "") {
  const { page, context } = await open(browser, `${origin}/probe/sdl_probe.html${query}`);
  const { status, output } = await waitForExit(page);
  await context.close();
  const said = new Map(output.split("\n").filter((line) => line.includes("="))
    .map((line) => [line.slice(0, line.indexOf("=")), line.slice(line.indexOf("=") + 1)]));
  if (status !== 0 || said.get("done") !== "yes") {
    throw new Error(`the probe ended with status ${status} and printed ${JSON.stringify(output)}`);
  }
  const step = said.get("step") ?? "";
  return {
    renderDrivers: (said.get("render-drivers") ?? "").split(",").filter((name) => name !== ""),
    videoDriver: said.get("video-driver") ?? "",
    failed: step === "" ? "" : `${step} : ${said.get("error") ?? ""}`,  // "" when every step ran
  };
}
