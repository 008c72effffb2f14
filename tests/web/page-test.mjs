// The web page in Debian's chromium, headless: every cell against dovadude-cli for the same file,
// the Output bytes, the load messages, a Japanese table, the 100,000-style table and the promise
// that nothing leaves the page. Run by scripts/test-web:
//   node page-test.mjs SITE_DIR FIXTURE_DIR DOVADUDE_CLI
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

const [siteDir, fixtureDir, cli] = process.argv.slice(2).map((arg) => path.resolve(arg));
const chromium = process.env.DOVADUDE_CHROMIUM || "/usr/bin/chromium";

// ---- The static server -------------------------------------------------------------------------

const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
                ".wasm": "application/wasm" };
const served = [];
const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    served.push(url.pathname);
    const name = url.pathname === "/" ? "index.html" : url.pathname.slice(1);
    const file = path.join(siteDir, path.normalize(name));
    if (!file.startsWith(siteDir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
        response.writeHead(404).end();
        return;
    }
    response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

// ---- The browser -------------------------------------------------------------------------------

const profile = fs.mkdtempSync(path.join(os.tmpdir(), "dovadude-chromium-"));
const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "dovadude-downloads-"));
const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
           "--disable-background-networking", "--disable-component-update", "--disable-sync",
           "--lang=en-US"],
});

let failures = 0;
const results = [];
async function test(name, body) {
    const started = Date.now();
    try {
        await body();
        results.push(`ok   ${name} (${Date.now() - started} ms)`);
    } catch (error) {
        failures++;
        results.push(`FAIL ${name}: ${error.stack || error}`);
    }
    console.log(results.at(-1));
}

function assertEqual(actual, expected, what) {
    const a = JSON.stringify(actual), e = JSON.stringify(expected);
    if (a !== e)
        throw new Error(`${what}:\n  got      ${a.slice(0, 600)}\n  expected ${e.slice(0, 600)}`);
}

async function openPage(query = "") {
    const page = await browser.newPage();
    const requests = [];
    page.on("request", (request) => requests.push(request.url()));
    page.on("pageerror", (error) => console.log(`page error: ${error}`));
    const session = await page.createCDPSession();
    await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
    await page.goto(`${origin}/${query}`);
    await page.waitForFunction(() => document.documentElement.dataset.ready === "true");
    return { page, requests };
}

// ---- What the desktop says of a file -----------------------------------------------------------

const titles = ["Name", "Description", "Color", "Enable dithering", "Convert to grayscale",
                "Use assigned pen #", "Virtual pen #", "Screening", "Linetype",
                "Adaptive adjustment", "Lineweight", "Line End Style", "Line Join Style"];

// Every row's 13 cells: name and description as `json` stores them, the rest as `show` prints.
function desktopRows(file, env = {}) {
    const run = (command) => execFileSync(cli, [command, file],
        { env: { ...process.env, LC_ALL: "C", ...env }, maxBuffer: 1 << 30 }).toString("utf8");
    const table = JSON.parse(run("json"));
    const blocks = run("show").split("\n\n").slice(1);
    return blocks.map((block, index) => {
        const lines = block.split("\n").filter((line) => line.length > 0);
        const cells = lines.map((line, column) => {
            if (!line.startsWith(titles[column]))
                throw new Error(`unexpected show line ${line}`);
            return line.length > 22 ? line.slice(22) : "";
        });
        cells[0] = table.plot_styles[index].name;
        cells[1] = table.plot_styles[index].description;
        return cells;
    });
}

function desktopCsv(file) {
    return execFileSync(cli, ["csv", file], { env: { ...process.env, LC_ALL: "C" },
                                              maxBuffer: 1 << 30 });
}

// ---- Driving the page --------------------------------------------------------------------------

async function chooseFile(page, file) {
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#browse")]);
    await chooser.accept([file]);
}

// Drops the file on the page as a user's drag from the file manager does.
async function dropFile(page, file, { before } = {}) {
    const input = await page.evaluateHandle(() => {
        const element = document.createElement("input");
        element.type = "file";
        return element;
    });
    await input.uploadFile(file);
    if (before)
        before();
    await page.evaluate((element) => {
        const transfer = new DataTransfer();
        transfer.items.add(element.files[0]);
        document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true }));
    }, input);
}

async function waitForLoad(page, count) {
    await page.waitForFunction((n) => window.dovadudeTimings.length >= n, {}, count);
    return page.evaluate(() => window.dovadudeTimings.at(-1));
}

// The cells of every row, scrolling the list through; the list draws only what is in view.
async function pageRows(page) {
    return page.evaluate(async () => {
        const list = document.getElementById("list");
        const rows = new Map();
        const count = Number(document.getElementById("styles").getAttribute("aria-rowcount")) - 1;
        list.scrollTop = 0;
        for (;;) {
            await new Promise((resolve) => requestAnimationFrame(resolve));
            for (const tr of document.querySelectorAll("#rows tr"))
                rows.set(Number(tr.getAttribute("aria-rowindex")) - 2,
                         [...tr.children].map((td) => td.textContent));
            if (rows.size >= count || list.scrollTop + list.clientHeight >= list.scrollHeight)
                break;
            list.scrollTop += list.clientHeight - 40;
        }
        return [...rows.keys()].sort((a, b) => a - b).map((key) => rows.get(key));
    });
}

async function messageShown(page) {
    await page.waitForSelector("#message[open]", { timeout: 180000 });
    const text = await page.$eval("#message-text", (p) => p.textContent);
    await page.click("#message-ok");
    await page.waitForSelector("#message:not([open])");
    return text;
}

async function download(page, expectedName) {
    for (const name of fs.readdirSync(downloads))
        fs.unlinkSync(path.join(downloads, name));
    await page.click("#output");
    const file = path.join(downloads, expectedName);
    for (let i = 0; i < 200 && !fs.existsSync(file); ++i)
        await new Promise((resolve) => setTimeout(resolve, 50));
    if (!fs.existsSync(file))
        throw new Error(`no download named ${expectedName}: ${fs.readdirSync(downloads)}`);
    return fs.readFileSync(file);
}

const fixture = (name) => path.join(fixtureDir, name);

// ---- The cases ---------------------------------------------------------------------------------

await test("before any load: the dialog's texts, 13 columns, no rows, Output's title line", async () => {
    const { page } = await openPage();
    assertEqual(await page.title(), "Dezeziri Dovadude 1.2", "title");
    assertEqual(await page.$eval("h1", (h) => h.textContent), "Dezeziri Dovadude 1.2", "heading");
    assertEqual(await page.$eval("label[for=path]", (l) => l.textContent), "CTB File:", "label");
    assertEqual(await page.$$eval("button:not(#message-ok)", (b) => b.map((x) => x.textContent)),
                ["Browse", "Output"], "buttons");
    assertEqual(await page.$$eval("#titles th", (th) => th.map((x) => [x.textContent,
                    x.getBoundingClientRect().width, getComputedStyle(x).textAlign])),
                titles.map((t) => [t, 120, "center"]), "columns");
    assertEqual(await page.$$eval("#rows tr", (tr) => tr.length), 0, "rows");
    const contact = await page.$eval("#contact", (a) => [a.textContent, a.getAttribute("href")]);
    assertEqual(contact[0], "Contact us", "Contact us");
    if (!/^mailto:[^?]+\?body= Please provide the following info\.%0a%0d/.test(contact[1]) ||
        contact[1].split("%0a%0d").length !== 8)
        throw new Error(`mail link ${contact[1]}`);
    assertEqual(await page.$$eval("button", (b) => b.some((x) => x.textContent === "Close")),
                false, "no Close");
    const csv = await download(page, "Dovadude.csv");
    assertEqual(csv.toString("latin1"), desktopCsv(fixture("empty-text.ctb")).toString("latin1"),
                "title line alone");
    await page.close();
});

for (const [how, load] of [["picker", chooseFile], ["drop", dropFile]]) {
    await test(`${how}: every cell equals dovadude-cli's, Output's bytes equal dovadude-cli csv's`,
               async () => {
        const { page } = await openPage();
        let loads = 0;
        for (const name of ["colour-255.ctb", "named-3.stb", "rule-cases-stored.ctb",
                            "office-pens.stb", "n-larger-than-text.ctb"]) {
            const file = fixture(name);
            await load(page, file);
            const timing = await waitForLoad(page, ++loads);
            assertEqual(timing.outcome, 0, `${name} outcome`);
            assertEqual(await page.$eval("#path", (input) => input.value), path.basename(file),
                        "CTB File");
            const expected = desktopRows(file);
            assertEqual(await pageRows(page), expected, `${name} cells`);
            const csv = await download(page, path.basename(file).replace(/\.[^.]*$/, ".csv"));
            if (Buffer.compare(csv, desktopCsv(file)) !== 0)
                throw new Error(`${name}: the CSV differs from dovadude-cli csv`);
        }
        await page.close();
    });
}

await test("the four load messages in a modal box, the previous rows kept", async () => {
    const { page } = await openPage();
    await chooseFile(page, fixture("named-3.stb"));
    await waitForLoad(page, 1);
    const before = await pageRows(page);
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "dovadude-gone-"));
    const gone = path.join(scratch, "gone.ctb");
    const changed = path.join(scratch, "changed.ctb");
    fs.copyFileSync(fixture("named-3.stb"), gone);
    fs.copyFileSync(fixture("named-3.stb"), changed);
    const cases = [
        ["empty.ctb", () => chooseFile(page, fixture("empty.ctb")),
         "Could not create file mapping object."],
        ["not-zlib.ctb", () => chooseFile(page, fixture("not-zlib.ctb")),
         "The file is not a valid plot style table."],
        // The worker runs out of memory and dies; the page says so and starts another.
        ["memory-exhausting.stb", () => chooseFile(page, fixture("memory-exhausting.stb")),
         "The file is not a valid plot style table."],
        ["gone.ctb", () => dropFile(page, gone, { before: () => fs.unlinkSync(gone) }),
         "Could not open file to read."],
        ["changed.ctb", () => dropFile(page, changed, { before: () => {
            fs.appendFileSync(changed, "more");
            const later = new Date(Date.now() + 5000);
            fs.utimesSync(changed, later, later);
        } }), "Could not map view of file."],
    ];
    let loads = 1;
    for (const [name, choose, message] of cases) {
        await choose();
        // The page answers at once however long the worker takes.
        const started = Date.now();
        await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
        if (Date.now() - started > 1000)
            throw new Error(`${name}: the page froze for ${Date.now() - started} ms`);
        assertEqual(await messageShown(page), message, `${name} message`);
        await waitForLoad(page, ++loads);
        assertEqual(await page.$eval("#path", (input) => input.value), name, `${name} CTB File`);
        assertEqual(await pageRows(page), before, `${name}: rows kept`);
    }
    // Output still writes the rows that are shown, under their table's name.
    const csv = await download(page, "named-3.csv");
    if (Buffer.compare(csv, desktopCsv(fixture("named-3.stb"))) !== 0)
        throw new Error("the CSV after failed loads differs");
    fs.rmSync(scratch, { recursive: true, force: true });
    await page.close();
});

await test("a file chosen during a long load replaces it", async () => {
    const { page } = await openPage();
    await chooseFile(page, fixture("memory-exhausting.stb"));
    await new Promise((resolve) => setTimeout(resolve, 500));
    await dropFile(page, fixture("named-3.stb"));
    const timing = await waitForLoad(page, 1);
    assertEqual([timing.name, timing.outcome], ["named-3.stb", 0], "the second file's load");
    assertEqual(await pageRows(page), desktopRows(fixture("named-3.stb")), "cells");
    await new Promise((resolve) => setTimeout(resolve, 500));
    assertEqual(await page.$eval("#message", (dialog) => dialog.open), false, "no message");
    await page.close();
});

await test("a Japanese table under ?codepage=932 gives the desktop's texts", async () => {
    const { page } = await openPage("?codepage=932");
    await chooseFile(page, fixture("japanese.ctb"));
    await waitForLoad(page, 1);
    assertEqual(await pageRows(page), desktopRows(fixture("japanese.ctb"), { LC_ALL: "ja_JP.UTF-8" }),
                "cells");
    await page.close();
});

const timings = {};
await test("100,000 styles load, scroll to the last row at once, and nothing leaves the page",
           async () => {
    const { page, requests } = await openPage();
    const loadedRequests = requests.length;
    await chooseFile(page, fixture("colour-255.ctb"));
    timings.colour255 = (await waitForLoad(page, 1)).ms;
    await chooseFile(page, fixture("named-100000.stb"));
    const timing = await waitForLoad(page, 2);
    timings.named100000 = timing.ms;
    assertEqual(timing.rows, 100000, "rows");
    await page.focus("#styles");
    const started = Date.now();
    await page.keyboard.press("End");
    const last = await page.evaluate(async () => {
        await new Promise((resolve) => requestAnimationFrame(resolve));
        const rows = [...document.querySelectorAll("#rows tr")];
        const tr = rows.at(-1);
        const box = tr.getBoundingClientRect();
        const list = document.getElementById("list").getBoundingClientRect();
        return { index: tr.getAttribute("aria-rowindex"), name: tr.children[0].textContent,
                 selected: tr.getAttribute("aria-selected"), inView: box.bottom <= list.bottom + 1 };
    });
    timings.scrollToEnd = Date.now() - started;
    assertEqual(last, { index: "100001", name: "Style 99999", selected: "true", inView: true },
                "last row");
    const drawn = await page.$$eval("#rows tr", (tr) => tr.length);
    if (drawn > 100)
        throw new Error(`${drawn} rows drawn`);
    await download(page, "named-100000.csv");
    const after = requests.slice(loadedRequests).filter((url) => !url.startsWith("blob:") &&
                                                                 !url.startsWith("data:"));
    assertEqual(after, [], "requests after the page loaded");
    await page.close();
});

await test("the keyboard reaches every control and selects rows", async () => {
    const { page } = await openPage();
    await dropFile(page, fixture("named-3.stb"));
    await waitForLoad(page, 1);
    const order = [];
    for (let i = 0; i < 6; ++i) {
        await page.keyboard.press("Tab");
        order.push(await page.evaluate(() => document.activeElement.id));
    }
    assertEqual(order.slice(0, 5), ["path", "browse", "output", "styles", "contact"], "tab order");
    await page.focus("#styles");
    await page.keyboard.press("Home");
    await page.keyboard.down("Shift");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.up("Shift");
    assertEqual(await page.$$eval("#rows tr", (tr) => tr.map((x) => x.getAttribute("aria-selected"))),
                ["true", "true", "true"], "Shift selection");
    await page.click("#rows tr:nth-child(2)");
    await page.keyboard.down("Control");
    await page.click("#rows tr:nth-child(3)");
    await page.keyboard.up("Control");
    assertEqual(await page.$$eval("#rows tr", (tr) => tr.map((x) => x.getAttribute("aria-selected"))),
                ["false", "true", "true"], "Ctrl selection");
    // A real table to assistive technology.
    const snapshot = await page.accessibility.snapshot({ interestingOnly: false });
    const roles = [];
    (function walk(node) {
        roles.push(node.role);
        (node.children || []).forEach(walk);
    })(snapshot);
    for (const role of ["grid", "row", "columnheader", "gridcell"])
        if (!roles.includes(role))
            throw new Error(`no ${role} in the accessibility tree`);
    await page.close();
});

await browser.close();
server.close();
fs.rmSync(profile, { recursive: true, force: true });
fs.rmSync(downloads, { recursive: true, force: true });
console.log(`timings: ${JSON.stringify(timings)}`);
console.log(failures === 0 ? "all web tests passed" : `${failures} web test(s) failed`);
process.exit(failures === 0 ? 0 : 1);
