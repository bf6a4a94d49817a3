// A static server for the built site on 127.0.0.1 at a random port, under
// a sub-path, as a static host would serve it. It records every request.
import fs from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml',
  '.png': 'image/png', '.txt': 'text/plain', '.json': 'application/json',
};

export const SUB_PATH = '/sub/randomsong/';

// Serves root under SUB_PATH; resolves to { url, requests, replace, close }.
// replace(name, bytes) serves bytes in place of a file (a new version of the
// site, say).
export async function serveSite(root) {
  const requests = [];
  const replaced = new Map();
  const server = http.createServer(async (request, response) => {
    requests.push(request.url);
    const address = new URL(request.url, 'http://host');
    if (!address.pathname.startsWith(SUB_PATH)) return send(response, 404, 'text/plain', 'not here');
    let name = decodeURIComponent(address.pathname.slice(SUB_PATH.length)) || 'index.html';
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root)) return send(response, 403, 'text/plain', 'outside');
    try {
      const body = replaced.get(name) ?? (await fs.readFile(file));
      send(response, 200, TYPES[path.extname(name)] ?? 'application/octet-stream', body);
    } catch {
      send(response, 404, 'text/plain', 'missing');
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}${SUB_PATH}`,
    requests,
    replace: (name, bytes) => replaced.set(name, bytes),
    close: () => new Promise((resolve) => {
      server.closeAllConnections();
      server.close(resolve);
    }),
  };
}

function send(response, status, type, body) {
  response.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-cache' });
  response.end(body);
}
