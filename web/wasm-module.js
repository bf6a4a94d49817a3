// What the page's two wasm modules, the engine and the singer, share: their
// loading behind an Emscripten factory, and the reading of their texts.

const g_decoder = new TextDecoder();  // the modules' texts are UTF-8

// The module that factory makes, its wasm fetched as wasmName beside base
// (the loading module's import.meta.url); options go to the factory as they
// are (node passes wasmBinary, say). What the module prints is dropped: its
// words reach the page through what its calls return.
export function loadWasmModule(factory, wasmName, base, options = {}) {
  return factory({
    locateFile: (path) => new URL(path.endsWith('.wasm') ? wasmName : path, base).href,
    print: () => {},
    printErr: () => {},
    ...options,
  });
}

// Copies bytes into module's memory, into the room that allocate(size)
// makes there, and returns its pointer (0 when there is no room, which
// gets nothing). The allocation may grow the memory, which leaves the
// HEAPU8 of before it on no memory at all: HEAPU8 is read after it.
export function wasmPut(module, allocate, bytes) {
  const at = allocate(bytes.length);
  if (at !== 0) module.HEAPU8.set(bytes, at);
  return at;
}

// The NUL-terminated UTF-8 text at pointer in module's memory; one whose NUL
// is missing ends at the memory's end.
export function wasmText(module, pointer) {
  const heap = module.HEAPU8;
  const end = heap.indexOf(0, pointer);
  return g_decoder.decode(heap.subarray(pointer, end < 0 ? heap.length : end));
}
