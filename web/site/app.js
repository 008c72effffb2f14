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
        wholeTexts: $("whole-texts"),
    };
    // The version of the page's files, from this script's address: every file is asked for under
    // it, so that a page never runs with files of another build (sw.js).
    const version = new URL(document.currentScript.src).searchParams.get("v") || "";
    const versioned = (name) => version ? `${name}?v=${version}` : name;

    // What the list shows: the cells of the last table that loaded, as the core made them.
    const list = {
        tableName: "",
        file: null,   // the file the rows came from, for comparing it with another
        rowCount: 0,
        cells: new Uint16Array(0),
        cellEnds: new Uint32Array(0),
        colors: new Uint32Array(0), // each row's colour, 0xRRGGBB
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
            // Not compileStreaming: it needs the server to say application/wasm, and any
            // static server is meant to do.
            fetch(versioned("dovadude-core.wasm")).then((r) => r.arrayBuffer()).then(WebAssembly.compile),
        ]);
        workerUrl = URL.createObjectURL(
            new Blob([coreScript, "\n", workerScript], { type: "text/javascript" }));
        wasmModule = module;
    }

    function startWorker() {
        worker = new Worker(workerUrl);
        worker.onmessage = (event) => {
            const reply = event.data;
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
        const params = new URLSearchParams(location.search);
        return post({
            type: "init", module: wasmModule, language: navigator.language || "",
            codePage: params.get("codepage") || "",
        });
    }

    function restartWorker() {
        if (worker)
            worker.terminate();
        const waiting = [...pending.values()];
        pending.clear();
        startWorker();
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
        const reply = await post({ type: "load", file });
        if (ticket !== loadTicket)
            return;
        ui.table.removeAttribute("aria-busy");
        const outcome = reply.crashed ? core.crashOutcome : reply.outcome;
        if (outcome === core.loadedOutcome) {
            list.tableName = file.name;
            list.file = file;
            list.rowCount = reply.rows;
            list.cells = reply.cells;
            list.cellEnds = reply.cellEnds;
            list.colors = reply.colors;
            showView("list");
            for (const hook of hooks.loaded)
                hook(file);
        }
        fillStyleList();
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
        const reply = await post({ type: "csv", cells: list.cells, cellEnds: list.cellEnds });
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
        let width = 0;
        core.columns.forEach((column, index) => {
            const col = document.createElement("col");
            col.style.width = `${column.width}px`;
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
            ui.titles.append(th);
            width += column.width;
        });
        columnCount = core.columns.length;
        ui.table.setAttribute("aria-colcount", columnCount);
        ui.table.style.width = `${width}px`;
        ui.sizer.style.width = `${width}px`;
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

    function cellText(row, column) {
        const index = row * columnCount + column;
        const begin = index === 0 ? 0 : list.cellEnds[index - 1];
        return utf16.decode(list.cells.subarray(begin, list.cellEnds[index]));
    }

    // The Color column shows a square of the style's colour before its text, but none for "Use
    // object color" (0xFFFFFF, the one colour the column names so). The square is hidden from
    // assistive technology: the cell reads as its text alone.
    const colorColumn = 2;
    const useObjectColor = 0xFFFFFF;

    function fillCell(td, row, column) {
        const text = cellText(row, column);
        if (column !== colorColumn) {
            td.textContent = text;
            return;
        }
        const color = list.colors[row];
        if (color === undefined || color === useObjectColor) {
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
        shown.forEach((tr, i) => {
            const row = list.first + i;
            if (tr.rowNumber !== row || tr.cellsVersion !== list.cells) {
                tr.rowNumber = row;
                tr.cellsVersion = list.cells;
                tr.setAttribute("aria-rowindex", row + 2);
                tr.dataset.row = row;
                for (let c = 0; c < columnCount; ++c)
                    fillCell(tr.children[c], row, c);
            }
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
            const text = selectedText();
            if (text && navigator.clipboard)
                navigator.clipboard.writeText(text).catch(() => {});
        } else {
            return;
        }
        event.preventDefault();
    });

    // The selected rows as tab-separated text, as the desktop copies them (CopiedRowsText): the
    // titles, then each selected row in list order, every line ended by "\n", a tab or line break
    // inside a text made a space. Nothing when no row is selected.
    function selectedText() {
        const flat = (text) => text.replace(/[\t\n\r\v\f\u0085\u2028\u2029]/g, " ");
        const lines = [];
        for (let row = 0; row < list.rowCount; ++row) {
            if (!list.selected[row])
                continue;
            const cells = [];
            for (let c = 0; c < columnCount; ++c)
                cells.push(flat(cellText(row, c)));
            lines.push(cells.join("\t"));
        }
        if (lines.length === 0)
            return "";
        lines.unshift(core.columns.map((column) => flat(column.title)).join("\t"));
        return lines.join("\n") + "\n";
    }

    // The browser's own Copy (its menu) while the list has the focus gives the same text.
    document.addEventListener("copy", (event) => {
        if (document.activeElement !== ui.table)
            return;
        const text = selectedText();
        if (!text)
            return;
        event.clipboardData.setData("text/plain", text);
        event.preventDefault();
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
            loadFile(await params.files[0].getFile());
        });
    }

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
        ui, list, post, showMessage, announce, showView, views, hooks, ready, versioned,
        downloadName, save, core: () => core,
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
