// Draws docs/screenshot-web.png: the page in headless chromium with a sample table loaded and two
// rows selected; docs/screenshot-web-compare.png: that table compared with a client's copy of it
// that differs in a few places; and docs/screenshot-web-chart.png: the table's pen chart. Run by
// scripts/screenshot-web:
//   node screenshot.mjs SITE_DIR TABLE OUTPUT.png COMPARE_OUTPUT.png CHART_OUTPUT.png
import fs from "node:fs";
import zlib from "node:zlib";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

const [siteDir, table, output, compareOutput, chartOutput] = process.argv.slice(2).map((arg) => path.resolve(arg));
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
await page.click("#rows tr:nth-child(4)");
await page.keyboard.up("Shift");
await page.screenshot({ path: output });

// The client's copy: the same text with a few values changed, packed as the table is (a 60-byte
// header whose bytes 52..55 give the text's length, then the zlib stream).
const original = fs.readFileSync(table);
let text = zlib.inflateSync(original.subarray(60)).toString("latin1");
const change = (from, to) => {
    if (!text.includes(from))
        throw new Error(`no ${from} in ${table}`);
    text = text.replace(from, to);
};
change("description=\"Hidden lines, screened", "description=\"Hidden lines");
change("screen=50", "screen=60");
change("lineweight=4", "lineweight=5");
change("fill_style=73", "fill_style=64");
const body = zlib.deflateSync(Buffer.from(text, "latin1"));
const header = Buffer.from(original.subarray(0, 60));
header.writeUInt32LE(Buffer.byteLength(text, "latin1"), 52);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "dovadude-client-"));
const client = path.join(scratch, `client-${path.basename(table)}`);
fs.writeFileSync(client, Buffer.concat([header, body]));
const [second] = await Promise.all([page.waitForFileChooser(), page.click("#compare")]);
await second.accept([client]);
await page.waitForFunction(() => window.dovadudeComparisons.length > 0 &&
                                 document.getElementById("compare-view").dataset.drawn);
await page.mouse.move(0, 0);
await page.screenshot({ path: compareOutput });
await page.click("#compare-back");
await page.click("#chart");
await page.waitForFunction(() => window.dovadudeCharts.length > 0);
await page.mouse.move(0, 0);
await page.screenshot({ path: chartOutput });
fs.rmSync(scratch, { recursive: true, force: true });
await browser.close();
server.close();
fs.rmSync(profile, { recursive: true, force: true });
