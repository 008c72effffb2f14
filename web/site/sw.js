// The page's service worker: keeps one build's files so that the page opens without the network.
// scripts/build-web writes the build's version and each file's SHA-256 below. The page asks for
// its files under its version (app.js?v=...), so a page only ever runs with the files of its own
// build: those are taken from this build's cache, or from the network when they are of another
// build. The page itself comes from the network while there is one (so a new build shows at the
// next load), else from the cache.
"use strict";

const VERSION = "@VERSION@";
const FILES = "@FILES@"; // [name, SHA-256, asked for under the version]
const CACHE = `dovadude-${VERSION}`;

const hex = (buffer) => [...new Uint8Array(buffer)]
    .map((byte) => byte.toString(16).padStart(2, "0")).join("");
const key = (name, versioned) => versioned ? `${name}?v=${VERSION}` : name;

// Every file is checked against its digest: a server that already has a newer build fails the
// install, and the build that was installed stays whole.
self.addEventListener("install", (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(CACHE);
        await Promise.all(FILES.map(async ([name, digest, versioned]) => {
            const response = await fetch(name, { cache: "no-store" });
            const body = await response.arrayBuffer();
            if (!response.ok || hex(await crypto.subtle.digest("SHA-256", body)) !== digest)
                throw new Error(`${name} is not of build ${VERSION}`);
            await cache.put(key(name, versioned), new Response(body, {
                headers: { "Content-Type": response.headers.get("Content-Type") || "" },
            }));
        }));
        await self.skipWaiting();
    })());
});

self.addEventListener("activate", (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys())
            if (name.startsWith("dovadude-") && name !== CACHE)
                await caches.delete(name);
        await self.clients.claim();
    })());
});

self.addEventListener("fetch", (event) => {
    const request = event.request;
    if (request.method !== "GET" || new URL(request.url).origin !== location.origin)
        return;
    if (request.mode === "navigate") {
        event.respondWith(fetch(request).catch(async () => {
            const page = await (await caches.open(CACHE)).match("index.html");
            return page || Response.error();
        }));
        return;
    }
    event.respondWith(caches.match(request).then((hit) => hit || fetch(request)));
});
