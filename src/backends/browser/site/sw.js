// The app's own files for play without network, from a cache made for one build: a new build
// installs beside the old one and takes over only between two page loads (the page asks it
// to, before it fetches any of the app's files), so a page never runs one build's script
// with another's wasm. Week packs are not served here: the app keeps them in IndexedDB and
// checks them itself, and a week never fetched fails offline as any failed download does.
const BUILD = "@BUILD_ID@";
const CACHE = "brivo-app-" + BUILD;
const FILES = ["@FILES@"];  // every file of the site but this one and the packs

self.addEventListener("install", (event) => {
  // All or nothing: a build with a file missing is never installed.
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((f) => new Request(f, { cache: "reload" })))));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((n) => n.startsWith("brivo-app-") && n !== CACHE).map((n) => caches.delete(n)))));
});

self.addEventListener("message", (event) => {
  if (event.data === "brivo-activate") self.skipWaiting();
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  if (name === "" && request.mode === "navigate") name = "index.html";
  if (!FILES.includes(name)) return;  // the network, as without a worker
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(name))
    .then((hit) => hit || fetch(request)));
});
