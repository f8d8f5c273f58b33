// Keeps every file of the page, so that after one visit it opens and
// calculates with the server gone. The network comes first, so a new build is
// taken as soon as it can be reached; the cache answers when it cannot.
const cacheName = "reactance";
const files = [
  "./", "index.html", "app.js", "style.css", "core.js", "core.wasm", "manifest.webmanifest",
  "icons/reactance-48.png", "icons/reactance-128.png", "icons/reactance-256.png", "icons/reactance.svg",
];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    try {
      const response = await fetch(event.request);
      if (response.ok && new URL(event.request.url).origin === self.location.origin) {
        await cache.put(event.request, response.clone());
      }
      return response;
    } catch (error) {
      const cached = await cache.match(event.request, { ignoreSearch: true });
      if (cached) return cached;
      throw error;
    }
  })());
});
