// How far a large file has come: its body's bytes counted as they arrive,
// against the size the build wrote into sizes.json (the bytes as the
// browser decodes them, which no response's headers give).

let g_sizes = null;  // the promise of sizes.json's sizes by file name, from the first siteSize

// The size in bytes of the site's file name, or 0 where it is not known.
export function siteSize(name) {
  g_sizes ??= fetch(new URL('sizes.json', import.meta.url)).then((r) => (r.ok ? r.json() : {})).catch(() => ({}));
  return g_sizes.then((sizes) => Number(sizes[name]) || 0);
}

// response with its body counted: onBytes(received) as each piece arrives.
export function countedResponse(response, onBytes) {
  if (!response.body) return response;
  let received = 0;
  const counter = new TransformStream({
    transform(chunk, controller) {
      received += chunk.byteLength;
      onBytes(received);
      controller.enqueue(chunk);
    },
  });
  return new Response(response.body.pipeThrough(counter),
                      { status: response.status, statusText: response.statusText, headers: response.headers });
}

// Shows received of total bytes on bar, a <progress>, and as a percentage
// in its label element; the first move is marked for the benchmark as
// randomsong:NAME-progress.
export function showProgress(bar, label, received, total, name) {
  if (total <= 0) return;
  const share = Math.min(1, received / total);
  bar.max = 1;
  bar.value = share;
  label.textContent = `${Math.floor(share * 100)}%`;
  bar.parentElement.hidden = false;
  const mark = `randomsong:${name}-progress`;
  if (received > 0 && performance.getEntriesByName(mark).length === 0) performance.mark(mark);
}
