// The web page in Debian's chromium, headless: every cell against dovadude-cli for the same file,
// the Output bytes, the load messages, a Japanese table, the 100,000-style table and the promise
// that nothing leaves the page. Run by scripts/test-web:
//   node page-test.mjs SITE_DIR FIXTURE_DIR DOVADUDE_CLI
import { execFileSync, spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

const [siteDir, fixtureDir, cli] = process.argv.slice(2).map((arg) => path.resolve(arg));
const chromium = process.env.DOVADUDE_CHROMIUM || "/usr/bin/chromium";

// ---- The static server -------------------------------------------------------------------------

const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
                ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                ".png": "image/png", ".svg": "image/svg+xml" };
const served = [];
// What the server serves: the site, or another build of it; nothing at all while `offline`;
// an error page of that status for everything while `status` is set.
const serving = { site: siteDir, offline: false, status: 0 };
const server = http.createServer((request, response) => {
    if (serving.offline) {
        request.socket.destroy();
        return;
    }
    if (serving.status) {
        response.writeHead(serving.status, { "Content-Type": "text/html" })
            .end(`<!doctype html><title>${serving.status}</title><h1>Server error</h1>`);
        return;
    }
    const url = new URL(request.url, "http://127.0.0.1");
    served.push(url.pathname);
    const name = url.pathname === "/" ? "index.html" : url.pathname.slice(1);
    const root = serving.site;
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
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
const timings = {};
const results = [];
// DOVADUDE_WEB_ONLY=text runs only the tests whose names hold the text.
async function test(name, body) {
    if (process.env.DOVADUDE_WEB_ONLY && !name.includes(process.env.DOVADUDE_WEB_ONLY))
        return;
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
    if (a === e)
        return;
    // Where they part, for long values.
    let at = 0;
    while (at < a.length && a[at] === e[at])
        at++;
    const from = Math.max(0, at - 200);
    throw new Error(`${what} (from character ${from}):\n  got      ${a.slice(from, from + 600)}` +
                    `\n  expected ${e.slice(from, from + 600)}`);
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
    // The browser notes the file's size and time when they are first asked for, as a drop from
    // the file manager does at once; a change made afterwards then fails the read.
    await page.evaluate((element) => [element.files[0].size, element.files[0].lastModified], input);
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

// Until every row in view has its cells: the worker sends them as the list scrolls.
async function rowsDrawn(page) {
    await page.waitForFunction(() => !document.querySelector("#rows tr[aria-busy]"));
}

// The cells of every row, scrolling the list through; the list draws only what is in view.
async function pageRows(page) {
    return page.evaluate(async () => {
        const list = document.getElementById("list");
        const rows = new Map();
        const count = Number(document.getElementById("styles").getAttribute("aria-rowcount")) - 1;
        list.scrollTop = 0;
        for (;;) {
            do
                await new Promise((resolve) => requestAnimationFrame(resolve));
            while (document.querySelector("#rows tr[aria-busy]"));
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
    // The dialog's buttons; the page's own additions (comparing) are marked as extra.
    assertEqual(await page.$$eval("button:not(#message-ok):not(.extra)",
                                  (b) => b.map((x) => x.textContent)),
                ["Browse", "Output"], "buttons");
    // Each column as wide as its title, within limits, instead of a fixed width each.
    assertEqual(await page.$$eval("#titles th", (th) => th.map((x) => [x.textContent,
                    x.scrollWidth <= x.clientWidth, x.getBoundingClientRect().width >= 48 &&
                    x.getBoundingClientRect().width <= 320, getComputedStyle(x).textAlign])),
                titles.map((t) => [t, true, true, "center"]), "columns");
    const widths = await page.$$eval("#titles th", (th) => th.map((x) => x.offsetWidth));
    if (widths[0] >= widths[4] || widths.reduce((a, b) => a + b) >= 13 * 120)
        throw new Error(`the columns do not take the width of their titles: ${widths}`);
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

await test("the code page selector: Automatic and the core's code pages; choosing one reloads " +
           "the table with it; ?codepage= selects it", async () => {
    const { page } = await openPage();
    const japanese = fixture("japanese.ctb");
    if (await page.$eval("#codepage-choice", (span) => span.hidden)) {
        // A core that lists no code pages: the page offers no choice, and there is none to test.
        console.log("     (skipped: this core lists no code pages)");
        await page.close();
        return;
    }
    const options = await page.$$eval("#codepage option", (o) => o.map((x) => [x.value, x.textContent]));
    assertEqual(options[0], ["", "Automatic"], "the first choice");
    for (const number of ["874", "932", "936", "949", "950", "1250", "1251", "1252", "1253", "1254",
                          "1255", "1256", "1257", "1258"])
        if (!options.some(([value, text]) => value === number && text.startsWith(`${number} `)))
            throw new Error(`no code page ${number} among ${JSON.stringify(options)}`);
    assertEqual(await page.$eval("#codepage", (select) => [select.value, select.labels[0].textContent]),
                ["", "Code page"], "Automatic, labelled");
    await chooseFile(page, japanese);
    await waitForLoad(page, 1);
    const western = await pageRows(page);
    assertEqual(western, desktopRows(japanese), "the browser's language: Western European");
    await page.select("#codepage", "932");
    await waitForLoad(page, 2);
    const expected = desktopRows(japanese, { LC_ALL: "ja_JP.UTF-8" });
    assertEqual(await pageRows(page), expected, "reloaded in 932");
    if (JSON.stringify(expected) === JSON.stringify(western))
        throw new Error("the fixture reads the same in both code pages: the test shows nothing");
    assertEqual(new URL(page.url()).searchParams.get("codepage"), "932", "the address keeps it");
    await page.close();
    // The parameter chooses it in a new page; one the core does not read is Automatic.
    for (const [query, value] of [["?codepage=932", "932"], ["?codepage=65001", ""]]) {
        const opened = await openPage(query);
        assertEqual(await opened.page.$eval("#codepage", (select) => select.value), value, query);
        await opened.page.close();
    }
});

await test("100,000 styles load, scroll to the last row at once, and nothing leaves the page",
           async () => {
    const { page, requests } = await openPage();
    const loadedRequests = requests.length;
    // The first table of a fresh tab, from the file chosen to its rows, once the page has started
    // (its worker ready for the first file): a measurement, reported with the others.
    await page.waitForFunction(() => document.documentElement.dataset.warm === "true");
    await chooseFile(page, fixture("colour-255.ctb"));
    timings.firstTableFreshTab = (await waitForLoad(page, 1)).ms;
    await chooseFile(page, fixture("named-100000.stb"));
    const timing = await waitForLoad(page, 2);
    timings.named100000 = timing.ms;
    assertEqual(timing.rows, 100000, "rows");
    await page.focus("#styles");
    const started = Date.now();
    await page.keyboard.press("End");
    await rowsDrawn(page);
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
    // The page keeps the cells of the rows near the view only; the worker keeps the table.
    const kept = await page.evaluate(() => window.dovadude.list.shown.size);
    if (kept > 1500)
        throw new Error(`the page keeps the cells of ${kept} rows`);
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
    for (let i = 0; i < 9; ++i) {
        await page.keyboard.press("Tab");
        order.push(await page.evaluate(() => document.activeElement.id));
    }
    // The code page choice shows once the core lists its code pages.
    const codePage = await page.$eval("#codepage-choice", (span) => span.hidden) ? [] : ["codepage"];
    assertEqual(order.slice(0, 8 + codePage.length),
                ["path", ...codePage, "browse", "output", "filter", "styles", "title-1", "compare",
                 "chart"],
                "tab order");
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

// The filter and the sort are the core's, as dovadude-cli's --where and --sort use them: the page
// shows the rows it gives, in its order, and says how many.
await test("filter and sort: the field, Ctrl+F, the count, aria-rowcount, aria-sort; Output whole",
           async () => {
    const { page } = await openPage();
    const file = fixture("colour-255.ctb");
    await chooseFile(page, file);
    await waitForLoad(page, 1);
    await page.waitForSelector("label[for=filter]");
    assertEqual(await page.$eval("label[for=filter]", (label) => label.textContent), "Filter",
                "label");
    const orderDone = (n) => page.waitForFunction((k) => window.dovadudeOrderTimings.length >= k,
                                                  {}, n);
    const cliNames = (args) => execFileSync(cli, ["show", "--table", "--no-pager", "--columns",
                                                  "Name", ...args, file],
        { env: { ...process.env, LC_ALL: "C" } }).toString("utf8").split("\n").slice(1)
        .filter((line) => line).map((line) => line.trimEnd());
    await page.focus("#styles");
    await page.keyboard.down("Control");
    await page.keyboard.press("f");
    await page.keyboard.up("Control");
    assertEqual(await page.evaluate(() => document.activeElement.id), "filter", "Ctrl+F");
    await page.keyboard.type("name~color_1");
    await page.waitForFunction(() => window.dovadude.list.applied === "name~color_1");
    const expected = cliNames(["--where", "name~color_1"]);
    const names = async () => (await pageRows(page)).map((row) => row[0]);
    assertEqual(await names(), expected, "filtered rows");
    assertEqual(await page.$eval("#styles", (t) => t.getAttribute("aria-rowcount")),
                String(expected.length + 1), "aria-rowcount");
    const status = await page.$eval("#list-status", (p) => p.textContent);
    if (!status.startsWith(`${expected.length} of 255 plot styles`))
        throw new Error(`status ${status}`);
    // Sorting: a click on a title, then Enter on it; back to the file's order the third time.
    const sortCount = await page.evaluate(() => window.dovadudeOrderTimings.length);
    await page.click("#title-1");
    await orderDone(sortCount + 1);
    assertEqual(await page.$eval("#title-1", (th) => th.getAttribute("aria-sort")), "ascending",
                "aria-sort");
    assertEqual(await names(), cliNames(["--where", "name~color_1", "--sort", "name"]),
                "sorted ascending");
    await page.focus("#title-1");
    await page.keyboard.press("Enter");
    await orderDone(sortCount + 2);
    assertEqual(await page.$eval("#title-1", (th) => th.getAttribute("aria-sort")), "descending",
                "aria-sort");
    assertEqual(await names(), cliNames(["--where", "name~color_1", "--sort", "name:desc"]),
                "sorted descending");
    await page.keyboard.press("Enter");
    await orderDone(sortCount + 3);
    assertEqual(await names(), expected, "file order again");
    // Output writes the whole table in the file's order, whatever the list shows.
    const bytes = await download(page, "colour-255.csv");
    if (!bytes.equals(desktopCsv(file)))
        throw new Error("Output with a filter differs from dovadude-cli csv");
    // A term that cannot be read says why and filters nothing away.
    await page.focus("#styles");
    await page.keyboard.press("/");
    assertEqual(await page.evaluate(() => document.activeElement.id), "filter", "/");
    await page.evaluate(() => { document.getElementById("filter").value = ""; });
    await page.type("#filter", "lineweigth=1");
    await page.waitForFunction(() => window.dovadude.list.applied === "lineweigth=1");
    const error = await page.$eval("#filter-error", (span) => span.textContent);
    if (!error.includes("there is no column \"lineweigth\""))
        throw new Error(`error ${error}`);
    await page.waitForFunction(() => window.dovadude.list.rowCount === 255);
    await page.close();
});

// A keystroke's refilter and a sort of the 100,000-style table, from the request to the rows
// drawn: figures reported with the others, not a timed test.
await test("filter and sort of 100,000 styles: measured", async () => {
    const { page } = await openPage();
    await chooseFile(page, fixture("named-100000.stb"));
    await waitForLoad(page, 1);
    await page.focus("#filter");
    await page.keyboard.type("z");
    await page.waitForFunction(() => window.dovadudeOrderTimings.length >= 1);
    await page.evaluate(() => { window.dovadudeOrderTimings.length = 0; });
    await page.keyboard.press("Backspace");
    await page.keyboard.type("style 12");
    await page.waitForFunction(() => window.dovadude.list.applied === "style 12");
    const typed = await page.evaluate(() => window.dovadudeOrderTimings.slice());
    timings.refilter100000 = Math.round(Math.max(...typed));
    await page.evaluate(() => { window.dovadudeOrderTimings.length = 0; });
    await page.evaluate(() => { document.getElementById("filter").value = ""; });
    await page.click("#title-1");
    await page.waitForFunction(() => window.dovadudeOrderTimings.length >= 1);
    timings.sortByName100000 = Math.round(await page.evaluate(() => window.dovadudeOrderTimings[0]));
    await page.close();
});

// ---- Large cells and large files -----------------------------------------------------------

await test("long descriptions first, then many short rows: the table loads; a huge text is " +
           "shown cut and copied and written whole", async () => {
    await browser.defaultBrowserContext().overridePermissions(origin,
        ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
    const { page } = await openPage();
    await page.setViewport({ width: 1280, height: 800 });
    const file = fixture("long-descriptions-first.stb");
    await chooseFile(page, file);
    const timing = await waitForLoad(page, 1);
    assertEqual([timing.outcome, timing.rows], [0, 10064], "outcome and rows");
    // The cell, its tooltip and the keyboard's detail: the first 4,000 characters and "…".
    const shown = "d".repeat(4000) + "\u2026";
    assertEqual(await page.$eval("#rows tr td:nth-child(2)", (td) => [td.textContent, td.title]),
                [shown, shown], "the first description and its tooltip");
    await page.focus("#styles");
    await page.keyboard.press("Home");
    const detail = await page.$eval("#whole-texts", (p) => p.textContent.split("\n")
        .find((line) => line.startsWith("Description: ")));
    assertEqual(detail, `Description: ${shown}`, "the row's detail");
    // The copy and Output keep the whole text.
    for (const key of ["Shift", "Control"]) {
        await page.keyboard.down(key);
        await page.keyboard.press(key === "Shift" ? "ArrowDown" : "c");
        await page.keyboard.up(key);
    }
    await page.waitForFunction(async () => (await navigator.clipboard.readText()).length > 0);
    const copied = (await page.evaluate(() => navigator.clipboard.readText())).split("\n");
    assertEqual(copied.slice(1, 3).map((line) => line.split("\t")[1]),
                ["d".repeat(100000), "d".repeat(100000)], "the copied descriptions");
    const csv = await download(page, "long-descriptions-first.csv");
    if (Buffer.compare(csv, desktopCsv(file)) !== 0)
        throw new Error("the CSV differs from dovadude-cli csv");
    await page.close();
});

await test("a large file of zeros is refused at once, with the desktop's message", async () => {
    const { page } = await openPage();
    await chooseFile(page, fixture("named-3.stb"));
    await waitForLoad(page, 1);
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "dovadude-zeros-"));
    let loads = 1;
    // Sparse files: they cost no disk, and reading them whole would take seconds (600 MB) or
    // fail outright (3 GB, past what the browser reads into one buffer).
    for (const size of [600e6, 3e9]) {
        const zeros = path.join(scratch, `zeros-${size}.ctb`);
        fs.closeSync(fs.openSync(zeros, "w"));
        fs.truncateSync(zeros, size);
        const started = Date.now();
        await chooseFile(page, zeros);
        assertEqual(await messageShown(page), "The file is not a valid plot style table.",
                    `${size} bytes: message`);
        const ms = Date.now() - started;
        if (ms > 3000)
            throw new Error(`${size} bytes of zeros took ${ms} ms to refuse`);
        timings[`zeros${size}`] = ms;
        await waitForLoad(page, ++loads);
        assertEqual((await pageRows(page)).length, 3, "rows kept");
    }
    fs.rmSync(scratch, { recursive: true, force: true });
    await page.close();
});

await test("Output downloads a table with a very long name under a shortened name", async () => {
    const { page } = await openPage();
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "dovadude-long-"));
    // 255 bytes of name, in ASCII and in two-byte characters: the stem is cut to 196 bytes at a
    // character's boundary, and ".csv" follows.
    const cases = [["x".repeat(251) + ".ctb", "x".repeat(196) + ".csv"],
                   ["\u00e9".repeat(125) + "a.stb", "\u00e9".repeat(98) + ".csv"]];
    let loads = 0;
    for (const [name, expected] of cases) {
        const file = path.join(scratch, name);
        fs.copyFileSync(fixture("named-3.stb"), file);
        await chooseFile(page, file);
        await waitForLoad(page, ++loads);
        const csv = await download(page, expected);
        if (Buffer.compare(csv, desktopCsv(file)) !== 0)
            throw new Error(`${name}: the CSV differs`);
    }
    fs.rmSync(scratch, { recursive: true, force: true });
    await page.close();
});

// ---- Colours, whole texts, any screen ------------------------------------------------------

await test("swatches: a colour-dependent table's Name cells show their drawing colour, its greys too",
           async () => {
    const { page } = await openPage();
    await chooseFile(page, fixture("colour-255.ctb"));
    await waitForLoad(page, 1);
    const shown = await page.$$eval("#rows tr", (rows) => rows.slice(0, 9).map((tr) => {
        const colour = (td) => {
            const swatch = td.querySelector(".swatch");
            return swatch && getComputedStyle(swatch).backgroundColor;
        };
        return [tr.cells[0].textContent, colour(tr.cells[0]), tr.cells[2].textContent,
                colour(tr.cells[2])];
    }));
    const palette = ["255, 0, 0", "255, 255, 0", "0, 255, 0", "0, 255, 255", "0, 0, 255",
                     "255, 0, 255", "0, 0, 0", "128, 128, 128", "192, 192, 192"];
    const rows = desktopRows(fixture("colour-255.ctb"));
    // The sample's rows 0, 3, 6 have colours of their own; the others use the object's colour,
    // which is the row's drawing colour.
    const expected = palette.map((rgb, i) => [rows[i][0], `rgb(${rgb})`, rows[i][2],
                                              i % 3 === 0 ? shown[i][3] : `rgb(${rgb})`]);
    assertEqual(shown, expected, "Name and Color swatches");
    assertEqual(shown.filter((_, i) => i % 3 !== 0).map((cell) => cell[2]),
                Array(6).fill("Use object color"), "the texts unchanged");
    await page.close();
});

await test("swatches: the colour's low 24 bits, none for Use object color, text unchanged",
           async () => {
    const { page } = await openPage();
    await chooseFile(page, fixture("swatches.stb"));
    await waitForLoad(page, 1);
    const table = JSON.parse(execFileSync(cli, ["json", fixture("swatches.stb")]).toString());
    const shown = await page.$$eval("#rows tr td:nth-child(3)", (cells) => cells.map((td) => {
        const swatch = td.querySelector(".swatch");
        return [td.textContent, swatch && getComputedStyle(swatch).backgroundColor,
                swatch && swatch.getAttribute("aria-hidden"),
                swatch && getComputedStyle(swatch).borderTopWidth];
    }));
    const expected = table.plot_styles.map((style, i) => {
        const rgb = style.color & 0xFFFFFF;
        const text = desktopRows(fixture("swatches.stb"))[i][2];
        if (text === "Use object color")
            return [text, null, null, null];
        return [text, `rgb(${rgb >> 16}, ${rgb >> 8 & 255}, ${rgb & 255})`, "true", "1px"];
    });
    assertEqual(shown, expected, "swatches");
    assertEqual(shown.map((cell) => cell[0]),
                ["Red", "Color 10", "grey 50%", "18, 52, 86", "Use object color", "Black"],
                "the kinds of cell");
    await page.close();
});

await test("every cut title and cell carries its whole text, for the mouse and the keyboard",
           async () => {
    const { page } = await openPage();
    await page.setViewport({ width: 1280, height: 800 });
    await chooseFile(page, fixture("office-pens.stb"));
    await waitForLoad(page, 1);
    // The columns take the width of their texts: two are dragged narrower by their titles' edges.
    for (const column of [1, 4]) {
        const edge = await page.$eval(`#titles th:nth-child(${column + 1})`, (th) => {
            const box = th.getBoundingClientRect();
            return { x: box.right - 2, y: box.top + box.height / 2, width: box.width };
        });
        await page.mouse.move(edge.x, edge.y);
        await page.mouse.down();
        await page.mouse.move(edge.x - edge.width + 30, edge.y, { steps: 4 });
        await page.mouse.up();
    }
    const found = await page.evaluate(() => {
        const cut = [...document.querySelectorAll("#titles th, #rows td")]
            .filter((cell) => cell.scrollWidth > cell.clientWidth + 1);
        return { cut: cut.length, missing: cut.filter((cell) => cell.title !== cell.textContent)
                                             .map((cell) => cell.textContent) };
    });
    if (found.cut === 0)
        throw new Error("nothing is cut at 1280 px: the test shows nothing");
    assertEqual(found.missing, [], "cut texts without their whole text");
    await page.focus("#styles");
    await page.keyboard.press("Home");
    const [expectedLines, shownLines] = await page.evaluate(() => {
        const tr = document.querySelector("#rows tr.current");
        const titles = [...document.querySelectorAll("#titles th")].map((th) => th.textContent);
        const cutTitles = [...document.querySelectorAll("#titles th")].map((th) => th.title);
        return [[...tr.children].map((td, i) => td.title || cutTitles[i]
                                                ? `${titles[i]}: ${td.textContent}` : "")
                    .filter((line) => line),
                document.getElementById("whole-texts").textContent.split("\n")
                    .filter((line) => line)];
    });
    if (expectedLines.length === 0)
        throw new Error("the first row has no cut text");
    assertEqual(shownLines, expectedLines, "the keyboard row's whole texts");
    await page.close();
});

await test("the list: its status line, columns fitted to their contents, the Name column in " +
           "view while the list scrolls sideways", async () => {
    const { page } = await openPage();
    await page.setViewport({ width: 700, height: 600 });
    let loads = 0;
    for (const [name, status] of [
        ["colour-255.ctb", "255 plot styles \u00b7 colour-dependent \u00b7 lineweights in inches"],
        ["named-3.stb", "3 plot styles \u00b7 named \u00b7 lineweights in millimetres"]]) {
        await chooseFile(page, fixture(name));
        await waitForLoad(page, ++loads);
        assertEqual(await page.$eval("#list-status", (p) => p.textContent), status, `${name} status`);
        // Short texts fit their columns whole.
        assertEqual(await page.$$eval("#rows td", (cells) => cells
            .filter((td) => td.scrollWidth > td.clientWidth).map((td) => td.textContent)),
                    [], `${name}: cut cells`);
    }
    // A failed load keeps the rows and their line.
    await chooseFile(page, fixture("not-zlib.ctb"));
    await messageShown(page);
    assertEqual(await page.$eval("#list-status", (p) => p.textContent),
                "3 plot styles \u00b7 named \u00b7 lineweights in millimetres", "status kept");
    const edges = await page.evaluate(async () => {
        const list = document.getElementById("list");
        list.scrollLeft = list.scrollWidth;
        await new Promise((resolve) => requestAnimationFrame(resolve));
        const left = list.getBoundingClientRect().left + list.clientLeft;
        const name = document.querySelector("#rows td:first-child").getBoundingClientRect();
        const title = document.querySelector("#titles th:first-child").getBoundingClientRect();
        const second = document.querySelector("#rows td:nth-child(2)").getBoundingClientRect();
        return { scrolled: list.scrollLeft > 0, name: name.left - left, title: title.left - left,
                 secondHidden: second.right <= name.right };
    });
    assertEqual(edges, { scrolled: true, name: 0, title: 0, secondHidden: true },
                "the Name column at the list's left edge");
    await page.close();
});

// The text of each page of the list as printed (with Chrome's own print to PDF).
async function printedPages(page) {
    const file = path.join(downloads, "list.pdf");
    fs.writeFileSync(file, await page.pdf({ preferCSSPageSize: true, timeout: 300000 }));
    // In the order drawn: a title or a text wrapped in its cell reads as one.
    const pages = execFileSync("pdftotext", ["-raw", file, "-"], { maxBuffer: 1 << 28 })
        .toString().split("\f").filter((text) => text.trim()).map((text) => text.replace(/\s+/g, " "));
    fs.unlinkSync(file);
    return pages;
}

await test("Print while the list shows prints the whole list: every row and column, the titles " +
           "on every page, no buttons", async () => {
    const { page } = await openPage();
    // The browser's menu (the page's rows are all at hand) and Ctrl+P (a list longer than the
    // page holds, fetched first).
    for (const [name, keyboard] of [["colour-255.ctb", false], ["named-2000.stb", true]]) {
        const file = fixture(name);
        await chooseFile(page, file);
        await waitForLoad(page, keyboard ? 2 : 1);
        if (keyboard) {
            await page.evaluate(() => {
                window.printCalls = 0;
                window.print = () => { window.printCalls += 1; };
            });
            await page.keyboard.down("Control");
            await page.keyboard.press("p");
            await page.keyboard.up("Control");
            await page.waitForFunction(() => window.printCalls > 0, { timeout: 60000 });
        }
        const pages = await printedPages(page);
        if (pages.length < 2)
            throw new Error(`${name}: ${pages.length} page(s) printed`);
        pages.forEach((text, i) => {
            for (const title of titles)
                if (!text.includes(title))
                    throw new Error(`${name}: page ${i + 1} lacks the title ${title}`);
            if (!text.includes(`page ${i + 1} of ${pages.length}`) || !text.includes(name))
                throw new Error(`${name}: page ${i + 1}'s footer: ${text.slice(-300)}`);
            for (const button of ["Browse", "Output", "Contact us"])
                if (text.includes(button))
                    throw new Error(`${name}: page ${i + 1} shows ${button}`);
        });
        const printed = ` ${pages.join(" ")} `;
        const missing = desktopRows(file).map((cells) => cells[0])
            .filter((styleName) => !printed.includes(` ${styleName} `));
        assertEqual(missing, [], `${name}: styles not printed`);
    }
    await page.close();
});

async function screenCheck(page, what) {
    const result = await page.evaluate(() => {
        const width = document.documentElement.clientWidth;
        const outside = [...document.querySelectorAll("button, .button, input:not([hidden])")]
            .filter((element) => element.offsetParent !== null)
            .map((element) => [element.id, element.getBoundingClientRect()])
            .filter(([, box]) => box.left < 0 || box.right > width || box.width === 0)
            .map(([id]) => id);
        return { scrollWidth: document.documentElement.scrollWidth, width, outside };
    });
    if (result.scrollWidth > result.width)
        throw new Error(`${what}: the page is ${result.scrollWidth} px wide in ${result.width}`);
    assertEqual(result.outside, [], `${what}: controls outside the page`);
}

await test("any screen: 320 px wide and 400 % zoom, a phone with touch, a mouse unchanged",
           async () => {
    const { page } = await openPage();
    await page.setViewport({ width: 320, height: 640 });
    await screenCheck(page, "320 px, empty");
    await chooseFile(page, fixture("office-pens.stb"));
    await waitForLoad(page, 1);
    await screenCheck(page, "320 px, loaded");
    assertEqual(await page.$eval("#more-columns", (cue) => !cue.hidden && cue.offsetWidth > 0),
                true, "the cue for more columns");
    await page.$eval("#list", (list) => { list.scrollLeft = list.scrollWidth; });
    await page.waitForFunction(() => document.getElementById("more-columns").hidden);
    // 200 % of 1280 × 800.
    await page.setViewport({ width: 640, height: 400 });
    await screenCheck(page, "640 px");
    await page.setViewport({ width: 1280, height: 800 });
    assertEqual(await page.$eval("#rows tr", (tr) => tr.getBoundingClientRect().height), 20,
                "a mouse's row");
    await page.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true });
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.ready === "true");
    await chooseFile(page, fixture("office-pens.stb"));
    await waitForLoad(page, 1);
    const heights = await page.$$eval("#rows tr, #titles, button:not([hidden])",
        (rows) => rows.filter((row) => row.offsetParent !== null)
                      .map((row) => row.getBoundingClientRect().height));
    if (heights.some((height) => height < 44))
        throw new Error(`touch: rows and buttons ${heights.join(", ")} px high`);
    await screenCheck(page, "390 px touch");
    await page.close();
});

// ---- Keyboard, contrast, accessibility -----------------------------------------------------

await test("Contact us answers Space and Enter", async () => {
    const { page } = await openPage();
    await page.evaluate(() => {
        window.mailOpened = 0;
        document.getElementById("contact").addEventListener("click", (event) => {
            event.preventDefault();
            window.mailOpened++;
        });
    });
    await page.focus("#contact");
    await page.keyboard.press("Space");
    assertEqual(await page.evaluate(() => window.mailOpened), 1, "Space");
    await page.keyboard.press("Enter");
    assertEqual(await page.evaluate(() => window.mailOpened), 2, "Enter");
    await page.close();
});

const axeSource = fs.readFileSync(path.join(path.dirname(new URL(import.meta.url).pathname),
                                            "node_modules/axe-core/axe.min.js"), "utf8");

async function axeViolations(page, what) {
    await page.addScriptTag({ content: axeSource });
    const violations = await page.evaluate(async () => {
        const result = await window.axe.run(document);
        return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(" ")}`);
    });
    if (violations.length > 0)
        throw new Error(`${what}: ${violations.join("; ")}`);
}

function luminance(rgb) {
    const [r, g, b] = rgb.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number).map((c) => {
        c /= 255;
        return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
const contrast = (a, b) => {
    const [x, y] = [luminance(a), luminance(b)].sort((m, n) => n - m);
    return (x + 0.05) / (y + 0.05);
};

await test("axe finds nothing at three sizes, empty, loaded and with a message; contrast; " +
           "both colour schemes", async () => {
    const page = await browser.newPage();
    await page.setBypassCSP(true); // for axe's script
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => document.documentElement.dataset.ready === "true");
    timings.contrast = {};
    for (const scheme of ["light", "dark"]) {
        await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
        const sizes = scheme === "light" ? [[1280, 800], [390, 844], [320, 640]]
                                         : [[1280, 800], [320, 640]];
        for (const [width, height] of sizes) {
            await page.setViewport({ width, height });
            await page.reload();
            await page.waitForFunction(() => document.documentElement.dataset.ready === "true");
            const what = `${scheme}, ${width} px`;
            await axeViolations(page, `${what}, empty`);
            await chooseFile(page, fixture("office-pens.stb"));
            await waitForLoad(page, 1);
            await page.focus("#styles");
            await page.keyboard.press("Home");
            await axeViolations(page, `${what}, loaded, a row selected`);
            await openChart(page, 1);
            await axeViolations(page, `${what}, chart`);
            await page.click("#chart-back");
            await chooseSecond(page, fixture("colour-255-changed.ctb"));
            await comparisonShown(page, 1);
            await axeViolations(page, `${what}, compare`);
            if (width > 600) {
                await page.click("#compare-side-toggle");
                await page.waitForSelector("#compare-side-rows tr");
                await axeViolations(page, `${what}, side by side`);
            }
            await page.click("#compare-back");
            await chooseFile(page, fixture("not-zlib.ctb"));
            await page.waitForSelector("#message[open]");
            await axeViolations(page, `${what}, message`);
            await page.click("#message-ok");
        }
        await chooseFile(page, fixture("swatches.stb"));
        await waitForLoad(page, 2);
        const colors = await page.evaluate(() => {
            const style = (id) => getComputedStyle(document.getElementById(id));
            const page = getComputedStyle(document.documentElement).backgroundColor;
            return { page, button: style("browse").borderTopColor,
                     face: style("browse").backgroundColor,
                     field: style("path").borderTopColor, fieldFace: style("path").backgroundColor,
                     ring: style("browse").outlineColor, list: style("styles").backgroundColor,
                     swatch: getComputedStyle(document.querySelector(".swatch")).borderTopColor };
        });
        const figures = {
            buttonBorder: contrast(colors.button, colors.page),
            buttonBorderOnFace: contrast(colors.button, colors.face),
            fieldBorder: contrast(colors.field, colors.page),
            fieldBorderOnFace: contrast(colors.field, colors.fieldFace),
            // A white or a black swatch keeps a border that shows on the list.
            swatchBorder: contrast(colors.swatch, colors.list),
        };
        await page.focus("#browse");
        await page.keyboard.press("Tab");
        await page.keyboard.down("Shift");
        await page.keyboard.press("Tab");
        await page.keyboard.up("Shift");
        figures.focusRing = contrast(await page.$eval("#browse",
                                                      (b) => getComputedStyle(b).outlineColor),
                                     colors.page);
        timings.contrast[scheme] = Object.fromEntries(Object.entries(figures)
            .map(([k, v]) => [k, Math.round(v * 100) / 100]));
        for (const [name, figure] of Object.entries(figures))
            if (figure < 3)
                throw new Error(`${scheme}: ${name} has a contrast of ${figure.toFixed(2)}:1`);
        // And it shows around a white swatch and a black one alike.
        for (const fill of ["rgb(255, 255, 255)", "rgb(0, 0, 0)"])
            if (contrast(colors.swatch, fill) < 2)
                throw new Error(`${scheme}: the swatch border ${colors.swatch} hides a ${fill} swatch`);
    }
    if (JSON.stringify(timings.contrast.light) === JSON.stringify(timings.contrast.dark))
        throw new Error("the dark scheme looks as the light one");
    await page.close();
});

// ---- Copying -------------------------------------------------------------------------------

await test("Ctrl+A, Ctrl+C copies the titles and every row as tab-separated text", async () => {
    await browser.defaultBrowserContext().overridePermissions(origin,
        ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
    const { page } = await openPage();
    await chooseFile(page, fixture("named-3.stb"));
    await waitForLoad(page, 1);
    await page.focus("#styles");
    for (const key of ["a", "c"]) {
        await page.keyboard.down("Control");
        await page.keyboard.press(key);
        await page.keyboard.up("Control");
    }
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    const expected = [titles, ...desktopRows(fixture("named-3.stb"))]
        .map((cells) => cells.map((cell) => cell.replace(/[\t\n\r\v\f\u0085\u2028\u2029]/g, " "))
                             .join("\t") + "\n")
        .join("");
    assertEqual(copied, expected, "the clipboard");
    await page.close();
});

// ---- Installable and offline ---------------------------------------------------------------

await test("installable, opens files from the system, works offline, takes a new build",
           async () => {
    const manifest = JSON.parse(fs.readFileSync(path.join(siteDir, "manifest.webmanifest")));
    assertEqual(manifest.file_handlers.map((handler) => Object.values(handler.accept).flat()),
                [[".ctb"], [".stb"]], "file handlers");
    assertEqual([manifest.display, manifest.start_url], ["standalone", "./"], "display, start");
    for (const icon of manifest.icons)
        if (!fs.existsSync(path.join(siteDir, icon.src)))
            throw new Error(`no icon ${icon.src}`);
    // The system opening a file with the installed page: a launch queue that hands it a file.
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
        Object.defineProperty(window, "launchQueue", { configurable: true, value: {
            setConsumer(consumer) { window.launchConsumer = consumer; },
        } });
    });
    await page.goto(`${origin}/`);
    await page.waitForFunction(() => document.documentElement.dataset.ready === "true");
    const session = await page.createCDPSession();
    const parsed = await session.send("Page.getAppManifest");
    assertEqual(parsed.errors, [], "manifest errors");
    const input = await page.evaluateHandle(() => {
        const element = document.createElement("input");
        element.type = "file";
        return element;
    });
    await input.uploadFile(fixture("named-3.stb"));
    await page.evaluate((element) => window.launchConsumer({
        files: [{ getFile: async () => element.files[0] }] }), input);
    await waitForLoad(page, 1);
    assertEqual(await pageRows(page), desktopRows(fixture("named-3.stb")), "launched file");
    // Several files at once: the first opens, and the page says that the others did not.
    const inputs = await page.evaluateHandle(() => {
        const element = document.createElement("input");
        element.type = "file";
        element.multiple = true;
        return element;
    });
    await inputs.uploadFile(fixture("office-pens.stb"), fixture("named-3.stb"),
                            fixture("colour-255.ctb"));
    await page.evaluate((element) => window.launchConsumer({
        files: [...element.files].map((file) => ({ getFile: async () => file })) }), inputs);
    assertEqual(await messageShown(page), "Only office-pens.stb was opened. The other 2 files " +
                "were not opened: open them one at a time.", "the files not opened");
    assertEqual((await waitForLoad(page, 2)).name, "office-pens.stb", "the first file opened");
    // The service worker has kept the page's files: no server, and the page still works.
    await page.evaluate(async () => {
        await navigator.serviceWorker.ready;
    });
    const installErrors = await session.send("Page.getInstallabilityErrors");
    assertEqual(installErrors.installabilityErrors, [], "installability");
    // The browser's offline mode, where the page's own connection takes it (the service
    // worker's may not), and a server that answers nothing whatever reaches it.
    const setOffline = async (offline) => {
        serving.offline = offline;
        try {
            await page.setOfflineMode(offline);
        } catch {
            await session.send("Network.emulateNetworkConditions", {
                offline, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
        }
    };
    const offline = async (expectedBuild) => {
        await setOffline(true);
        await page.reload();
        await page.waitForFunction(() => document.documentElement.dataset.ready === "true");
        assertEqual(await page.evaluate(() => window.testBuild || "A"), expectedBuild, "build");
        await chooseFile(page, fixture("office-pens.stb"));
        await waitForLoad(page, 1);
        assertEqual(await pageRows(page), desktopRows(fixture("office-pens.stb")), "offline");
        assertEqual((await openChart(page, 1)).outcome, "drawn", "the chart offline");
        await setOffline(false);
    };
    await offline("A");
    // A server that answers with an error page: the kept page and its files, as offline.
    for (const status of [404, 503]) {
        serving.status = status;
        await page.reload();
        await page.waitForFunction(() => document.documentElement.dataset.ready === "true");
        assertEqual(await page.$eval("h1", (h) => h.textContent), "Dezeziri Dovadude 1.2",
                    `${status}: the kept page`);
        await chooseFile(page, fixture("named-3.stb"));
        await waitForLoad(page, 1);
        assertEqual(await pageRows(page), desktopRows(fixture("named-3.stb")), `${status}: rows`);
        serving.status = 0;
    }
    // A new build on the server: the next load is all of it, and so is the page offline after.
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "dovadude-build-b-"));
    fs.cpSync(siteDir, scratch, { recursive: true });
    const index = fs.readFileSync(path.join(scratch, "index.html"), "utf8");
    const oldVersion = index.match(/app\.js\?v=([0-9a-f]+)/)[1];
    const newVersion = "b".repeat(oldVersion.length);
    const digest = (name) => createHash("sha256").update(fs.readFileSync(path.join(scratch, name)))
        .digest("hex");
    const oldDigests = { "index.html": digest("index.html"), "app.js": digest("app.js") };
    fs.writeFileSync(path.join(scratch, "index.html"), index.replaceAll(oldVersion, newVersion));
    fs.appendFileSync(path.join(scratch, "app.js"), "\nwindow.testBuild = \"B\";\n");
    let worker = fs.readFileSync(path.join(scratch, "sw.js"), "utf8").replaceAll(oldVersion, newVersion);
    for (const name of ["index.html", "app.js"])
        worker = worker.replace(oldDigests[name], digest(name));
    fs.writeFileSync(path.join(scratch, "sw.js"), worker);
    serving.site = scratch;
    const asked = [];
    const onRequest = (request) => asked.push(request.url());
    page.on("request", onRequest);
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.ready === "true");
    page.off("request", onRequest);
    assertEqual(await page.evaluate(() => window.testBuild), "B", "the new build at the next load");
    const versions = new Set(asked.map((url) => new URL(url).searchParams.get("v")).filter((v) => v));
    assertEqual([...versions], [newVersion], "the versions the page asked for");
    await page.waitForFunction(async (version) => {
        const keys = await caches.keys();
        return keys.length === 1 && keys[0] === `dovadude-${version}`;
    }, { timeout: 20000 }, newVersion);
    await offline("B");
    serving.site = siteDir;
    fs.rmSync(scratch, { recursive: true, force: true });
    await page.close();
});

// ---- Compare -------------------------------------------------------------------------------

// The grouped summary's rows as drawn, and the line above them.
async function shownComparison(page) {
    return page.evaluate(() => ({
        summary: document.getElementById("compare-summary").textContent,
        rows: [...document.querySelectorAll("#compare-groups li")].map((li) => li.textContent),
    }));
}

// dovadude-cli diff's grouped text for the summary: its lines without the styles' names (the page
// lists them when a group opens), the names of each line, and its last line apart where it is the
// summary line.
function cliGroups(first, second, options = []) {
    const run = spawnSync(cli, ["diff", ...options, first, second], { maxBuffer: 1 << 30 });
    if (run.status !== 0 && run.status !== 1)
        throw new Error(`dovadude-cli diff: ${run.stderr}`);
    const lines = run.stdout.toString("utf8").split("\n").slice(0, -1);
    const summaryLine = /^\d+ styles? changed, /.test(lines.at(-1) || "") ? lines.pop() : null;
    const names = [];
    const rows = lines.map((line) => {
        const listed = line.match(/^(.*(?: in \d+ styles(?: \(not (?:all )?in the list\))?| styles (?:added|removed))): (".*)$/);
        names.push(listed ? listed[2].slice(1, -1).split('", "') : []);
        return listed ? listed[1] : line;
    });
    return { summary: summaryLine, rows, names };
}

// Waits until the comparison asked for is shown and its rows drawn.
async function comparisonShown(page, count) {
    await page.waitForFunction((n) => window.dovadudeComparisons.length >= n, {}, count);
    await page.waitForFunction(() => document.getElementById("compare-view").dataset.drawn ||
                                     document.getElementById("compare-view").hidden);
}

async function chooseSecond(page, file) {
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#compare")]);
    await chooser.accept([file]);
}

await test("compare: the grouped summary is dovadude-cli diff's, each group opens to its styles; " +
           "the visible-only switch is diff --visible's", async () => {
    const { page } = await openPage();
    await page.setViewport({ width: 1280, height: 900 });
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "dovadude-compare-"));
    const copy = path.join(scratch, "colour-255-copy.ctb");
    fs.copyFileSync(fixture("colour-255.ctb"), copy);
    const pairs = [["colour-255.ctb", "colour-255-changed.ctb"], ["named-3.stb", "named-3-hidden.stb"],
                   ["named-3.stb", "named-4-renamed.stb"], ["colour-255.ctb", copy],
                   ["colour-3.ctb", "named-3.stb"], ["named-3-hidden.stb", "named-3.stb"]];
    let loads = 0, comparisons = 0;
    for (const [firstName, secondName] of pairs) {
        const [first, second] = [fixture(firstName), path.resolve(fixtureDir, secondName)];
        await chooseFile(page, first);
        await waitForLoad(page, ++loads);
        await chooseSecond(page, second);
        await comparisonShown(page, ++comparisons);
        const what = `${firstName} and ${path.basename(second)}`;
        assertEqual(await page.$eval("#compare-view", (v) => v.hidden), false, `${what}: shown`);
        const expected = cliGroups(first, second);
        const shown = await shownComparison(page);
        assertEqual(shown.summary, expected.summary || "The tables are the same.", `${what}: summary`);
        assertEqual(shown.rows, expected.rows, `${what}: groups`);
        // Each group of several styles opens to them, in table order, and closes again.
        const buttons = await page.$$eval("#compare-groups button", (b) => b.map((x) => x.textContent));
        for (const text of buttons) {
            const at = expected.rows.indexOf(text);
            const button = (await page.$$("#compare-groups button"))[buttons.indexOf(text)];
            await button.click();
            await page.waitForFunction((n) => document.querySelectorAll("#compare-groups li.style")
                .length === n, {}, expected.names[at].length);
            const styles = await page.$$eval("#compare-groups li.style", (l) => l.map((li) => li.textContent));
            assertEqual(styles.map((style) => style.match(/^Style "(.*)"( \(color \d+\))?$/)[1]),
                        expected.names[at], `${what}: the styles of ${text}`);
            // The rows are drawn anew: the same entry's button, now open.
            const opened = (await page.$$("#compare-groups button"))[buttons.indexOf(text)];
            assertEqual(await opened.evaluate((b) => [b.textContent, b.getAttribute("aria-expanded")]),
                        [text, "true"], `${what}: opened`);
            await opened.click();
            await page.waitForFunction(() => !document.querySelector("#compare-groups li.style"));
        }
        // Only what the list shows, and how many changes that leaves out.
        if (expected.summary) {
            await page.click("#compare-visible");
            const visible = cliGroups(first, second, ["--visible"]);
            await page.waitForFunction((n) => document.querySelectorAll("#compare-groups li").length === n,
                                       {}, visible.rows.length);
            assertEqual((await shownComparison(page)).rows, visible.rows, `${what}: visible only`);
            const leftOut = /(\d+) changes? not visible/.exec(visible.rows.at(-1) || "");
            assertEqual(await page.$eval("#compare-visible-text", (t) => t.textContent),
                        `Only what the list shows (leaves out ${leftOut ? leftOut[1] : 0} ` +
                        `change${leftOut && leftOut[1] === "1" ? "" : "s"})`, `${what}: switch`);
        }
        if (firstName === "colour-255.ctb")
            timings[`compare ${path.basename(second)}`] =
                (await page.evaluate(() => window.dovadudeComparisons.at(-1))).ms;
        // Leaving the comparison returns to the first table's list.
        await page.click("#compare-back");
        assertEqual(await page.$eval("#compare-view", (v) => v.hidden), true, `${what}: left`);
        assertEqual(await pageRows(page), desktopRows(first), `${what}: the first table's list`);
    }
    // A damaged second file: its message, and the list stays as it was.
    await chooseSecond(page, fixture("not-zlib.ctb"));
    assertEqual(await messageShown(page), "The file is not a valid plot style table.", "damaged");
    assertEqual(await page.$eval("#compare-view", (v) => v.hidden), true, "no comparison");
    assertEqual(await pageRows(page), desktopRows(fixture("named-3-hidden.stb")), "rows kept");
    // Dropping a table on the lower half of the page compares it with the open one.
    const input = await page.evaluateHandle(() => {
        const element = document.createElement("input");
        element.type = "file";
        return element;
    });
    await input.uploadFile(fixture("named-3.stb"));
    await page.evaluate((element) => {
        const transfer = new DataTransfer();
        transfer.items.add(element.files[0]);
        document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true,
                                                            clientY: window.innerHeight - 5 }));
    }, input);
    await comparisonShown(page, comparisons + 2);
    assertEqual((await shownComparison(page)).summary,
                "1 style changed, 0 added, 0 removed; lineweight table unchanged", "dropped");
    fs.rmSync(scratch, { recursive: true, force: true });
    await page.close();
});

// The side-by-side rows in view: each row's mark, and its cells with those marked as changed.
async function sideRows(page) {
    return page.$$eval("#compare-side-rows tr", (trs) => trs.map((tr) => ({
        kind: tr.className.replace(" current", ""), current: tr.classList.contains("current"),
        mark: tr.cells[0].textContent,
        first: tr.cells[1].textContent, second: tr.cells[14].textContent,
        changed: [...tr.cells].filter((td) => td.classList.contains("changed"))
            .map((td) => td.textContent),
    })));
}

await test("compare side by side: rows paired by colour number or name, changed cells marked, " +
           "n and p move between changes; phones get the summary", async () => {
    const { page } = await openPage();
    await page.setViewport({ width: 1280, height: 800 });
    await chooseFile(page, fixture("colour-255.ctb"));
    await waitForLoad(page, 1);
    await chooseSecond(page, fixture("colour-255-changed.ctb"));
    await comparisonShown(page, 1);
    await page.click("#compare-side-toggle");
    await page.waitForSelector("#compare-side-rows tr");
    assertEqual(await page.$eval("#compare-side-toggle", (b) => b.getAttribute("aria-pressed")), "true",
                "pressed");
    assertEqual(await page.$eval("#compare-scroll", (s) => s.hidden), true, "summary hidden");
    const current = async () => (await sideRows(page)).find((row) => row.current);
    // Keys on the side-by-side view, buttons alike: each change in turn, then back.
    // A lineweight read from the changed custom table changes the cell without a field changing.
    const lineweight = (n) => ({ mark: `color ${n}, changed`, first: `Color_${n}`,
                                 changed: ["0.0020\"", "0.3957\""] });
    const steps = [
        ["n", lineweight(3)],
        ["n", { mark: "color 5, changed", first: "Color_5", changed: ["60", "560"] }],
        ["n", { mark: "color 7, changed", first: "Color_7", changed: ["6, 12, 18", "0, 0, 1"] }],
        ["#compare-next", { mark: "color 10, changed", first: "Color_10",
                            changed: ["", "Walls, new build"] }],
        ["n", lineweight(31)],
        ["p", { mark: "color 10, changed", first: "Color_10", changed: ["", "Walls, new build"] }],
        ["#compare-previous", { mark: "color 7, changed", first: "Color_7",
                                changed: ["6, 12, 18", "0, 0, 1"] }],
    ];
    for (const [key, expected] of steps) {
        if (key.startsWith("#"))
            await page.click(key);
        else
            await page.keyboard.press(key);
        await page.waitForFunction((first) => {
            const row = document.querySelector("#compare-side-rows tr.current");
            return row && row.cells[1].textContent === first;
        }, {}, expected.first);
        const row = await current();
        assertEqual({ mark: row.mark, first: row.first, changed: row.changed },
                    expected, `after ${key}`);
        assertEqual(row.second, row.first, `${key}: paired by colour number`);
    }
    // Unchanged rows have no mark.
    const rows = await sideRows(page);
    assertEqual(rows.find((row) => row.first === "Color_8").mark, "color 8", "an unchanged row");
    // Named tables: paired by name, a removed and an added row marked.
    await page.click("#compare-back");
    await chooseFile(page, fixture("named-3.stb"));
    await waitForLoad(page, 2);
    await chooseSecond(page, fixture("named-4-renamed.stb"));
    await comparisonShown(page, 2);
    await page.click("#compare-side-toggle");
    await page.waitForSelector("#compare-side-rows tr");
    assertEqual((await sideRows(page)).map((row) => [row.kind, row.first, row.second]),
                [["same", "Normal", "Normal"], ["same", "Style 1", "Style 1"],
                 ["added", "", "Style II"], ["added", "", "Style 3"], ["removed", "Style 2", ""]],
                "named rows");
    // With only what the list shows, n passes over a change no column shows.
    await page.click("#compare-back");
    await chooseSecond(page, fixture("named-3-hidden.stb"));
    await comparisonShown(page, 3);
    await page.click("#compare-side-toggle");
    await page.waitForSelector("#compare-side-rows tr");
    for (const [visibleOnly, expected] of [[true, "No changes"], [false, "Change 1 of 1"]]) {
        if (await page.$eval("#compare-visible", (box) => box.checked) !== visibleOnly)
            await page.click("#compare-visible");
        await page.focus("#compare-side");
        await page.keyboard.press("n");
        await page.waitForFunction((text) => document.getElementById("status").textContent === text,
                                   {}, expected);
    }
    assertEqual((await current()).mark, "changed (not in the list)", "the hidden change");
    // A phone's width: the summary alone, without the side-by-side controls.
    await page.setViewport({ width: 390, height: 844 });
    await page.waitForFunction(() => !document.getElementById("compare-scroll").hidden);
    const narrow = await page.evaluate(() => ({
        side: document.getElementById("compare-side").hidden,
        toggle: getComputedStyle(document.getElementById("compare-side-toggle")).display,
        next: getComputedStyle(document.getElementById("compare-next")).display,
        rows: [...document.querySelectorAll("#compare-groups li")].map((li) => li.textContent),
    }));
    assertEqual(narrow, { side: true, toggle: "none", next: "none",
                          rows: cliGroups(fixture("named-3.stb"), fixture("named-3-hidden.stb")).rows },
                "narrow");
    await page.close();
});

// Two 100,000-style tables: the comparison runs in a worker of its own, so the list answers while
// it runs; a second comparison or leaving the view stops it. Measured, not timed.
await test("compare of 100,000 styles: in a worker, cancellable, drawn in view only; measured",
           async () => {
    const { page } = await openPage();
    await chooseFile(page, fixture("named-100000.stb"));
    await waitForLoad(page, 1);
    const [first, second] = [fixture("named-100000.stb"), fixture("named-100000-changed.stb")];
    // Left at once: cancelled, the list back, nothing shown later.
    await chooseSecond(page, second);
    await page.waitForSelector("#compare-back", { visible: true });
    await page.click("#compare-back");
    await page.waitForFunction(() => window.dovadudeComparisons.length >= 1);
    assertEqual(await page.evaluate(() => window.dovadudeComparisons[0].outcome), "cancelled",
                "left while comparing");
    assertEqual(await page.$eval("#compare-view", (v) => v.hidden), true, "the list is back");
    // Loading a table while a comparison runs ends it.
    await chooseSecond(page, second);
    await chooseFile(page, fixture("named-3.stb"));
    await waitForLoad(page, 2);
    await page.waitForFunction(() => window.dovadudeComparisons.length >= 2);
    assertEqual(await page.evaluate(() => window.dovadudeComparisons[1].outcome), "cancelled",
                "a table loaded while comparing");
    await chooseFile(page, first);
    await waitForLoad(page, 3);
    // A second comparison cancels the first one. The page's longest task meanwhile is noted.
    await page.evaluate(() => {
        window.longestTask = 0;
        new PerformanceObserver((list) => {
            for (const entry of list.getEntries())
                window.longestTask = Math.max(window.longestTask, entry.duration);
        }).observe({ type: "longtask" });
    });
    await chooseSecond(page, second);
    await chooseSecond(page, second);
    await comparisonShown(page, 4);
    assertEqual(await page.evaluate(() => window.dovadudeComparisons.slice(2).map((c) => c.outcome)),
                ["cancelled", "compared"], "the first cancelled by the second");
    timings.compare100000 = Math.round(await page.evaluate(() => window.dovadudeComparisons[3].ms));
    timings.compare100000LongestPageTask = Math.round(await page.evaluate(() => window.longestTask));
    const expected = cliGroups(first, second);
    assertEqual(await shownComparison(page), { summary: expected.summary, rows: expected.rows },
                "the groups");
    // The largest group opens to its 99,999 styles, of which only those in view are drawn; the
    // last is there at the end.
    const buttons = await page.$$("#compare-groups button");
    await buttons.at(-1).click();
    await page.waitForFunction(() => document.querySelectorAll("#compare-groups li.style").length > 0);
    const drawn = await page.$$eval("#compare-groups li", (l) => l.length);
    if (drawn > 100)
        throw new Error(`${drawn} rows drawn`);
    await page.$eval("#compare-scroll", (view) => { view.scrollTop = view.scrollHeight; });
    await page.waitForFunction((name) => [...document.querySelectorAll("#compare-groups li")]
        .at(-1).textContent === `Style "${name}"`, {}, expected.names.at(-1).at(-1));
    // Side by side with only what the list shows, the changes come in turn: the renamed style's
    // rows among them, and the last row at the end of the view.
    await page.click("#compare-side-toggle");
    await page.waitForSelector("#compare-side-rows tr");
    await page.click("#compare-visible");
    await page.focus("#compare-side");
    const changes = [];
    while (changes.length < 4) {
        await page.keyboard.press("n");
        await page.waitForFunction((n) => document.getElementById("status").textContent ===
            `Change ${n} of 5885`, {}, changes.length + 1);
        changes.push(await page.$eval("#compare-side-rows tr.current", (tr) =>
            [tr.className, tr.cells[1].textContent, tr.cells[14].textContent]));
    }
    assertEqual(changes, [["changed current", "Style 3", "Style 3"],
                          ["added current", "", "Style 10 new"],
                          ["removed current", "Style 10", ""],
                          ["changed current", "Style 20", "Style 20"]], "the first changes");
    await page.$eval("#compare-side", (view) => { view.scrollTop = view.scrollHeight; });
    await page.waitForFunction(() => [...document.querySelectorAll("#compare-side-rows tr")].at(-1)
        .cells[1].textContent === "Style 99999");
    await page.close();
});

// ---- Chart ---------------------------------------------------------------------------------

// dovadude-cli chart's SVG pages of `file`: each page's bytes, its swatches' fills and its texts.
function cliChart(file, paper, env = {}, choices = []) {
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "dovadude-chart-"));
    execFileSync(cli, ["chart", file, "--paper", paper, ...choices,
                       "-o", path.join(scratch, "chart.svg")],
                 { env: { ...process.env, LC_ALL: "C", ...env } });
    const names = fs.readdirSync(scratch);
    const pages = names.length === 1 ? [fs.readFileSync(path.join(scratch, names[0]))]
        : names.map((_, i) => fs.readFileSync(path.join(scratch, `chart-${i + 1}.svg`)));
    fs.rmSync(scratch, { recursive: true, force: true });
    const unescape = (text) => text.replaceAll("&lt;", "<").replaceAll("&gt;", ">")
        .replaceAll("&amp;", "&");
    return pages.map((bytes) => {
        const svg = bytes.toString("utf8");
        return {
            bytes,
            fills: [...svg.matchAll(/<rect class="swatch"[^>]* fill="([^"]+)"/g)].map((m) => m[1]),
            texts: [...svg.matchAll(/<text[^>]*>([^<]*)<\/text>/g)].map((m) => unescape(m[1])),
        };
    });
}

// What the Chart view draws: each page's swatch fills and texts, read from its inline SVG.
async function shownChart(page) {
    return page.$$eval("#chart-pages .chart-page", (pages) => pages.map((element) => ({
        fills: [...element.querySelectorAll("rect.swatch")].map((r) => r.getAttribute("fill")),
        texts: [...element.querySelectorAll("text")].map((t) => t.textContent),
    })));
}

async function openChart(page, count) {
    await page.click("#chart");
    await page.waitForFunction((n) => window.dovadudeCharts.length >= n, { timeout: 120000 }, count);
    return page.evaluate(() => window.dovadudeCharts.at(-1));
}

// The PDF that printing the page gives: its page count and first page's size in points.
async function printed(page) {
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "dovadude-print-"));
    const file = path.join(scratch, "printed.pdf");
    fs.writeFileSync(file, await page.pdf({ preferCSSPageSize: true }));
    const info = execFileSync("pdfinfo", [file]).toString();
    const text = execFileSync("pdftotext", [file, "-"]).toString();
    fs.rmSync(scratch, { recursive: true, force: true });
    const size = info.match(/Page size:\s+([\d.]+) x ([\d.]+) pts/);
    return { pages: Number(info.match(/Pages:\s+(\d+)/)[1]),
             size: [Math.round(Number(size[1])), Math.round(Number(size[2]))], text };
}

await test("chart: the CLI's pages, one row per style, downloaded as they are, printed one per sheet",
           async () => {
    // Colour-dependent, named with "Use object color", and Japanese names under code page 932.
    const cases = [["colour-255.ctb", "", {}], ["swatches.stb", "", {}],
                   ["japanese.ctb", "?codepage=932", { LC_ALL: "ja_JP.UTF-8" }]];
    for (const [name, query, env] of cases) {
        const { page } = await openPage(query);
        const file = fixture(name);
        await chooseFile(page, file);
        await waitForLoad(page, 1);
        const drawn = await openChart(page, 1);
        const expected = cliChart(file, "a4", env);
        assertEqual([drawn.outcome, drawn.pages, drawn.paper], ["drawn", expected.length, "A4"],
                    `${name}: drawn`);
        if (name === "colour-255.ctb")
            timings.chart255 = drawn.ms;
        const shown = await shownChart(page);
        assertEqual(shown, expected.map(({ fills, texts }) => ({ fills, texts })),
                    `${name}: swatches and texts`);
        // Drawn at the sizes the chart gives them: none of the page's own styles reach them.
        assertEqual(await page.$$eval("#chart-pages rect.swatch", (rects) => rects
            .filter((r) => r.getBBox().width !== Number(r.getAttribute("width")) ||
                           r.getBBox().height !== Number(r.getAttribute("height")))
            .map((r) => r.outerHTML)), [], `${name}: swatches drawn at their size`);
        // Every style's name, once and in table order, from the first page to the last.
        const styles = JSON.parse(execFileSync(cli, ["json", file],
            { env: { ...process.env, LC_ALL: "C", ...env } })).plot_styles.map((s) => s.name);
        const texts = shown.flatMap((p) => p.texts);
        let at = 0;
        for (const style of styles) {
            at = texts.indexOf(style, at);
            if (at < 0)
                throw new Error(`${name}: no row for style ${style}`);
            at++;
        }
        // Download SVG: each page's file, byte for byte the CLI's.
        for (const old of fs.readdirSync(downloads))
            fs.unlinkSync(path.join(downloads, old));
        await page.click("#chart-download");
        const stem = name.replace(/\.[^.]*$/, "-chart");
        const names = expected.length === 1 ? [`${stem}.svg`]
            : expected.map((_, i) => `${stem}-${i + 1}.svg`);
        for (const [i, download] of names.entries()) {
            const saved = path.join(downloads, download);
            for (let wait = 0; wait < 200 && !fs.existsSync(saved); ++wait)
                await new Promise((resolve) => setTimeout(resolve, 50));
            if (!fs.existsSync(saved) || Buffer.compare(fs.readFileSync(saved), expected[i].bytes))
                throw new Error(`${name}: ${download} is not dovadude-cli chart's page ${i + 1}: ` +
                                `${fs.readdirSync(downloads)}`);
        }
        // Print: the chart alone, a page per sheet of A4, every style on it.
        const pdf = await printed(page);
        assertEqual([pdf.pages, pdf.size], [expected.length, [595, 842]], `${name}: printed`);
        for (const style of styles.filter((s) => /^[\x20-\x7e]+$/.test(s)))
            if (!pdf.text.includes(style))
                throw new Error(`${name}: ${style} is not in the printed chart`);
        if (pdf.text.includes("CTB File:"))
            throw new Error(`${name}: the dialog was printed`);
        // The view's Print button: the browser's Print, once every page is drawn.
        await page.evaluate(() => {
            window.print = () => {
                window.printedPages = document.querySelectorAll("#chart-pages svg").length;
            };
        });
        await page.click("#chart-print");
        await page.waitForFunction(() => window.printedPages !== undefined);
        assertEqual(await page.evaluate(() => window.printedPages), expected.length,
                    `${name}: pages drawn when Print prints`);
        await page.close();
    }
    // Letter and A3: the CLI's pages for that paper, printed on it; Escape returns to the list.
    const { page } = await openPage();
    await chooseFile(page, fixture("colour-255.ctb"));
    await waitForLoad(page, 1);
    await openChart(page, 1);
    let charts = 1;
    for (const [value, paper, size] of [["1", "letter", [612, 792]], ["2", "a3", [842, 1191]]]) {
        await page.select("#chart-paper", value);
        await page.waitForFunction((n) => window.dovadudeCharts.length >= n, {}, ++charts);
        const expected = cliChart(fixture("colour-255.ctb"), paper);
        assertEqual(await shownChart(page), expected.map(({ fills, texts }) => ({ fills, texts })),
                    `${paper}: the chart`);
        const pdf = await printed(page);
        assertEqual([pdf.pages, pdf.size], [expected.length, size], `${paper}: printed`);
    }
    await page.setViewport({ width: 320, height: 640 });
    await screenCheck(page, "chart at 320 px");
    await page.focus("#chart-pages");
    await page.keyboard.press("Escape");
    assertEqual(await page.$eval("#chart-view", (view) => view.hidden), true, "left the chart");
    assertEqual(await pageRows(page), desktopRows(fixture("colour-255.ctb")), "the list after");
    await page.close();
});

await test("chart: tiles and grouping shorten the chart as dovadude-cli's --layout and --group do",
           async () => {
    const { page } = await openPage();
    const file = fixture("stock-255.ctb");
    await chooseFile(page, file);
    await waitForLoad(page, 1);
    assertEqual((await openChart(page, 1)).pages, 9, "rows");
    // Each change of a control draws the chart again.
    const steps = [
        [() => page.select("#chart-layout", "1"), ["--layout", "tiles"], 1, false],
        [() => page.click("#chart-group"), ["--layout", "tiles", "--group"], 1, true],
        [() => page.select("#chart-layout", "0"), ["--group"], 0, true],
    ];
    for (const [[change, choices, layout, group], charts] of steps.map((step, i) => [step, i + 2])) {
        await change();
        await page.waitForFunction((n) => window.dovadudeCharts.length >= n, {}, charts);
        const drawn = await page.evaluate(() => window.dovadudeCharts.at(-1));
        const expected = cliChart(file, "a4", {}, choices);
        assertEqual([drawn.outcome, drawn.pages, drawn.layout, drawn.group],
                    ["drawn", 1, layout, group], `${choices}: drawn`);
        assertEqual(await shownChart(page), expected.map(({ fills, texts }) => ({ fills, texts })),
                    `${choices}: the CLI's chart`);
    }
    assertEqual(await page.$eval("#chart-summary", (p) => p.textContent),
                "1 page, A4, alike styles grouped", "the summary says so");
    await page.close();
});

await test("chart on a phone: the pages fit the screen's width; a pinch, the buttons and keys zoom",
           async () => {
    const { page } = await openPage();
    await page.setViewport({ width: 360, height: 740, hasTouch: true, isMobile: true });
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.ready === "true");
    await chooseFile(page, fixture("colour-255.ctb"));
    await waitForLoad(page, 1);
    await openChart(page, 1);
    const shown = () => page.evaluate(() => {
        const view = document.getElementById("chart-pages");
        const first = view.querySelector(".chart-page");
        return { page: first.getBoundingClientRect().width, text: view.querySelector("text")
                     .getBoundingClientRect().height, view: view.clientWidth,
                 across: view.scrollWidth > view.clientWidth,
                 screen: document.documentElement.clientWidth,
                 wider: document.documentElement.scrollWidth > document.documentElement.clientWidth,
                 fit: document.getElementById("chart-zoom-fit").getAttribute("aria-pressed") };
    });
    const fitted = await shown();
    // The view's padding aside, a page takes the screen's width and no more.
    assertEqual([fitted.screen, Math.round(fitted.view - fitted.page) <= 26, fitted.across,
                 fitted.wider, fitted.fit], [360, true, false, false, "true"], "fitted");
    await screenCheck(page, "chart on a phone");
    const near = (value, expected) => Math.abs(value - expected) < 2;
    const expectZoom = async (factor, what) => {
        const now = await shown();
        if (!near(now.page, fitted.page * factor) || !near(now.text, fitted.text * factor))
            throw new Error(`${what}: page ${now.page} px, text ${now.text} px; expected ` +
                            `${factor} × ${fitted.page} and × ${fitted.text}`);
        assertEqual([now.across, now.wider, now.fit], [factor > 1, false, String(factor === 1)],
                    `${what}: scrolled across within the view`);
    };
    await page.click("#chart-zoom-in");
    await page.click("#chart-zoom-in");
    await expectZoom(1.5625, "zoom in twice");
    // Two fingers 100 px apart, then 200 px: twice as large, in the view and not the whole page.
    await page.evaluate(() => {
        const view = document.getElementById("chart-pages");
        const box = view.getBoundingClientRect();
        const fingers = (gap) => [0, 1].map((i) => new Touch({
            identifier: i, target: view, clientX: box.left + 130 + (i ? gap : 0),
            clientY: box.top + 200 }));
        const send = (type, touches) => view.dispatchEvent(new TouchEvent(type, {
            touches, targetTouches: touches, changedTouches: touches, bubbles: true,
            cancelable: true }));
        send("touchstart", fingers(100));
        send("touchmove", fingers(150));
        window.pinchKept = send("touchmove", fingers(200));
        send("touchend", []);
    });
    await expectZoom(3.125, "pinched apart");
    assertEqual(await page.evaluate(() => window.pinchKept), false, "the pinch is the view's own");
    await page.click("#chart-zoom-fit");
    await expectZoom(1, "fit width");
    await page.focus("#chart-pages");
    await page.keyboard.press("+");
    await expectZoom(1.25, "the + key");
    await page.keyboard.press("0");
    await expectZoom(1, "the 0 key");
    for (let i = 0; i < 5; ++i)
        await page.click("#chart-zoom-out");
    assertEqual(await page.$eval("#chart-zoom-out", (button) => button.disabled), true,
                "no smaller than half");
    await expectZoom(0.5, "zoomed out");
    await page.close();
});

await test("chart: a table of no styles has its one page; a file gone since has its message",
           async () => {
    const { page } = await openPage();
    await chooseFile(page, fixture("empty-text.ctb"));
    await waitForLoad(page, 1);
    const empty = await openChart(page, 1);
    assertEqual([empty.outcome, empty.pages], ["drawn", 1], "no styles");
    assertEqual((await shownChart(page)).map((p) => p.texts),
                cliChart(fixture("empty-text.ctb"), "a4").map((p) => p.texts), "its texts");
    await page.click("#chart-back");
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "dovadude-chart-gone-"));
    const gone = path.join(scratch, "gone.ctb");
    fs.copyFileSync(fixture("named-3.stb"), gone);
    await chooseFile(page, gone);
    await waitForLoad(page, 2);
    fs.unlinkSync(gone);
    await page.click("#chart");
    assertEqual(await messageShown(page), "Could not open file to read.", "message");
    assertEqual(await page.$eval("#chart-view", (view) => view.hidden), true, "no chart shown");
    assertEqual(await pageRows(page), desktopRows(fixture("named-3.stb")), "the list kept");
    fs.rmSync(scratch, { recursive: true, force: true });
    await page.close();
});

await test("chart: the keyboard's Print prints every page of a chart drawn as it scrolls",
           async () => {
    const { page } = await openPage();
    await chooseFile(page, fixture("named-2000.stb"));
    await waitForLoad(page, 1);
    const drawn = await openChart(page, 1);
    const before = await page.$$eval("#chart-pages .chart-page.drawn", (p) => p.length);
    if (before >= drawn.pages)
        throw new Error(`all ${drawn.pages} pages drawn at once: the case tests nothing`);
    await page.evaluate(() => {
        window.printCalls = 0;
        window.print = () => {
            window.printCalls += 1;
            window.printedPages = document.querySelectorAll("#chart-pages svg").length;
        };
    });
    // Twice, quickly: one print of the whole chart.
    for (let press = 0; press < 2; ++press) {
        await page.keyboard.down("Control");
        await page.keyboard.press("p");
        await page.keyboard.up("Control");
    }
    await page.waitForFunction(() => window.printedPages !== undefined, { timeout: 60000 });
    await new Promise((resolve) => setTimeout(resolve, 200));
    assertEqual(await page.evaluate(() => [window.printedPages, window.printCalls]),
                [drawn.pages, 1], "pages drawn when Ctrl+P prints, and prints");
    await page.close();
});

await test("chart: past the pages the page shows it says so and recovers; a long Print asks first",
           async () => {
    const { page } = await openPage();
    await chooseFile(page, fixture("named-2000.stb"));
    await waitForLoad(page, 1);
    await page.evaluate(() => { window.dovadudeChartLimits.mostPages = 50; });
    const refused = await openChart(page, 1);
    assertEqual(refused.outcome, "too large", "the outcome");
    const message = await messageShown(page);
    if (!/would take 69 pages, more than this page shows \(50\)/.test(message))
        throw new Error(`the message: ${message}`);
    assertEqual(await page.$eval("#chart", (b) => b.hasAttribute("aria-busy")), false,
                "the button is not left busy");
    assertEqual(await page.$eval("#chart-view", (view) => view.hidden), true, "no chart shown");
    await page.evaluate(() => {
        Object.assign(window.dovadudeChartLimits, { mostPages: 25000, askBeyond: 10 });
        window.printCalls = 0;
        window.print = () => { window.printCalls += 1; };
    });
    const drawn = await openChart(page, 2);
    assertEqual([drawn.outcome, drawn.pages], ["drawn", 69], "drawn once allowed");
    const asked = [];
    const answer = (dialog) => { asked.push(dialog.message()); dialog.dismiss(); };
    page.on("dialog", answer);
    await page.click("#chart-print");
    await page.click("#chart-download");
    await new Promise((resolve) => setTimeout(resolve, 300));
    page.off("dialog", answer);
    assertEqual(asked, ["Print 69 pages of the pen chart?",
                        "Download 69 SVG files, one for each page of the chart?"], "asked first");
    assertEqual(await page.evaluate(() => window.printCalls), 0, "not printed when declined");
    await page.close();
});

await test("chart of 100,000 styles: shown at once, pages drawn as they come into view",
           async () => {
    const { page } = await openPage();
    await chooseFile(page, fixture("named-100000.stb"));
    await waitForLoad(page, 1);
    const drawn = await openChart(page, 1);
    timings.chart100000 = drawn.ms;
    const count = await page.$$eval("#chart-pages .chart-page", (p) => p.length);
    assertEqual(count, drawn.pages, "a place for every page");
    const svgs = await page.$$eval("#chart-pages svg", (s) => s.length);
    if (svgs === 0 || svgs > 40)
        throw new Error(`${svgs} of ${count} pages drawn at once`);
    await page.$eval("#chart-pages", (view) => { view.scrollTop = view.scrollHeight; });
    await page.waitForFunction(() => {
        const last = document.querySelector("#chart-pages .chart-page:last-child text:last-of-type");
        return last !== null;
    }, { timeout: 60000 });
    const foot = await page.$$eval("#chart-pages .chart-page:last-child text",
                                   (texts) => texts.map((t) => t.textContent));
    if (!foot.includes(`page ${count} of ${count}`))
        throw new Error(`the last page's texts: ${foot.slice(-3)}`);
    // The browser's own Print prints the pages drawn so far, without a blank sheet for the others.
    const drawnPages = await page.$$eval("#chart-pages .chart-page.drawn", (p) => p.length);
    assertEqual((await printed(page)).pages, drawnPages, "pages printed");
    await page.close();
});

await browser.close();
server.close();
fs.rmSync(profile, { recursive: true, force: true });
fs.rmSync(downloads, { recursive: true, force: true });
console.log(`timings: ${JSON.stringify(timings)}`);
console.log(failures === 0 ? "all web tests passed" : `${failures} web test(s) failed`);
process.exit(failures === 0 ? 0 : 1);
