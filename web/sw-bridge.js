// The page's side of the service worker (sw.js): it registers the worker,
// says once that the page works offline, and offers a reload when a newer
// version of the site is waiting.
const READY_TEXT = 'オフラインでも使えるようになりました。';
const UPDATE_TEXT = '新しい版があります。';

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
    navigator.serviceWorker.addEventListener('controllerchange', () => location.reload());
    worker.postMessage('skip-waiting');
  });
  status.replaceChildren(UPDATE_TEXT, ' ', button);
}

// Follows a worker being installed: a first one makes the page ready to
// work offline; a later one waits for the user's reload.
const followed = new WeakSet();

function follow(status, worker) {
  if (!worker || followed.has(worker)) return;
  followed.add(worker);
  worker.addEventListener('statechange', () => {
    if (worker.state === 'installed' && navigator.serviceWorker.controller) {
      offerReload(status, worker);
    } else if (worker.state === 'activated') {
      say(status, READY_TEXT);
      document.documentElement.dataset.offline = 'ready';
    }
  });
}

export async function startOfflineSupport(status) {
  if (!('serviceWorker' in navigator)) return;
  const hadController = Boolean(navigator.serviceWorker.controller);
  let registration;
  try {
    registration = await navigator.serviceWorker.register('./sw.js');
  } catch {
    return;  // a file:// page or a browser that refuses workers: online only
  }
  if (registration.waiting && hadController) offerReload(status, registration.waiting);
  follow(status, registration.installing);
  registration.addEventListener('updatefound', () => follow(status, registration.installing));
  if (hadController) document.documentElement.dataset.offline = 'ready';
}
