// A tiny static file server for the page, on 127.0.0.1 only. The browser test starts it on a
// free port; to try the page by hand:
//
//   node tools/web-test/serve.mjs build/web/page [port]
//
// It serves files under the folder and nothing else: no listing, no path outside it. A file
// with a Brotli (.br) or gzip (.gz) copy beside it is sent as that copy to a browser that
// takes it (Content-Encoding, Vary: Accept-Encoding), as the online server should.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', // needed for the browser to compile while it downloads
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
// The copies a browser may take, best first.
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];

// The copy of `file` to send for the Accept-Encoding header `accepted`: { path, encoding }.
async function pick(file, accepted) {
  const taken = new Set(String(accepted || '').split(',').map((e) => e.split(';')[0].trim().toLowerCase()));
  for (const [encoding, suffix] of ENCODINGS) {
    if (!taken.has(encoding)) continue;
    try {
      if ((await stat(file + suffix)).isFile()) return { path: file + suffix, encoding };
    } catch {
      // no such copy
    }
  }
  return { path: file, encoding: null };
}

// Resolves to { server, url, close() }. `onRequest(path, encoding, bytes)`, when given, hears
// of each file asked for and of the bytes of its body sent (0 for "unchanged").
export async function serve(folder, port = 0, onRequest = null) {
  const root = resolve(folder);
  const server = createServer(async (req, res) => {
    try {
      if (req.method !== 'GET' && req.method !== 'HEAD') {
        res.writeHead(405).end();
        return;
      }
      let path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
      if (path.endsWith('/')) path += 'index.html';
      const file = resolve(join(root, path));
      if (file !== root && !file.startsWith(root + sep)) {
        res.writeHead(404).end();
        return;
      }
      const info = await stat(file);
      if (!info.isFile()) {
        res.writeHead(404).end();
        return;
      }
      const chosen = await pick(file, req.headers['accept-encoding']);
      const body = await readFile(chosen.path);
      // Asked again each time, answered with no body while unchanged: the service worker's
      // install after a first visit costs no second download, and a new build is never mixed
      // with a kept old file.
      const tag = `"${createHash('sha256').update(body).digest('base64url').slice(0, 22)}"`;
      const headers = {
        'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        ETag: tag,
        Vary: 'Accept-Encoding',
      };
      if (chosen.encoding) headers['Content-Encoding'] = chosen.encoding;
      const unchanged = req.headers['if-none-match'] === tag;
      if (onRequest) onRequest(path, chosen.encoding, unchanged ? 0 : body.length);
      if (unchanged) {
        res.writeHead(304, headers).end();
        return;
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch {
      if (!res.headersSent) res.writeHead(404);
      res.end();
    }
  });
  await new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', ok);
  });
  const url = `http://127.0.0.1:${server.address().port}/`;
  return { server, url, close: () => new Promise((ok) => server.close(ok)) };
}

if (import.meta.url === pathToFileURL(process.argv[1] || '').href) {
  const [folder = 'build/web/page', port = '8080'] = process.argv.slice(2);
  const { url } = await serve(folder, Number(port));
  console.log(`serving ${folder} at ${url}`);
}
