// Draws docs/screenshot-web.png: the page in headless chromium with a sample table loaded and two
// rows selected. Run by scripts/screenshot-web: node screenshot.mjs SITE_DIR TABLE OUTPUT.png
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

const [siteDir, table, output] = process.argv.slice(2).map((arg) => path.resolve(arg));
const server = http.createServer((request, response) => {
    const name = new URL(request.url, "http://127.0.0.1").pathname.slice(1) || "index.html";
    const file = path.join(siteDir, path.normalize(name));
    if (!file.startsWith(siteDir + path.sep) || !fs.existsSync(file)) {
        response.writeHead(404).end();
        return;
    }
    const type = { ".js": "text/javascript", ".wasm": "application/wasm", ".css": "text/css",
                   ".html": "text/html; charset=utf-8" }[path.extname(file)];
    response.writeHead(200, { "Content-Type": type || "application/octet-stream" });
    fs.createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "dovadude-chromium-"));
const browser = await puppeteer.launch({
    executablePath: process.env.DOVADUDE_CHROMIUM || "/usr/bin/chromium", headless: true,
    userDataDir: profile,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--font-render-hinting=none"],
    defaultViewport: { width: 900, height: 460 },
});
const page = await browser.newPage();
await page.goto(`http://127.0.0.1:${server.address().port}/`);
await page.waitForFunction(() => document.documentElement.dataset.ready === "true");
const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#browse")]);
await chooser.accept([table]);
await page.waitForFunction(() => window.dovadudeTimings.length > 0);
await page.click("#rows tr:nth-child(3)");
await page.keyboard.down("Shift");
await page.keyboard.press("ArrowDown");
await page.keyboard.up("Shift");
await page.screenshot({ path: output });
await browser.close();
server.close();
fs.rmSync(profile, { recursive: true, force: true });
