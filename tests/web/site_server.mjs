// A static server for the built site on 127.0.0.1 at a random port, under
// a sub-path, as a static host would serve it: the .br or .gz beside a file
// when the browser takes that encoding, an ETag and Cache-Control: no-cache
// on every file, 304 for an If-None-Match that names it. It records every
// request.
import crypto from 'node:crypto';
import fs from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml',
  '.png': 'image/png', '.txt': 'text/plain', '.json': 'application/json',
};
// The encodings the build writes beside a file, preferred first.
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];

export const SUB_PATH = '/sub/randomsong/';

// Serves root under SUB_PATH; resolves to { url, requests, log, replace,
// close }. requests holds each request's address; log the same requests as
// { name, status, encoding, bytes } (bytes of body sent). replace(name,
// bytes) serves bytes in place of a file (a new version of the site, say),
// with no encoded copy.
export async function serveSite(root) {
  const requests = [];
  const log = [];
  const replaced = new Map();
  const held = new Map();  // name: the promise whose settling sends the rest of the file
  const server = http.createServer(async (request, response) => {
    requests.push(request.url);
    const address = new URL(request.url, 'http://host');
    if (!address.pathname.startsWith(SUB_PATH)) return send(response, 404, 'text/plain', 'not here');
    let name = decodeURIComponent(address.pathname.slice(SUB_PATH.length)) || 'index.html';
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root)) return send(response, 403, 'text/plain', 'outside');
    let found;
    try {
      found = replaced.has(name) ? { body: replaced.get(name), encoding: null, varies: false }
        : await variant(file, request.headers['accept-encoding'] ?? '');
    } catch {
      return send(response, 404, 'text/plain', 'missing');
    }
    const status = sendFile(request, response, name, found, held.get(name));
    log.push({ name, status, encoding: found.encoding, bytes: status === 200 ? found.body.length : 0 });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}${SUB_PATH}`,
    requests,
    log,
    replace: (name, bytes) => replaced.set(name, bytes),
    // Sends only the first half of file name's body until the returned
    // function is called.
    hold: (name) => {
      let release;
      held.set(name, new Promise((resolve) => { release = resolve; }));
      return () => {
        held.delete(name);
        release();
      };
    },
    close: () => new Promise((resolve) => {
      server.closeAllConnections();
      server.close(resolve);
    }),
  };
}

// The codings an Accept-Encoding header takes (those with q > 0).
function accepted(header) {
  return new Set(header.split(',').map((item) => item.trim().split(/\s*;\s*/))
    .filter(([token, q]) => token && !(q && /^q=0(\.0*)?$/.test(q)))
    .map(([token]) => token.toLowerCase()));
}

// { body, encoding, varies }: the file or its encoded copy that the request
// takes; varies when the file has encoded copies. Rejects for a missing file.
async function variant(file, acceptEncoding) {
  const body = await fs.readFile(file);
  const taken = accepted(acceptEncoding);
  let varies = false;
  for (const [encoding, suffix] of ENCODINGS) {
    const encoded = await fs.readFile(file + suffix).catch(() => null);
    if (!encoded) continue;
    varies = true;
    if (taken.has(encoding)) return { body: encoded, encoding, varies };
  }
  return { body, encoding: null, varies };
}

// Sends found, or 304 when the request names its ETag; returns the status.
// A body on hold goes in two halves, the second once hold settles.
function sendFile(request, response, name, { body, encoding, varies }, hold = null) {
  const etag = `"${crypto.createHash('sha256').update(body).digest('hex').slice(0, 20)}"`;
  const headers = { ETag: etag, 'Cache-Control': 'no-cache' };
  if (varies) headers.Vary = 'Accept-Encoding';
  const tags = (request.headers['if-none-match'] ?? '').split(',').map((t) => t.trim().replace(/^W\//, ''));
  if (tags.includes(etag) || tags.includes('*')) {
    response.writeHead(304, headers);
    response.end();
    return 304;
  }
  headers['Content-Type'] = TYPES[path.extname(name)] ?? 'application/octet-stream';
  if (encoding) headers['Content-Encoding'] = encoding;
  response.writeHead(200, headers);
  if (!hold) {
    response.end(body);
    return 200;
  }
  const half = body.length >> 1;
  response.write(body.subarray(0, half));
  hold.then(() => response.end(body.subarray(half)));
  return 200;
}

function send(response, status, type, body) {
  response.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-cache' });
  response.end(body);
}
