// SPDX-License-Identifier: Zlib
// The web build against the bare-SDL baseline (bench/baseline.c), both built with the same page and
// glue (cmake/web.cmake) and served by the same server: the time from navigation until the first
// frame Chromium composites shows the exact canvas, in a running browser and in a freshly
// started one (there also from its launch), run in pairs (A B A B ...); the cores the tab's
// renderer keeps busy while waiting; and the sizes a host serves. Prints the medians and the
// medians of the per-pair ratios. In Chromium alone: the frames come from its screencast, which
// its DevTools protocol has and WebDriver BiDi has not.
//
// usage: node bench/web.mjs [PAIRS]   (with BRESENHAM_WEB_FOLDER and BRESENHAM_WEB_BUILD set, as
// scripts/bench web sets them)

import { readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { browserKind, canvasPixels, compareFrame, cpuSecondsByKind, decodePng, launch, open,
  pause, serveWeb } from "../tests/browser/browser.mjs";

if (browserKind !== "chromium") {
  throw new Error(`BRESENHAM_BROWSER=${browserKind}: the benchmark runs in chromium alone`);
}

const pairs = Number(process.argv[2] ?? 10);
const programs = {
  demo: {
    page: "/bresenham-line.html", folder: process.env.BRESENHAM_WEB_FOLDER, name: "bresenham-line",
  },
  baseline: {
    page: "/bench/baseline.html", folder: join(process.env.BRESENHAM_WEB_BUILD, "bench"),
    name: "baseline",
  },
};

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const n = sorted.length;
  return n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
};

// The canvas's pixels in a screenshot of the whole tab: { width, height, data } in RGBA.
function cut(png, box) {
  const data = Buffer.alloc(640 * 480 * 4);
  if (png.width < box.x + 640 || png.height < box.y + 480) {
    return { width: png.width, height: png.height, data };
  }
  for (let y = 0; y < 480; ++y) {
    const from = ((box.y + y) * png.width + box.x) * 4;
    png.data.copy(data, y * 640 * 4, from, from + 640 * 4);
  }
  return { width: 640, height: 480, data };
}

// Seconds from the start of navigation until the first frame the compositor made that shows the
// exact canvas. Chromium's screencast hands over every frame it composites with the time it
// made it, so the figure does not wait for a screenshot.
async function firstFrame(browser, url) {
  const { page, context } = await open(browser, "about:blank");
  const cdp = await page.createCDPSession();
  const frames = [];
  let more = () => {};
  cdp.on("Page.screencastFrame", (frame) => {
    cdp.send("Page.screencastFrameAck", { sessionId: frame.sessionId }).catch(() => {});
    frames.push(frame);
    more();
  });
  await cdp.send("Page.startScreencast", { format: "png" });
  const start = Date.now() / 1000;
  await page.goto(url);
  const box = await page.$eval("#canvas", (canvas) => {
    const { x, y } = canvas.getBoundingClientRect();
    return { x, y };
  });
  for (let seen = 0; ; ++seen) {
    if (seen === frames.length) {
      let timer;
      await new Promise((resolve) => {
        more = resolve;
        timer = setTimeout(resolve, 30000);
      });
      clearTimeout(timer);
      if (seen === frames.length) throw new Error(`${url}: no exact frame after 30 s`);
    }
    if (compareFrame(cut(decodePng(Buffer.from(frames[seen].data, "base64")), box)).wrong === 0) {
      await context.close();
      return frames[seen].metadata.timestamp - start;
    }
  }
}

// The cores Chromium's renderers keep busy over two seconds with the page waiting.
async function waitingCores(browser, url) {
  const { page, context } = await open(browser, url);
  while (compareFrame(await canvasPixels(page)).wrong !== 0) await pause(50);
  const before = cpuSecondsByKind(browser).renderer;
  const start = performance.now();
  await pause(2000);
  const renderer = (cpuSecondsByKind(browser).renderer - before) /
    ((performance.now() - start) / 1000);
  await context.close();
  return renderer;
}

const { server, origin } = await serveWeb();
const results = { demo: { running: [], fresh: [], launched: [], cores: [] },
  baseline: { running: [], fresh: [], launched: [], cores: [] } };
const ratios = { running: [], fresh: [], launched: [], cores: [] };

const running = await launch({ quiet: true });
await firstFrame(running, origin + programs.demo.page);  // warms the browser and the server
await firstFrame(running, origin + programs.baseline.page);
for (let i = 0; i < pairs; ++i) {
  const pair = {};
  for (const which of ["demo", "baseline"]) {
    const seconds = await firstFrame(running, origin + programs[which].page);
    results[which].running.push(seconds);
    pair[which] = seconds;
  }
  ratios.running.push(pair.demo / pair.baseline);
}
for (let i = 0; i < 3; ++i) {
  const pair = {};
  for (const which of ["demo", "baseline"]) {
    pair[which] = await waitingCores(running, origin + programs[which].page);
    results[which].cores.push(pair[which]);
  }
  ratios.cores.push(pair.demo / pair.baseline);
}
await running.close();

for (let i = 0; i < pairs; ++i) {
  const pair = {};
  for (const which of ["demo", "baseline"]) {
    const launched = performance.now();
    const fresh = await launch({ quiet: true });
    const launchSeconds = (performance.now() - launched) / 1000;
    const seconds = await firstFrame(fresh, origin + programs[which].page);
    await fresh.close();
    results[which].fresh.push(seconds);
    results[which].launched.push(launchSeconds + seconds);
    pair[which] = { seconds, launched: launchSeconds + seconds };
  }
  ratios.fresh.push(pair.demo.seconds / pair.baseline.seconds);
  ratios.launched.push(pair.demo.launched / pair.baseline.launched);
}
server.close();

const size = (which, extension) => {
  const file = join(programs[which].folder, programs[which].name + extension);
  return { bytes: statSync(file).size, gzip: gzipSync(readFileSync(file), { level: 9 }).length };
};
const row = (figure, demo, baseline, ratio, unit, digits) =>
  console.log(`| ${figure} | ${demo.toFixed(digits)} ${unit} | ` +
    `${baseline.toFixed(digits)} ${unit} | ` +
    `${demo - baseline >= 0 ? "+" : ""}${(demo - baseline).toFixed(digits)} ${unit} | ` +
    `${ratio.toFixed(3)} |`);

console.log(`web build, ${pairs} pairs`);
console.log("| figure | demo (median) | baseline (median) | difference | median of pair ratios |");
console.log("|---|---|---|---|---|");
row("navigation to first correct frame, running browser", median(results.demo.running),
  median(results.baseline.running), median(ratios.running), "s", 3);
row("the same, freshly started browser", median(results.demo.fresh), median(results.baseline.fresh),
  median(ratios.fresh), "s", 3);
row("the same from the browser's launch", median(results.demo.launched),
  median(results.baseline.launched), median(ratios.launched), "s", 3);
row("renderer cores while waiting (3 pairs of 2 s)", median(results.demo.cores),
  median(results.baseline.cores), median(ratios.cores), "cores", 3);
for (const extension of [".wasm", ".js"]) {
  const demo = size("demo", extension);
  const baseline = size("baseline", extension);
  console.log(`| ${extension} | ${demo.bytes} bytes (${demo.gzip} gzipped) | ` +
    `${baseline.bytes} bytes (${baseline.gzip} gzipped) | ${demo.bytes - baseline.bytes} bytes | ` +
    `${(demo.bytes / baseline.bytes).toFixed(3)} |`);
}
