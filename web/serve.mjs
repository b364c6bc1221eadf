// SPDX-License-Identifier: Zlib
// A static server of folders on 127.0.0.1 for the web build's pages: what scripts/run-web serves
// to a user, and what the browser tests and the benchmark load their pages from. GET and HEAD
// only; a .wasm goes out as application/wasm, which the browser's streaming compile requires.
//
// As a program: node web/serve.mjs FOLDER [PORT]   serves FOLDER, its page also at /, and prints
// the page's address.

import { createServer } from "node:http";
import { createReadStream, statSync } from "node:fs";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".png": "image/png",
};

// The file of a URL path under one of the mounts ({ "/prefix/": folder }), or null.
function fileOf(mounts, urlPath) {
  let path;
  try {
    path = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  for (const [prefix, folder] of Object.entries(mounts)) {
    if (!path.startsWith(prefix)) continue;
    const root = resolve(folder);
    const file = normalize(join(root, path.slice(prefix.length)));
    if (file !== root && !file.startsWith(root + sep)) return null;
    try {
      if (statSync(file).isFile()) return file;
    } catch {
      // not there: try the next mount
    }
  }
  return null;
}

// Serves the mounts on 127.0.0.1 and resolves to { server, origin } once listening. Port 0 takes
// a free one. index, when given, is where a request for / is sent.
export function serve(mounts, port = 0, index = null) {
  const server = createServer((request, response) => {
    const url = new URL(request.url, "http://localhost");
    if (index !== null && url.pathname === "/") {
      response.writeHead(302, { location: index }).end();
      return;
    }
    const file = request.method === "GET" || request.method === "HEAD"
      ? fileOf(mounts, url.pathname) : null;
    if (file === null) {
      response.writeHead(404, { "content-type": "text/plain" }).end("not found\n");
      return;
    }
    response.writeHead(200, {
      "content-type": types[extname(file)] ?? "application/octet-stream",
      "cache-control": "no-store",
    });
    if (request.method === "HEAD") response.end();
    else createReadStream(file).pipe(response);
  });
  return new Promise((done, failed) => {
    server.once("error", failed);
    server.listen(port, "127.0.0.1", () => {
      done({ server, origin: `http://127.0.0.1:${server.address().port}` });
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [folder, port = "0"] = process.argv.slice(2);
  if (!folder) {
    console.error("usage: node web/serve.mjs FOLDER [PORT]");
    process.exit(2);
  }
  const { origin } = await serve({ "/": folder }, Number(port), "/bresenham-line.html");
  console.log(`Serving ${folder} at ${origin}/bresenham-line.html (Ctrl-C stops)`);
}
