// The page's worker: runs the core (dovadude-core.js, joined in front of this file by the page)
// so that a huge or hostile file never holds up the page. It keeps the table that the list shows
// (the page asks for the cells of the rows it draws, and for Output's and the copy's text) and the
// table of the chart on show.
"use strict";

let core = null;
let loaded = 0; // the outcome of a load that succeeded
let chartTicket = 0; // the page's number for the chart whose table the core holds
let chartPages = 0;

// The core aborts when an allocation fails where it cannot report it; its state is then lost,
// and the page starts a new worker.
function crashed(id) {
    postMessage({ id, crashed: true });
    close();
}

// Copies `bytes` into WebAssembly's memory; 0 when there is no room.
function copyIn(bytes) {
    const pointer = core._malloc(Math.max(1, bytes.byteLength));
    if (pointer)
        new Uint8Array(core.HEAPU8.buffer, pointer, bytes.byteLength)
            .set(new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength));
    return pointer;
}

// The file as the core reads it: slice after slice, each copied straight into the core's memory,
// so that a file is never held whole and one that is no table is refused from its first bytes.
function fileReader(file) {
    const reader = new FileReaderSync();
    let at = 0;
    return {
        error: "",
        read(pointer, capacity) {
            if (at > 0 && at >= file.size)
                return 0;
            try {
                // A small file is read as itself: a file that is gone then fails to read (its
                // size alone may read as 0) instead of reading as empty.
                const blob = at === 0 && file.size <= capacity ? file
                    : file.slice(at, Math.min(file.size, at + capacity));
                const bytes = new Uint8Array(reader.readAsArrayBuffer(blob));
                core.HEAPU8.set(bytes, pointer);
                at += bytes.byteLength;
                return bytes.byteLength;
            } catch (failure) {
                this.error = failure.name || "Error";
                return -1;
            }
        },
    };
}

// Loads `file` for the list, with the cells of its first `firstRows` rows. A failed load leaves
// the table the list shows.
function load(id, file, firstRows) {
    const outcome = core.outcomeBeforeReading(file.size);
    if (outcome !== loaded)
        return postMessage({ id, outcome });
    const result = core.load(fileReader(file), firstRows);
    const reply = { id, outcome: result.outcome };
    if (result.outcome === loaded) {
        Object.assign(reply, { count: result.count, status: result.status,
                               first: copyRows(result.first) });
    }
    core.release();
    postMessage(reply, reply.first ? rowsTransfer(reply.first) : []);
}

function copyRows(rows) {
    return { rows: rows.rows, cells: rows.cells.slice(), cellEnds: rows.cellEnds.slice(),
             colors: rows.colors.slice(), drawingColors: rows.drawingColors.slice() };
}
const rowsTransfer = (rows) => [rows.cells.buffer, rows.cellEnds.buffer, rows.colors.buffer,
                                rows.drawingColors.buffer];

// Calls `use(pointer, count)` with the row indexes `indexes` (a Uint32Array) in the core's memory;
// null when there is no room.
function withIndexes(indexes, use) {
    const pointer = copyIn(indexes);
    if (!pointer)
        return null;
    try {
        return use(pointer, indexes.length);
    } finally {
        core._free(pointer);
    }
}

function rows(id, indexes) {
    const shown = withIndexes(indexes, (pointer, count) => copyRows(core.rows(pointer, count)));
    core.release();
    if (!shown)
        return postMessage({ id });
    postMessage({ id, rows: shown }, rowsTransfer(shown));
}

function copy(id, indexes) {
    postMessage({ id, text: withIndexes(indexes, (pointer, count) => core.copy(pointer, count)) });
}

// Both files loaded and compared by the core, which keeps them for the requests of the compare
// view that follow; each load's outcome, and the comparison when both loaded.
function compareFiles(id, first, second) {
    const before = [first, second].map((file) => core.outcomeBeforeReading(file.size));
    if (before.some((outcome) => outcome !== loaded))
        return postMessage({ id, first: before[0], second: before[1] });
    const result = core.compare(fileReader(first), fileReader(second));
    const groupSizes = result.diff ? core.groupSizes().slice() : new Uint32Array(0);
    core.release();
    postMessage({ id, first: result.first, second: result.second,
                  outOfMemory: result.outOfMemory, diff: result.diff, groupSizes },
                [groupSizes.buffer]);
}

// What the compare view draws of the comparison the core holds: each part asked for, in order.
function compared(id, parts) {
    const replies = parts.map((part) => {
        if (part.kind === "groups")
            return core.comparedGroups(part.start, part.count);
        if (part.kind === "lineweights")
            return core.comparedLineweights(part.start, part.count);
        if (part.kind === "styles")
            return core.comparedStyles(part.which, part.start, part.count);
        if (part.kind === "rows") {
            const rows = core.comparedRows(part.start, part.count);
            return { cells: rows.cells.slice(), cellEnds: rows.cellEnds.slice(),
                     kinds: rows.kinds.slice(), changed: rows.changed.slice() };
        }
        if (part.kind === "changed-rows")
            return core.changedRows(part.visibleOnly).slice();
        return null;
    });
    core.release();
    postMessage({ id, parts: replies });
}

// Pages `first` to `first + count - 1` of the chart that the page numbers `ticket`, as the bytes
// of their SVG files. A chart the core does not hold (a new one, or a new worker) is loaded
// from its file first.
function chart(id, request) {
    if (request.ticket !== chartTicket) {
        chartTicket = 0;
        const outcome = core.outcomeBeforeReading(request.file.size);
        if (outcome !== loaded)
            return postMessage({ id, outcome });
        const opened = core.chartOpen(fileReader(request.file), request.file.name, request.paper,
                                      request.layout, request.group);
        if (opened.outcome !== loaded)
            return postMessage({ id, outcome: opened.outcome });
        chartTicket = request.ticket;
        chartPages = opened.pages;
    }
    const pages = [];
    const end = Math.min(chartPages, request.first + request.count);
    for (let page = request.first; page < end; ++page)
        pages.push(core.chartPage(page).slice());
    core.release();
    postMessage({ id, outcome: loaded, pageCount: chartPages, pages },
                pages.map((bytes) => bytes.buffer));
}

// Output's bytes: of the rows at `indexes` in that order, or of every row when there are none.
function csv(id, indexes) {
    const view = indexes ? withIndexes(indexes, (pointer, count) => core.csv(pointer, count, false))
                         : core.csv(0, 0, true);
    const bytes = view && view.slice();
    core.release();
    postMessage({ id, bytes }, bytes ? [bytes.buffer] : []);
}

// One request at a time, in the order they came: those that come while the core starts wait.
let queue = Promise.resolve();
onmessage = (event) => {
    queue = queue.then(() => serve(event.data));
};

async function serve(request) {
    try {
        if (request.type === "init") {
            core = await DovadudeCore({
                instantiateWasm(imports, receive) {
                    WebAssembly.instantiate(request.module, imports)
                        .then((instance) => receive(instance, request.module));
                    return {};
                },
            });
            const codePage = core.useBrowserCodePage(request.language, request.codePage);
            const description = core.describe();
            loaded = description.loadedOutcome;
            postMessage({ id: request.id, core: description, codePage });
            if (request.warmUp !== false) {
                core.warmUp();
                postMessage({ warm: true });
            }
        } else if (request.type === "load") {
            load(request.id, request.file, request.firstRows || 0);
        } else if (request.type === "rows") {
            rows(request.id, request.rows);
        } else if (request.type === "copy") {
            copy(request.id, request.rows);
        } else if (request.type === "codepage") {
            postMessage({ id: request.id,
                          codePage: core.useBrowserCodePage(request.language, request.codePage) });
        } else if (request.type === "order") {
            const result = core.order(request.expression, request.column, request.descending);
            const rows = result.rows.slice();
            const reply = { id: request.id, rows, error: result.error, status: result.status };
            core.release();
            postMessage(reply, [rows.buffer]);
        } else if (request.type === "status") {
            postMessage({ id: request.id, status: core.status(request.shown) });
        } else if (request.type === "compare") {
            compareFiles(request.id, request.first, request.second);
        } else if (request.type === "compared") {
            compared(request.id, request.parts);
        } else if (request.type === "chart") {
            chart(request.id, request);
        } else if (request.type === "chart-close") {
            chartTicket = 0;
            core.chartClose();
            postMessage({ id: request.id });
        } else if (request.type === "csv") {
            csv(request.id, request.rows || null);
        }
    } catch (error) {
        crashed(request.id);
    }
}
