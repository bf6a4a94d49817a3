// A download link that offers bytes made on the page, through an object URL
// that lives as long as the link offers it.

const g_urls = new Map();  // each link's object URL, while it offers one

// Has link offer parts (what a Blob takes: byte arrays, in order) as a file
// of type, or nothing when parts is null; its list item shows only while it
// offers one.
export function offerDownload(link, parts, type) {
  if (g_urls.has(link)) URL.revokeObjectURL(g_urls.get(link));
  g_urls.delete(link);
  link.parentElement.hidden = !parts;
  if (!parts) {
    link.removeAttribute('href');
    return;
  }
  g_urls.set(link, URL.createObjectURL(new Blob(parts, { type })));
  link.href = g_urls.get(link);
}
