// The page's side of the service worker (sw.js): it registers the worker,
// says once, on the first install, that the page works offline, and offers
// a reload when a newer version of the site is waiting.
const READY_TEXT = 'オフラインでも使えるようになりました。';
const UPDATE_TEXT = '新しい版があります。';

let g_controlled = false;  // a worker served this page before the latest controller change
let g_reloading = false;   // a reload has been asked for: ask once
const g_followed = new WeakSet();  // the workers whose installation is followed

function say(status, text) {
  status.replaceChildren(text);
}

function offerReload(status, worker) {
  const button = document.createElement('button');
  button.type = 'button';
  button.id = 'reload';
  button.textContent = '再読み込み';
  button.addEventListener('click', () => {
    button.disabled = true;
    worker.postMessage('skip-waiting');
  });
  status.replaceChildren(UPDATE_TEXT, ' ', button);
}

// A newer worker taking over (asked for here or in another tab of the
// site) serves other files than the ones this page runs: reload. The first
// worker taking over a page that had none changes nothing.
function reloadOnNewController() {
  g_controlled = Boolean(navigator.serviceWorker.controller);
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (g_controlled && !g_reloading) {
      g_reloading = true;
      location.reload();
    }
    g_controlled = true;
  });
}

// Follows a worker being installed: the first of the site makes the page
// ready to work offline; a later one waits for the user's reload.
function follow(status, worker, first) {
  if (!worker || g_followed.has(worker)) return;
  g_followed.add(worker);
  worker.addEventListener('statechange', () => {
    if (worker.state === 'installed' && !first) {
      offerReload(status, worker);
    } else if (worker.state === 'activated' && first) {
      say(status, READY_TEXT);
      document.documentElement.dataset.offline = 'ready';
    }
  });
}

// Registers the worker. Called once the page has loaded what it uses, so
// that the worker keeps those responses rather than fetching them again.
export async function startOfflineSupport(status) {
  if (!('serviceWorker' in navigator)) return;
  reloadOnNewController();
  let registration;
  try {
    registration = await navigator.serviceWorker.register('./sw.js');
  } catch {
    return;  // a file:// page or a browser that refuses workers: online only
  }
  // No worker active yet: the one installing is the site's first here.
  const first = !registration.active;
  if (registration.waiting && !first) offerReload(status, registration.waiting);
  follow(status, registration.installing, first);
  registration.addEventListener('updatefound', () => follow(status, registration.installing, !registration.active));
  if (!first) document.documentElement.dataset.offline = 'ready';
}
