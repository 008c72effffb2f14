// The page's worker: runs the core (dovadude-core.js, joined in front of this file by the page)
// so that a huge or hostile file never holds up the page. It keeps nothing between requests:
// the rows live in the page, which sends them back for Output.
"use strict";

let core = null;
let loaded = 0; // the outcome of a load that succeeded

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

async function load(id, file) {
    let outcome = core.outcomeBeforeReading(file.size);
    if (outcome !== loaded)
        return postMessage({ id, outcome });
    let bytes = new Uint8Array(0);
    let error = "";
    try {
        bytes = new Uint8Array(await file.arrayBuffer());
    } catch (failure) {
        error = failure.name || "Error";
    }
    outcome = core.outcomeOfReading(error, bytes.byteLength);
    if (outcome !== loaded)
        return postMessage({ id, outcome });
    const pointer = copyIn(bytes);
    if (!pointer)
        return postMessage({ id, outcome: core.outcomeOfReading("RangeError", bytes.byteLength) });
    const size = bytes.byteLength;
    bytes = null;
    const result = core.load(pointer, size);
    core._free(pointer);
    const reply = { id, outcome: result.outcome, rows: result.rows,
                    cells: result.cells.slice(), cellEnds: result.cellEnds.slice() };
    core.release();
    postMessage(reply, [reply.cells.buffer, reply.cellEnds.buffer]);
}

function csv(id, cells, cellEnds) {
    const cellsPointer = copyIn(cells);
    const endsPointer = copyIn(cellEnds);
    if (!cellsPointer || !endsPointer) {
        core._free(cellsPointer);
        core._free(endsPointer);
        return postMessage({ id });
    }
    const view = core.csv(cellsPointer, cells.length, endsPointer, cellEnds.length);
    core._free(cellsPointer);
    core._free(endsPointer);
    const bytes = view.slice();
    core.release();
    postMessage({ id, bytes }, [bytes.buffer]);
}

onmessage = async (event) => {
    const request = event.data;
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
            core.warmUp();
        } else if (request.type === "load") {
            await load(request.id, request.file);
        } else if (request.type === "csv") {
            csv(request.id, request.cells, request.cellEnds);
        }
    } catch (error) {
        crashed(request.id);
    }
};
