// The page's service worker: keeps one build's files so that the page opens without the network.
// scripts/build-web writes the build's version and each file's SHA-256 below. The page asks for
// its files under its version (app.js?v=...), so a page only ever runs with the files of its own
// build: those are taken from this build's cache, or from the network when they are of another
// build. The page itself comes from the network while it answers with the page (so a new build
// shows at the next load), else from the cache: with no network, and when the server answers with
// an error page.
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

// The network's answer unless it failed or is an error page (a server that answers 404 or 503
// while it is being changed, say): then the kept copy, where there is one.
async function networkElseKept(request, keptName) {
    let response = null;
    try {
        response = await fetch(request);
        if (response.ok)
            return response;
    } catch {
        // No network: the kept copy.
    }
    const kept = keptName && await (await caches.open(CACHE)).match(keptName);
    return kept || response || Response.error();
}

// A file of this build that is asked for as it is named (the manifest, the icons), by the name
// it is kept under; none for the rest.
function keptName(url) {
    const name = url.pathname.slice(new URL(self.registration.scope).pathname.length);
    return FILES.some(([file, , versioned]) => file === name && !versioned) ? name : null;
}

self.addEventListener("fetch", (event) => {
    const request = event.request;
    const url = new URL(request.url);
    if (request.method !== "GET" || url.origin !== location.origin)
        return;
    if (request.mode === "navigate") {
        event.respondWith(networkElseKept(request, "index.html"));
        return;
    }
    // The files asked for under this build's version come from the cache; others (another
    // build's) from the network.
    event.respondWith(caches.match(request).then((hit) => hit ||
                                                  networkElseKept(request, keptName(url))));
});
