// Short polite announcements for assistive technology, each said once:
// the score drawn, random.wav ready. Each is marked for the benchmark as
// randomsong:announced-NAME.

let g_region = null;  // the visually hidden status region, from attachAnnouncer

export function attachAnnouncer(region) {
  g_region = region;
}

// Says text; name marks it. An announcement already said is kept beside
// the new one, so that two close together are both read.
export function announce(text, name) {
  if (!g_region) return;
  const line = document.createElement('p');
  line.textContent = text;
  g_region.append(line);
  while (g_region.childElementCount > 2) g_region.firstElementChild.remove();
  performance.mark(`randomsong:announced-${name}`);
}
