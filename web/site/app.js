// The page: the dialog's window, list and buttons over the core, which runs as WebAssembly in a
// worker (worker.js). Everything that decides a text, an outcome or a byte of the CSV is the
// core's; this file only shows it, as the desktop's UI layer does.
"use strict";

(() => {
    const $ = (id) => document.getElementById(id);
    const ui = {
        caption: $("caption"), path: $("path"), pathLabel: $("path-label"),
        browse: $("browse"), output: $("output"), contact: $("contact"),
        list: $("list"), sizer: $("sizer"), table: $("styles"), columns: $("columns"),
        titles: $("titles"), rows: $("rows"), status: $("status"), picker: $("picker"),
        drop: $("drop"), dropCompare: $("drop-compare"), message: $("message"),
        messageCaption: $("message-caption"), messageText: $("message-text"),
        listView: $("list-view"), empty: $("empty"), moreColumns: $("more-columns"),
        wholeTexts: $("whole-texts"), listStatus: $("list-status"),
        codePage: $("codepage"), codePageChoice: $("codepage-choice"),
        filter: $("filter"), filterError: $("filter-error"),
    };
    // The version of the page's files, from this script's address: every file is asked for under
    // it, so that a page never runs with files of another build (sw.js).
    const version = new URL(document.currentScript.src).searchParams.get("v") || "";
    const versioned = (name) => version ? `${name}?v=${version}` : name;

    // What the list shows: the last table that loaded. The worker keeps the table; the page asks
    // for the cells of the rows it draws and keeps only those near the view.
    const list = {
        tableName: "",
        file: null,   // the file the rows came from, for comparing it with another
        ticket: 0,    // the load that gave the rows: the worker answers for that table only
        rowCount: 0,
        total: 0,     // the table's styles, whatever the filter shows
        order: null,  // the table's row at each position of the list, when not its own order
        sortColumn: -1, // the column the list is sorted by, -1 for the file's order
        descending: false,
        status: "",   // the line below the list
        shown: new Map(), // table row -> { cells: [13 texts as shown], color: 0xRRGGBB }
        selected: new Uint8Array(0),
        anchor: -1,   // where a Shift selection starts
        current: -1,  // the row the keyboard is on
        first: 0,     // the first row in view
    };
    // What other parts of the page (compare.js) use; they register themselves with `hooks`.
    const hooks = { compare: null, loaded: [] };
    let markReady;
    const ready = new Promise((resolve) => { markReady = resolve; });
    let core = null;          // the core's description: caption, controls, columns, messages
    let columnCount = 13;
    const utf16 = new TextDecoder("utf-16le");

    // ---- The worker ----------------------------------------------------------------------------

    // The table row at `position` of the list.
    const rowAt = (position) => list.order ? list.order[position] : position;

    let workerUrl = null;
    let wasmModule = null;
    let worker = null;
    let nextId = 1;
    const pending = new Map(); // id -> { request, transfer, resolve }

    // Every file the worker needs is fetched once, here; later workers start from memory, so
    // that nothing is asked of the network once the page has loaded.
    async function prepareWorker() {
        const [coreScript, workerScript, module] = await Promise.all([
            fetch(versioned("dovadude-core.js")).then((r) => r.text()),
            fetch(versioned("worker.js")).then((r) => r.text()),
            fetch(versioned("dovadude-core.wasm")).then(compileModule),
        ]);
        workerUrl = URL.createObjectURL(
            new Blob([coreScript, "\n", workerScript], { type: "text/javascript" }));
        wasmModule = module;
    }

    // Compiled while the page starts, as the bytes arrive, where the server says application/wasm
    // (the service worker's cache does): the browser then keeps the optimised code with the cached
    // file, and the next start, and the first table, run it at once. Any other static server's
    // answer is compiled from its bytes.
    function compileModule(response) {
        const wasm = (response.headers.get("Content-Type") || "").split(";")[0].trim() ===
            "application/wasm";
        if (wasm && WebAssembly.compileStreaming)
            return WebAssembly.compileStreaming(response);
        return response.arrayBuffer().then(WebAssembly.compile);
    }

    // The first request of a new worker: the compiled core, and the code page the list reads in.
    function initRequest() {
        const params = new URLSearchParams(location.search);
        return { type: "init", module: wasmModule, language: navigator.language || "",
                 codePage: params.get("codepage") || "" };
    }

    // A worker of its own for a part of the page (compare.js), which that part may end at any time.
    const newWorker = () => new Worker(workerUrl);

    function startWorker() {
        worker = new Worker(workerUrl);
        worker.onmessage = (event) => {
            const reply = event.data;
            // The worker has made its code ready for the first table (core.warmUp).
            if (reply.warm) {
                document.documentElement.dataset.warm = "true";
                return;
            }
            const entry = pending.get(reply.id);
            if (!entry)
                return;
            pending.delete(reply.id);
            if (reply.crashed)
                restartWorker();
            entry.resolve(reply);
        };
        // A worker that dies outside the core (the browser ran out of memory for it, say) fails
        // everything it was asked; a new one serves what comes next.
        worker.onerror = (event) => {
            event.preventDefault();
            const entries = [...pending.values()];
            pending.clear();
            restartWorker();
            for (const entry of entries)
                entry.resolve({ id: entry.request.id, crashed: true });
        };
        return post(initRequest());
    }

    // A new worker has no table: the one the list shows is loaded into it again from its file,
    // before anything else is asked of it. Once only: a file that brought the worker down as it
    // was loaded again is not tried a third time.
    let restoring = 0;

    function restartWorker() {
        if (worker)
            worker.terminate();
        const waiting = [...pending.values()];
        pending.clear();
        startWorker();
        if (list.file && restoring !== list.ticket) {
            restoring = list.ticket;
            post({ type: "load", file: list.file, ticket: list.ticket }).then((reply) => {
                if (!reply.crashed)
                    restoring = 0;
            });
        }
        for (const entry of waiting) {
            pending.set(entry.request.id, entry);
            worker.postMessage(entry.request, entry.transfer);
        }
    }

    function post(request, transfer = []) {
        request.id = nextId++;
        return new Promise((resolve) => {
            pending.set(request.id, { request, transfer, resolve });
            worker.postMessage(request, transfer);
        });
    }

    // ---- Loading -------------------------------------------------------------------------------

    let loadTicket = 0;

    // The chosen file's name goes into the field first and stays there whatever the load gives,
    // as on the desktop; a failure leaves the rows that were there. The worker reads the file.
    async function loadFile(file) {
        const ticket = ++loadTicket;
        const chosenAt = performance.now();
        ui.path.value = file.name;
        ui.table.setAttribute("aria-busy", "true");
        announce(`Loading ${file.name}`);
        // A load still running is given up: its result would be replaced at once anyway.
        const running = [...pending.values()].filter((entry) => entry.request.type === "load");
        if (running.length > 0) {
            for (const entry of running) {
                pending.delete(entry.request.id);
                entry.resolve({ superseded: true });
            }
            restartWorker();
        }
        const reply = await post({ type: "load", file, ticket, firstRows: firstRowsAsked });
        if (ticket !== loadTicket)
            return;
        ui.table.removeAttribute("aria-busy");
        const outcome = reply.crashed ? core.crashOutcome : reply.outcome;
        if (outcome === core.loadedOutcome) {
            list.tableName = file.name;
            list.file = file;
            list.ticket = ticket;
            list.rowCount = reply.count;
            list.total = reply.count;
            list.order = null;
            list.status = reply.status;
            ui.filterError.textContent = "";
            list.shown = new Map();
            keepRows(reply.first, (i) => i);
            fitColumns();
            showListStatus(list.status);
            showView("list");
            for (const hook of hooks.loaded)
                hook(file);
        }
        fillStyleList();
        if (outcome === core.loadedOutcome && (ui.filter.value || list.sortColumn >= 0))
            await reorder();
        requestAnimationFrame(() => {
            window.dovadudeTimings.push({ name: file.name, outcome, rows: list.rowCount,
                                          ms: performance.now() - chosenAt });
        });
        if (outcome === core.loadedOutcome) {
            announce(`${list.rowCount} plot style${list.rowCount === 1 ? "" : "s"}`);
        } else {
            announce("");
            showMessage(core.messages[outcome]);
        }
    }
    // From the file chosen to the first frame with its rows, for the tests and for measuring.
    window.dovadudeTimings = [];

    // ---- Output and Contact us -----------------------------------------------------------------

    // The rows shown now, under the name of the table they came from (not that of a file that
    // then failed to load); before any load, the title line alone.
    async function output() {
        const dot = list.tableName.lastIndexOf(".");
        const name = downloadName((list.tableName ? (dot > 0 ? list.tableName.slice(0, dot)
                                                              : list.tableName)
                                                  : "Dovadude"), ".csv");
        // Output writes the whole table in the file's order, whatever the list shows.
        const reply = await post({ type: "csv" });
        if (reply.bytes)
            save(reply.bytes, "text/csv", name);
    }

    // Hands `bytes` to the browser as a download named `name`.
    function save(bytes, type, name) {
        const url = URL.createObjectURL(new Blob([bytes], { type }));
        const link = document.createElement("a");
        link.href = url;
        link.download = name;
        document.body.append(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60000);
    }

    // Browsers give up a download whose name is longer than the file system takes (255 bytes on
    // most): the stem is cut, between characters, so that stem and extension stay within 200
    // bytes of UTF-8 (room for the " (1)" a browser adds to a name that is taken).
    function downloadName(stem, extension) {
        const limit = 200 - new TextEncoder().encode(extension).length;
        let bytes = 0;
        let end = 0;
        for (const character of stem) {
            const size = new TextEncoder().encode(character).length;
            if (bytes + size > limit)
                break;
            bytes += size;
            end += character.length;
        }
        return stem.slice(0, end) + extension;
    }

    // ---- The message box -----------------------------------------------------------------------

    let messageReturnFocus = null;

    function showMessage(text) {
        ui.messageText.textContent = text;
        if (ui.message.open)
            return;
        messageReturnFocus = document.activeElement;
        ui.message.showModal();
        $("message-ok").focus();
    }

    ui.message.addEventListener("close", () => {
        if (messageReturnFocus && messageReturnFocus.focus)
            messageReturnFocus.focus();
    });

    function announce(text) {
        ui.status.textContent = text;
    }

    // ---- The list ------------------------------------------------------------------------------

    const rowHeight = () => ui.titles.offsetHeight || 20;
    // Browsers cap an element's height; beyond this the scroll position maps onto the rows.
    const maxScrollHeight = 8_000_000;
    let rowPool = [];

    function buildColumns() {
        ui.columns.replaceChildren();
        ui.titles.replaceChildren();
        core.columns.forEach((column, index) => {
            const col = document.createElement("col");
            ui.columns.append(col);
            const th = document.createElement("th");
            th.scope = "col";
            th.textContent = column.title;
            th.setAttribute("aria-colindex", index + 1);
            th.style.textAlign = column.centered ? "center" : "left";
            const handle = document.createElement("span");
            handle.className = "resize";
            handle.setAttribute("aria-hidden", "true");
            handle.addEventListener("pointerdown", (event) => resizeColumn(event, col));
            th.append(handle);
            th.id = `title-${index + 1}`;
            th.setAttribute("aria-sort", "none");
            // One title is in the tab order; the arrows move along them, Enter or Space sorts.
            th.tabIndex = index === 0 ? 0 : -1;
            th.addEventListener("click", (event) => {
                if (event.target === th)
                    sortBy(index);
            });
            th.addEventListener("keydown", (event) => {
                const to = { ArrowLeft: index - 1, ArrowRight: index + 1, Home: 0,
                             End: core.columns.length - 1 }[event.key];
                if (to !== undefined) {
                    const next = ui.titles.children[Math.max(0, Math.min(core.columns.length - 1, to))];
                    th.tabIndex = -1;
                    next.tabIndex = 0;
                    next.focus();
                } else if (event.key === "Enter" || event.key === " ") {
                    sortBy(index);
                } else {
                    return;
                }
                event.preventDefault();
                event.stopPropagation();
            });
            ui.titles.append(th);
        });
        columnCount = core.columns.length;
        ui.table.setAttribute("aria-colcount", columnCount);
        fitColumns();
    }

    // Each column as wide as its title and the texts of the rows the page has (those of a new
    // table's first screens), within limits: the 13 columns then take far less room than at a
    // fixed width each, and a long description does not push the others out of view.
    const leastColumnWidth = 48;
    const mostColumnWidth = 320;
    let measure = null;

    function fitColumns() {
        measure = measure || document.createElement("canvas").getContext("2d");
        const cellStyle = getComputedStyle(ui.titles.children[0] || ui.table);
        measure.font = `${cellStyle.fontSize} ${cellStyle.fontFamily}`;
        // Padding on both sides, the grid line, and the swatch before a colour's name.
        const padding = 2 * parseFloat(cellStyle.paddingLeft || "6") + 2;
        const swatch = 17;
        const widths = core.columns.map((column) => measure.measureText(column.title).width);
        // Each different text of the first rows once, and a long one by its first characters
        // (they already pass the limit).
        const texts = core.columns.map(() => new Set());
        let rows = 0;
        for (const shown of list.shown.values()) {
            if (++rows > 300)
                break;
            shown.cells.forEach((text, c) => texts[c].add(text.length > 100 ? text.slice(0, 100)
                                                                             : text));
        }
        texts.forEach((set, c) => {
            for (const text of set) {
                if (widths[c] >= mostColumnWidth)
                    break;
                const square = c === colorColumn || c === nameColumn ? swatch : 0;
                widths[c] = Math.max(widths[c], measure.measureText(text).width + square);
            }
        });
        let total = 0;
        [...ui.columns.children].forEach((col, c) => {
            const width = Math.ceil(Math.min(mostColumnWidth,
                                             Math.max(leastColumnWidth, widths[c] + padding)));
            col.style.width = `${width}px`;
            total += width;
        });
        ui.table.style.width = `${total}px`;
        ui.sizer.style.width = `${total}px`;
    }

    // ---- Filtering and sorting: the core decides which rows and in which order ----------------

    let orderTicket = 0;
    window.dovadudeOrderTimings = [];

    // Asks the core for the rows the filter keeps in the order chosen, and shows them.
    async function reorder() {
        if (list.total === 0 && !list.file)
            return;
        const ticket = ++orderTicket;
        const started = performance.now();
        list.applied = null;
        const reply = await post({ type: "order", expression: ui.filter.value,
                                   column: list.sortColumn, descending: list.descending });
        if (ticket !== orderTicket || reply.crashed || !reply.rows)
            return;
        ui.filterError.textContent = reply.error;
        ui.filter.setAttribute("aria-invalid", reply.error ? "true" : "false");
        const everyRowInOrder = !ui.filter.value.trim() && list.sortColumn < 0;
        list.order = everyRowInOrder ? null : reply.rows;
        list.rowCount = reply.rows.length;
        list.status = reply.status;
        showListStatus(list.status);
        fillStyleList();
        await rowsReady();
        list.applied = ui.filter.value;
        window.dovadudeOrderTimings.push(performance.now() - started);
        announce(reply.error || `${list.rowCount} of ${list.total} plot styles`);
    }

    // Resolves once the rows in view have their texts.
    function rowsReady() {
        return new Promise((resolve) => requestAnimationFrame(() => resolve()));
    }

    // A title sorts ascending, then descending, then back to the file's order.
    function sortBy(column) {
        if (list.sortColumn !== column) {
            list.sortColumn = column;
            list.descending = false;
        } else if (!list.descending) {
            list.descending = true;
        } else {
            list.sortColumn = -1;
            list.descending = false;
        }
        [...ui.titles.children].forEach((th, index) => {
            th.setAttribute("aria-sort", index !== list.sortColumn ? "none"
                                         : list.descending ? "descending" : "ascending");
        });
        reorder();
    }

    ui.filter.addEventListener("input", () => reorder());
    ui.filter.addEventListener("keydown", (event) => {
        if (event.key === "Escape" && ui.filter.value) {
            event.preventDefault();
            event.stopPropagation();
            ui.filter.value = "";
            reorder();
        }
    });

    // Ctrl+F (or /) finds in the list through the filter, not through the browser's find, which
    // sees only the rows drawn.
    document.addEventListener("keydown", (event) => {
        if (!listShown() || ui.message.open || event.altKey)
            return;
        const ctrlF = (event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "f";
        const slash = event.key === "/" && !event.ctrlKey && !event.metaKey &&
                      !["INPUT", "SELECT", "TEXTAREA"].includes(document.activeElement.tagName);
        if (!ctrlF && !slash)
            return;
        event.preventDefault();
        ui.filter.focus();
        ui.filter.select();
    });

    // The line below the list: how many styles, which kind, which units.
    function showListStatus(text) {
        ui.listStatus.textContent = text;
    }

    // Dragging a title's right edge changes that column's width, as in the desktop's list.
    function resizeColumn(event, col) {
        event.preventDefault();
        const startX = event.clientX;
        const startWidth = col.getBoundingClientRect().width;
        const move = (e) => {
            col.style.width = `${Math.max(8, startWidth + e.clientX - startX)}px`;
            let total = 0;
            for (const c of ui.columns.children)
                total += parseFloat(c.style.width);
            ui.table.style.width = `${total}px`;
            ui.sizer.style.width = `${total}px`;
        };
        const up = () => {
            for (const th of ui.titles.children)
                markCutText(th);
            render();
            window.removeEventListener("pointermove", move);
            window.removeEventListener("pointerup", up);
        };
        window.addEventListener("pointermove", move);
        window.addEventListener("pointerup", up);
    }

    // FillStyleList: every row anew, no selection.
    function fillStyleList() {
        list.selected = new Uint8Array(list.rowCount);
        list.anchor = -1;
        list.current = list.rowCount > 0 ? 0 : -1;
        ui.table.setAttribute("aria-rowcount", list.rowCount + 1);
        layout();
        ui.list.scrollTop = 0;
        render();
    }

    function scrollHeight() {
        return Math.min(list.rowCount * rowHeight(), maxScrollHeight);
    }

    function visibleRows() {
        const height = ui.list.clientHeight - rowHeight();
        return Math.max(1, Math.floor(height / rowHeight()));
    }

    function layout() {
        ui.sizer.style.height = `${rowHeight() + scrollHeight()}px`;
    }

    function firstRowForScroll() {
        const lastFirst = Math.max(0, list.rowCount - visibleRows());
        const room = ui.sizer.offsetHeight - ui.list.clientHeight;
        if (room <= 0)
            return 0;
        if (list.rowCount * rowHeight() <= maxScrollHeight)
            return Math.min(lastFirst, Math.floor(ui.list.scrollTop / rowHeight()));
        return Math.min(lastFirst, Math.round(ui.list.scrollTop / room * lastFirst));
    }

    function scrollForFirstRow(first) {
        const lastFirst = Math.max(0, list.rowCount - visibleRows());
        if (list.rowCount * rowHeight() <= maxScrollHeight)
            return first * rowHeight();
        const room = ui.sizer.offsetHeight - ui.list.clientHeight;
        return lastFirst > 0 ? Math.round(first / lastFirst * room) : 0;
    }

    // ---- The rows' cells, from the worker ----

    // How many rows the load brings with it: more than a screen holds, and the whole of most
    // tables, which then print from the browser's menu as they are.
    const firstRowsAsked = 1000;
    // Rows kept beyond those in view, on either side; the rest are asked for again when needed.
    const rowsKeptAround = 300;
    let rowsAsking = false;

    // The texts of the i-th row of cells that the worker sent.
    function rowCells(rows, i) {
        const cells = [];
        for (let c = 0; c < columnCount; ++c) {
            const index = i * columnCount + c;
            const begin = index === 0 ? 0 : rows.cellEnds[index - 1];
            cells.push(utf16.decode(rows.cells.subarray(begin, rows.cellEnds[index])));
        }
        return cells;
    }

    // Keeps the cells that the worker sent; `rowOf(i)` is the table row of the i-th.
    function keepRows(rows, rowOf) {
        if (!rows)
            return;
        for (let i = 0; i < rows.rows; ++i)
            list.shown.set(rowOf(i), { cells: rowCells(rows, i), color: rows.colors[i],
                                       drawing: rows.drawingColors[i] });
    }

    // Asks the worker for the rows around the view that the page does not have, and draws them
    // when they come. One request at a time: a scroll meanwhile is served by the next.
    async function askRows() {
        if (rowsAsking)
            return;
        const visible = visibleRows() + 1;
        const from = Math.max(0, list.first - visible);
        const to = Math.min(list.rowCount, list.first + 2 * visible);
        const wanted = [];
        for (let position = from; position < to; ++position)
            if (!list.shown.has(rowAt(position)))
                wanted.push(rowAt(position));
        if (wanted.length === 0)
            return;
        rowsAsking = true;
        const ticket = list.ticket;
        const indexes = Uint32Array.from(wanted);
        const reply = await post({ type: "rows", rows: indexes });
        rowsAsking = false;
        if (ticket !== list.ticket) {
            render(); // another table came meanwhile: its rows
            return;
        }
        if (!reply.rows || reply.rows.rows !== indexes.length)
            return;
        // Only the rows near the view stay.
        if (list.shown.size > firstRowsAsked + rowsKeptAround) {
            const keep = new Set();
            for (let p = Math.max(0, list.first - rowsKeptAround);
                 p < Math.min(list.rowCount, list.first + rowsKeptAround); ++p)
                keep.add(rowAt(p));
            for (const row of list.shown.keys())
                if (!keep.has(row))
                    list.shown.delete(row);
        }
        keepRows(reply.rows, (i) => indexes[i]);
        render();
    }

    // The Color column shows a square of the style's colour before its text; for "Use object
    // color" (0xFFFFFF, the one colour the column names so) the square of the drawing colour the
    // row stands for in a colour-dependent table, and none elsewhere. In a colour-dependent table
    // the Name cell starts with the square of its drawing colour. The squares are hidden from
    // assistive technology: a cell reads as its text alone.
    const nameColumn = 0;
    const colorColumn = 2;
    const useObjectColor = 0xFFFFFF;
    const noDrawingColor = 0xFFFFFFFF;

    function fillCell(td, shown, column) {
        const text = shown ? shown.cells[column] : "";
        const drawing = shown && shown.drawing !== noDrawingColor ? shown.drawing : undefined;
        let color;
        if (shown && column === colorColumn)
            color = shown.color === useObjectColor ? drawing : shown.color;
        else if (column === nameColumn)
            color = drawing;
        if (color === undefined) {
            td.textContent = text;
            return;
        }
        const swatch = document.createElement("span");
        swatch.className = "swatch";
        swatch.setAttribute("aria-hidden", "true");
        swatch.style.backgroundColor = `#${color.toString(16).padStart(6, "0")}`;
        td.replaceChildren(swatch, text);
    }

    // A cell or title whose text the column cuts carries its whole text as its title, for the
    // pointer; for the keyboard's row, a box over the list shows them whole (showWholeTexts).
    function markCutText(element) {
        const cut = element.scrollWidth > element.clientWidth + 1;
        const text = element.textContent;
        if (cut && element.title !== text)
            element.title = text;
        else if (!cut && element.title)
            element.removeAttribute("title");
    }

    // Shown while the keyboard moves through the list; the mouse has the titles instead.
    let keyboardInList = false;

    function showWholeTexts() {
        const tr = ui.rows.querySelector("tr.current");
        const lines = [];
        if (tr && keyboardInList && document.activeElement === ui.table) {
            // Each cell whose text or title is cut, under its whole title.
            [...tr.children].forEach((td, column) => {
                if (td.title || ui.titles.children[column].title)
                    lines.push(`${core.columns[column].title}: ${td.textContent}`);
            });
        }
        ui.wholeTexts.textContent = lines.join("\n");
        ui.wholeTexts.hidden = lines.length === 0;
        if (tr) {
            const row = tr.getBoundingClientRect();
            const view = ui.list.getBoundingClientRect();
            ui.wholeTexts.classList.toggle("top", row.top > view.top + view.height / 2);
        }
    }

    // A shadow on the list's side while columns lie beyond it.
    function showMoreColumns() {
        const more = ui.list.scrollLeft + ui.list.clientWidth < ui.list.scrollWidth - 1;
        ui.moreColumns.hidden = !more;
        // Inside the list's frame and left of its vertical scroll bar.
        ui.moreColumns.style.height = `${ui.list.clientHeight}px`;
        ui.moreColumns.style.right = `${ui.list.offsetWidth - ui.list.clientLeft -
                                        ui.list.clientWidth}px`;
    }

    function render() {
        list.first = firstRowForScroll();
        const count = Math.min(visibleRows() + 1, list.rowCount - list.first);
        while (rowPool.length < count) {
            const tr = document.createElement("tr");
            for (let c = 0; c < columnCount; ++c)
                tr.append(document.createElement("td"));
            rowPool.push(tr);
        }
        const shown = rowPool.slice(0, Math.max(0, count));
        let missing = false;
        shown.forEach((tr, i) => {
            const row = list.first + i;
            const cells = list.shown.get(rowAt(row));
            if (tr.rowNumber !== row || tr.cellsVersion !== cells) {
                tr.rowNumber = row;
                tr.cellsVersion = cells;
                tr.setAttribute("aria-rowindex", row + 2);
                tr.dataset.row = row;
                for (let c = 0; c < columnCount; ++c)
                    fillCell(tr.children[c], cells, c);
                if (cells)
                    tr.removeAttribute("aria-busy");
                else
                    tr.setAttribute("aria-busy", "true");
            }
            missing = missing || !cells;
            tr.setAttribute("aria-selected", list.selected[row] ? "true" : "false");
            const current = row === list.current;
            tr.classList.toggle("current", current);
            if (current)
                tr.id = "current-row";
            else if (tr.id)
                tr.removeAttribute("id");
        });
        if (ui.rows.children.length !== shown.length ||
            shown.some((tr, i) => ui.rows.children[i] !== tr))
            ui.rows.replaceChildren(...shown);
        if (list.current >= list.first && list.current < list.first + count)
            ui.table.setAttribute("aria-activedescendant", "current-row");
        else
            ui.table.removeAttribute("aria-activedescendant");
        for (const tr of shown)
            for (const td of tr.children)
                markCutText(td);
        ui.empty.hidden = list.file !== null;
        showWholeTexts();
        showMoreColumns();
        if (missing)
            askRows();
    }

    function scrollIntoView(row) {
        const visible = visibleRows();
        let first = list.first;
        if (row < first)
            first = row;
        else if (row >= first + visible)
            first = row - visible + 1;
        if (first !== list.first)
            ui.list.scrollTop = scrollForFirstRow(first);
        render();
    }

    function select(row, { extend = false, toggle = false } = {}) {
        if (list.rowCount === 0)
            return;
        row = Math.max(0, Math.min(list.rowCount - 1, row));
        if (extend && list.anchor >= 0) {
            if (!toggle)
                list.selected.fill(0);
            list.selected.fill(1, Math.min(list.anchor, row), Math.max(list.anchor, row) + 1);
        } else if (toggle) {
            list.selected[row] ^= 1;
            list.anchor = row;
        } else {
            list.selected.fill(0);
            list.selected[row] = 1;
            list.anchor = row;
        }
        list.current = row;
        scrollIntoView(row);
    }

    ui.list.addEventListener("scroll", () => render(), { passive: true });
    new ResizeObserver(() => {
        layout();
        render();
        for (const th of ui.titles.children)
            markCutText(th);
    }).observe(ui.list);
    ui.table.addEventListener("focus", () => {
        // Focus that came by Tab is the keyboard's.
        keyboardInList = ui.table.matches(":focus-visible");
        showWholeTexts();
    });
    ui.table.addEventListener("blur", showWholeTexts);

    ui.rows.addEventListener("mousedown", (event) => {
        keyboardInList = false;
        const tr = event.target.closest("tr");
        if (!tr || tr.dataset.row === undefined)
            return;
        // Shift extends the selection of rows, not a selection of the page's text.
        if (event.shiftKey)
            event.preventDefault();
        ui.table.focus({ preventScroll: true });
        select(Number(tr.dataset.row), { extend: event.shiftKey,
                                         toggle: event.ctrlKey || event.metaKey });
    });

    ui.table.addEventListener("keydown", (event) => {
        if (list.rowCount === 0)
            return;
        keyboardInList = true;
        const page = Math.max(1, visibleRows() - 1);
        const from = list.current < 0 ? 0 : list.current;
        const moves = {
            ArrowDown: from + 1, ArrowUp: from - 1, PageDown: from + page, PageUp: from - page,
            Home: 0, End: list.rowCount - 1,
        };
        const ctrl = event.ctrlKey || event.metaKey;
        if (event.key in moves) {
            const row = Math.max(0, Math.min(list.rowCount - 1, moves[event.key]));
            if (ctrl && !event.shiftKey) {
                // Ctrl moves the focus only; Ctrl+Space then adds or removes a row.
                list.current = row;
                scrollIntoView(row);
            } else {
                select(row, { extend: event.shiftKey });
            }
        } else if (event.key === " ") {
            select(from, { toggle: ctrl, extend: event.shiftKey });
        } else if (ctrl && (event.key === "a" || event.key === "A")) {
            list.selected.fill(1);
            render();
        } else if (ctrl && (event.key === "c" || event.key === "C")) {
            copySelected();
        } else {
            return;
        }
        event.preventDefault();
    });

    // The selected rows, in list order, to the clipboard as the desktop copies them
    // (CopiedRowsText, made by the worker from the whole texts). Nothing when no row is selected.
    async function copySelected() {
        const rows = [];
        for (let position = 0; position < list.rowCount; ++position)
            if (list.selected[position])
                rows.push(rowAt(position));
        if (rows.length === 0 || !navigator.clipboard)
            return;
        const reply = await post({ type: "copy", rows: Uint32Array.from(rows) });
        if (reply.text)
            navigator.clipboard.writeText(reply.text).catch(() => {});
    }

    // The browser's own Copy (its menu) while the list has the focus gives the same text.
    document.addEventListener("copy", (event) => {
        if (document.activeElement !== ui.table || !list.selected.includes(1))
            return;
        event.preventDefault();
        copySelected();
    });

    // ---- Printing the list ----------------------------------------------------------------------

    // The browser's Print while the list shows prints the whole list: every row in list order,
    // every column, the titles at the top of each page, the texts wrapped, no buttons. The list on
    // screen draws only the rows in view, so the printed one is a table of its own, made for the
    // print and emptied after it.
    const printTable = document.createElement("table");
    printTable.id = "print-list";
    printTable.className = "print-list";
    printTable.setAttribute("aria-hidden", "true");
    document.body.append(printTable);

    function fillPrintTable(rowsCells, note) {
        const head = document.createElement("thead");
        const titles = document.createElement("tr");
        for (const column of core.columns) {
            const th = document.createElement("th");
            th.textContent = column.title;
            titles.append(th);
        }
        head.append(titles);
        const body = document.createElement("tbody");
        for (const cells of rowsCells) {
            const tr = document.createElement("tr");
            for (const text of cells) {
                const td = document.createElement("td");
                td.textContent = text;
                tr.append(td);
            }
            body.append(tr);
        }
        const caption = document.createElement("caption");
        caption.textContent = note ? `${list.tableName}: ${note}` : list.tableName;
        printTable.replaceChildren(caption, head, body);
        document.documentElement.style.setProperty("--print-name", JSON.stringify(list.tableName));
    }

    // Every row's cells in list order, asked of the worker a block at a time; null if it failed.
    async function allRowsCells() {
        const block = 5000;
        const all = [];
        for (let from = 0; from < list.rowCount; from += block) {
            const indexes = new Uint32Array(Math.min(block, list.rowCount - from));
            indexes.forEach((_, i) => { indexes[i] = rowAt(from + i); });
            const reply = await post({ type: "rows", rows: indexes });
            if (!reply.rows || reply.rows.rows !== indexes.length)
                return null;
            const rows = reply.rows;
            for (let i = 0; i < rows.rows; ++i)
                all.push(rowCells(rows, i));
        }
        return all;
    }

    let printPrepared = false;
    let printPreparing = false;

    // Ctrl+P: every row is fetched first, then the browser prints. A second press while the
    // first prepares is the same one.
    async function printList() {
        if (printPreparing)
            return;
        printPreparing = true;
        announce(`Preparing ${list.rowCount} row${list.rowCount === 1 ? "" : "s"} for printing`);
        const ticket = list.ticket;
        const rows = await allRowsCells();
        printPreparing = false;
        if (!rows || ticket !== list.ticket)
            return;
        fillPrintTable(rows);
        printPrepared = true;
        window.print();
    }

    const listShown = () => !ui.listView.hidden;

    document.addEventListener("keydown", (event) => {
        if (!listShown() || !(event.ctrlKey || event.metaKey) || event.altKey ||
            event.key.toLowerCase() !== "p" || ui.message.open)
            return;
        event.preventDefault();
        printList();
    });

    // The browser's menu: the rows the page holds, which for most tables is all of them; for a
    // longer one the print says how to print it whole.
    window.addEventListener("beforeprint", () => {
        if (!listShown() || printPrepared)
            return;
        const rows = [];
        let all = true;
        for (let position = 0; position < list.rowCount && all; ++position) {
            const shown = list.shown.get(rowAt(position));
            if (shown)
                rows.push(shown.cells);
            else
                all = false;
        }
        fillPrintTable(all ? rows : [], all ? "" : `${list.rowCount} plot styles: press Ctrl+P ` +
                                                   "in the page to print them all.");
    });

    window.addEventListener("afterprint", () => {
        printPrepared = false;
        printTable.replaceChildren();
    });

    // ---- Choosing a file -----------------------------------------------------------------------

    // The browser's own picker, offering .ctb and .stb files first and all files beside them;
    // the picker names the two entries itself. Cancelling it changes nothing.
    function browse() {
        ui.picker.value = "";
        ui.picker.click();
    }

    ui.picker.addEventListener("change", () => {
        if (ui.picker.files.length > 0)
            loadFile(ui.picker.files[0]);
    });

    // Dropping a file anywhere on the page loads it.
    let dragDepth = 0;
    const carriesFiles = (event) => event.dataTransfer &&
        [...event.dataTransfer.types].includes("Files");
    // With a table open, the lower part of the page compares the dropped table with it.
    const comparing = (event) => list.file !== null && hooks.compare !== null &&
        event.clientY > window.innerHeight / 2;
    document.addEventListener("dragenter", (event) => {
        if (!carriesFiles(event))
            return;
        event.preventDefault();
        dragDepth++;
        ui.drop.hidden = false;
        ui.drop.classList.toggle("two", list.file !== null && hooks.compare !== null);
        ui.dropCompare.hidden = !ui.drop.classList.contains("two");
    });
    document.addEventListener("dragover", (event) => {
        if (!carriesFiles(event))
            return;
        event.preventDefault();
        event.dataTransfer.dropEffect = "copy";
        ui.drop.classList.toggle("compare", comparing(event));
    });
    document.addEventListener("dragleave", () => {
        if (--dragDepth <= 0) {
            dragDepth = 0;
            ui.drop.hidden = true;
        }
    });
    document.addEventListener("drop", (event) => {
        dragDepth = 0;
        ui.drop.hidden = true;
        if (!event.dataTransfer || event.dataTransfer.files.length === 0)
            return;
        event.preventDefault();
        if (ui.message.open)
            return;
        if (comparing(event))
            hooks.compare(event.dataTransfer.files[0]);
        else
            loadFile(event.dataTransfer.files[0]);
    });

    // A file the system opens with the installed page (its file handlers) loads as if dropped.
    if ("launchQueue" in window) {
        window.launchQueue.setConsumer(async (params) => {
            if (!params.files || params.files.length === 0)
                return;
            await ready;
            const file = await params.files[0].getFile();
            await loadFile(file);
            // The page shows one table: the others are named as not opened, after any message
            // of the load.
            const others = params.files.length - 1;
            if (others === 0)
                return;
            if (ui.message.open)
                await new Promise((resolve) => ui.message.addEventListener("close", resolve,
                                                                            { once: true }));
            showMessage(`Only ${file.name} was opened. The other ${others === 1 ? "file was"
                : `${others} files were`} not opened: open them one at a time.`);
        });
    }

    // ---- The code page ----------------------------------------------------------------------------

    // "Automatic" (the browser's language decides, as the desktop's locale does) or one of the
    // code pages the core reads. The choice is the address's ?codepage=, so that a page started
    // anew, a new worker or a bookmark keeps it; choosing one reloads the shown table with it.
    function fillCodePages() {
        if (!core.codePages)
            return;
        const automatic = document.createElement("option");
        automatic.value = "";
        automatic.textContent = "Automatic";
        const options = core.codePages.map(({ number, name }) => {
            const option = document.createElement("option");
            option.value = String(number);
            option.textContent = `${number} ${name}`;
            return option;
        });
        ui.codePage.replaceChildren(automatic, ...options);
        const asked = new URLSearchParams(location.search).get("codepage") || "";
        ui.codePage.value = options.some((option) => option.value === asked) ? asked : "";
        ui.codePageChoice.hidden = false;
    }

    ui.codePage.addEventListener("change", async () => {
        const value = ui.codePage.value;
        const url = new URL(location.href);
        if (value)
            url.searchParams.set("codepage", value);
        else
            url.searchParams.delete("codepage");
        history.replaceState(history.state, "", url);
        await post({ type: "codepage", language: navigator.language || "", codePage: value });
        if (list.file)
            loadFile(list.file);
    });

    // ---- Views ---------------------------------------------------------------------------------

    // The list is one view; others (compare.js, chart.js) take its place and return to it.
    const views = new Map([["list", ui.listView]]);

    function showView(name) {
        for (const [key, element] of views)
            element.hidden = key !== name;
        if (name === "list") {
            layout();
            render();
        }
    }

    // ---- Contact us ----------------------------------------------------------------------------

    // The mail link answers Space as well as Enter, as a button does.
    ui.contact.addEventListener("keydown", (event) => {
        if (event.key === " ") {
            event.preventDefault();
        }
    });
    ui.contact.addEventListener("keyup", (event) => {
        if (event.key === " ") {
            event.preventDefault();
            ui.contact.click();
        }
    });

    // ---- Installed and offline -----------------------------------------------------------------

    // The service worker keeps the page's files for use without the network (sw.js).
    function registerServiceWorker() {
        if ("serviceWorker" in navigator && location.protocol !== "file:")
            navigator.serviceWorker.register("sw.js").catch(() => {});
    }

    // ---- Start -------------------------------------------------------------------------------

    window.dovadude = {
        ui, list, post, rowAt, render, fillStyleList, showListStatus, showMessage, announce, showView, views, hooks, ready, versioned,
        downloadName, save, core: () => core, newWorker, initRequest,
    };

    async function start() {
        registerServiceWorker();
        await prepareWorker();
        const started = await startWorker();
        core = started.core;
        document.title = core.caption;
        ui.caption.textContent = core.caption;
        ui.pathLabel.textContent = core.controls.IDC_STATIC;
        ui.browse.textContent = core.controls.IDC_BUTTON_BROWSE;
        ui.output.textContent = core.controls.IDC_BUTTON_OUTPUT;
        ui.contact.textContent = core.controls.IDC_BUTTON_CONTACT;
        ui.contact.href = core.mailLink;
        ui.messageCaption.textContent = core.applicationName;
        buildColumns();
        fillCodePages();
        fillStyleList();
        ui.browse.addEventListener("click", browse);
        ui.output.addEventListener("click", output);
        for (const th of ui.titles.children)
            markCutText(th);
        markReady();
        document.documentElement.dataset.ready = "true";
    }

    start().catch((error) => {
        document.documentElement.dataset.ready = "failed";
        showMessage(`The page could not start: ${error}`);
    });
})();
