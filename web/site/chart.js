// The open table's pen chart in place of the list: the worker lays it out with the core's chart
// (that of `dovadude-cli chart`) and gives each page as the bytes of its SVG file; this file
// draws the pages, downloads them as they are, and lets the browser's Print print them, one page
// per sheet (style.css).
"use strict";

(() => {
    const app = window.dovadude;
    const $ = (id) => document.getElementById(id);
    const ui = {
        button: $("chart"), view: $("chart-view"), caption: $("chart-caption"),
        summary: $("chart-summary"), paper: $("chart-paper"), layout: $("chart-layout"),
        group: $("chart-group"), download: $("chart-download"),
        print: $("chart-print"), back: $("chart-back"), pages: $("chart-pages"),
        zoomOut: $("chart-zoom-out"), zoomFit: $("chart-zoom-fit"), zoomIn: $("chart-zoom-in"),
    };
    // As the core numbers them; the class names the print style sheet's page size.
    const papers = [{ name: "A4", className: "a4", width: 210, height: 297 },
                    { name: "Letter", className: "letter", width: 215.9, height: 279.4 },
                    { name: "A3", className: "a3", width: 297, height: 420 }];
    // Pages asked of the worker at a time.
    const batch = 8;
    // A chart of up to this many pages is drawn whole at once; a longer one as its pages come
    // into view (and whole before Print or Download).
    const drawnAtOnce = 60;
    // A chart of more pages than this is not shown: its places alone would hold the page up
    // (dovadude-cli chart writes it). Print and Download ask first beyond `askBeyond` pages.
    // Tests may lower both.
    const limits = window.dovadudeChartLimits = { mostPages: 25000, askBeyond: 500 };
    const utf8 = new TextDecoder("utf-8");
    // { ticket, file, name, paper, layout, group, pageCount, svgs, asked, elements }
    let chart = null;
    let nextTicket = 1;

    // From the button pressed to the chart drawn, for the tests and for measuring.
    window.dovadudeCharts = [];

    function failed(reply) {
        const core = app.core();
        if (reply.crashed)
            app.showMessage(core.messages[core.crashOutcome]);
        else if (reply.outcome !== core.loadedOutcome)
            app.showMessage(core.messages[reply.outcome]);
        else
            return false;
        return true;
    }

    // ---- Pages ---------------------------------------------------------------------------------

    function drawPage(state, index, bytes) {
        state.svgs[index] = bytes;
        const element = state.elements[index];
        if (!element || element.firstChild)
            return;
        // The page's own parser takes the document from its <svg> on (the XML declaration is
        // no markup for it); the chart's texts are escaped, and the page runs no inline script.
        const text = utf8.decode(bytes);
        element.innerHTML = text.slice(text.indexOf("<svg"));
        element.classList.add("drawn");
    }

    // The batch of pages that holds `index`, asked of the worker once; false when it failed.
    function fetchPages(state, index) {
        const first = index - index % batch;
        if (!state.asked.has(first)) {
            state.asked.set(first, app.post({
                type: "chart", ticket: state.ticket, file: state.file, paper: state.paper,
                layout: state.layout, group: state.group, first, count: batch,
            }).then((reply) => {
                if (state !== chart)
                    return false;
                if (failed(reply)) {
                    state.asked.delete(first);
                    return false;
                }
                if (first === 0 && state.elements.length === 0) {
                    state.pageCount = reply.pageCount;
                    if (state.pageCount > limits.mostPages) {
                        state.tooLarge = true;
                        return false;
                    }
                    placePages(state);
                }
                reply.pages.forEach((bytes, i) => drawPage(state, first + i, bytes));
                return true;
            }));
        }
        return state.asked.get(first);
    }

    // Every page, drawn; a long chart says how far it got.
    async function fetchAll(state) {
        const summary = ui.summary.textContent;
        for (let first = 0; first < state.pageCount; first += batch) {
            if (state.pageCount > drawnAtOnce && state === chart)
                ui.summary.textContent = `${summary}: drawing page ${first + 1}`;
            if (!await fetchPages(state, first))
                return false;
        }
        if (state === chart)
            ui.summary.textContent = summary;
        return true;
    }

    // Pages of a long chart are asked for as they come near the view.
    const observer = new IntersectionObserver((entries) => {
        for (const entry of entries) {
            if (!entry.isIntersecting || !chart)
                continue;
            const index = Number(entry.target.dataset.page);
            observer.unobserve(entry.target);
            // Not a page of a chart that is being replaced (another paper).
            if (chart.elements[index] === entry.target)
                fetchPages(chart, index);
        }
    }, { root: ui.pages, rootMargin: "100% 0px" });

    function placePages(state) {
        observer.disconnect();
        const paper = papers[state.paper];
        state.elements = [];
        for (let index = 0; index < state.pageCount; ++index) {
            const element = document.createElement("div");
            element.className = `chart-page ${paper.className}`;
            element.dataset.page = index;
            element.setAttribute("role", "group");
            element.setAttribute("aria-label", `Page ${index + 1} of ${state.pageCount}`);
            element.style.aspectRatio = `${paper.width} / ${paper.height}`;
            state.elements.push(element);
        }
        // Not replaceChildren(...elements): a long chart's pages would overflow the call stack.
        const fragment = document.createDocumentFragment();
        for (const element of state.elements)
            fragment.append(element);
        ui.pages.replaceChildren(fragment);
    }

    // ---- Opening -------------------------------------------------------------------------------

    // The paper, the layout (0 rows, 1 tiles) and the grouping the view's controls ask for.
    function chosen() {
        return { paper: Number(ui.paper.value), layout: Number(ui.layout.value),
                 group: ui.group.checked };
    }

    function showChoice(choice) {
        ui.paper.value = String(choice.paper);
        ui.layout.value = String(choice.layout);
        ui.group.checked = choice.group;
    }

    async function open({ paper, layout, group }) {
        const file = app.list.file;
        if (!file)
            return;
        const started = performance.now();
        const state = { ticket: nextTicket++, file, name: app.list.tableName, paper, layout, group,
                        pageCount: 0, svgs: [], asked: new Map(), elements: [] };
        const previous = chart;
        chart = state;
        app.announce(`Drawing the pen chart of ${state.name}`);
        ui.button.setAttribute("aria-busy", "true");
        let ok = false;
        try {
            ok = await fetchPages(state, 0);
        } finally {
            ui.button.removeAttribute("aria-busy");
        }
        if (state !== chart)
            return;
        if (!ok) {
            chart = previous;
            if (state.tooLarge) {
                app.post({ type: "chart-close" });
                app.showMessage(`The pen chart of ${state.name} would take ` +
                                `${state.pageCount.toLocaleString("en")} pages, more than this ` +
                                `page shows (${limits.mostPages.toLocaleString("en")}). ` +
                                "dovadude-cli chart writes it as a PDF.");
            }
            if (previous)
                showChoice(previous);
            window.dovadudeCharts.push({ name: state.name,
                                         outcome: state.tooLarge ? "too large" : "failed",
                                         ms: performance.now() - started });
            return;
        }
        showChoice(state);
        ui.caption.textContent = `Pen chart: ${state.name}`;
        const pages = `${state.pageCount} page${state.pageCount === 1 ? "" : "s"}`;
        ui.summary.textContent = `${pages}, ${papers[paper].name}` +
            (layout === 1 ? ", tiles" : "") + (group ? ", alike styles grouped" : "");
        const wasShown = !ui.view.hidden;
        app.showView("chart");
        if (!wasShown) {
            ui.pages.scrollTop = 0;
            ui.back.focus();
        }
        if (state.pageCount <= drawnAtOnce)
            await fetchAll(state);
        else
            for (const element of state.elements)
                if (!element.firstChild)
                    observer.observe(element);
        if (state !== chart)
            return;
        app.announce(`Pen chart: ${pages}`);
        requestAnimationFrame(() => {
            window.dovadudeCharts.push({ name: state.name, outcome: "drawn", pages: state.pageCount,
                                         paper: papers[paper].name, layout, group,
                                         ms: performance.now() - started });
        });
    }

    function leave() {
        if (ui.view.hidden)
            return;
        app.showView("list");
        app.ui.table.focus();
    }

    // ---- Download and print --------------------------------------------------------------------

    // Each page as its own SVG file, as dovadude-cli chart writes them: NAME-chart.svg for a
    // chart of one page, else NAME-chart-1.svg, NAME-chart-2.svg, ...
    async function download() {
        const state = chart;
        if (!state || !confirmLong(state, `Download ${state.pageCount.toLocaleString("en")} ` +
                                          "SVG files, one for each page of the chart?"))
            return;
        if (!await fetchAll(state))
            return;
        const dot = state.name.lastIndexOf(".");
        const stem = `${dot > 0 ? state.name.slice(0, dot) : state.name}-chart`;
        for (let index = 0; index < state.pageCount; ++index) {
            const suffix = state.pageCount === 1 ? ".svg" : `-${index + 1}.svg`;
            app.save(state.svgs[index], "image/svg+xml", app.downloadName(stem, suffix));
        }
    }

    // A very long chart takes a while to make and many sheets or files: the user says so first.
    function confirmLong(state, question) {
        return state.pageCount <= limits.askBeyond || window.confirm(question);
    }

    // Every page is drawn first: a long chart draws its pages only as they come into view, and
    // the browser prints what is drawn. A second request while the first prepares is the same one.
    let preparing = false;
    async function print() {
        const state = chart;
        if (!state || preparing)
            return;
        if (!confirmLong(state, `Print ${state.pageCount.toLocaleString("en")} pages of the ` +
                                "pen chart?"))
            return;
        preparing = true;
        app.announce(`Preparing ${state.pageCount} page${state.pageCount === 1 ? "" : "s"}`);
        ui.print.setAttribute("aria-busy", "true");
        const ok = await fetchAll(state);
        ui.print.removeAttribute("aria-busy");
        preparing = false;
        if (ok && state === chart)
            window.print();
    }

    // ---- Zoom ----------------------------------------------------------------------------------

    // 1: every page as wide as the view (never wider than its paper on a screen of 96 dpi);
    // otherwise that many times as wide. A pinch, Ctrl with the wheel (a touchpad's pinch), the
    // buttons and the keys + - 0 set it; what was under the fingers or the pointer stays there.
    const zoomLimits = { least: 0.5, most: 6, step: 1.25 };
    let zoom = 1;

    function setZoom(next, anchor) {
        next = Math.min(zoomLimits.most, Math.max(zoomLimits.least, next));
        if (Math.abs(next - 1) < 0.02)
            next = 1;
        const view = ui.pages;
        const box = view.getBoundingClientRect();
        const x = (anchor ? anchor.x - box.left : view.clientWidth / 2);
        const y = (anchor ? anchor.y - box.top : view.clientHeight / 2);
        const across = (view.scrollLeft + x) / view.scrollWidth;
        const down = (view.scrollTop + y) / view.scrollHeight;
        zoom = next;
        view.style.setProperty("--chart-zoom", String(zoom));
        view.classList.toggle("zoomed", zoom !== 1);
        view.scrollLeft = across * view.scrollWidth - x;
        view.scrollTop = down * view.scrollHeight - y;
        ui.zoomFit.setAttribute("aria-pressed", String(zoom === 1));
        ui.zoomOut.disabled = zoom <= zoomLimits.least;
        ui.zoomIn.disabled = zoom >= zoomLimits.most;
    }

    let pinch = null; // { spread, zoom } when two fingers went down
    const spread = (touches) => Math.hypot(touches[0].clientX - touches[1].clientX,
                                           touches[0].clientY - touches[1].clientY);
    ui.pages.addEventListener("touchstart", (event) => {
        pinch = event.touches.length === 2 ? { spread: spread(event.touches), zoom } : null;
    }, { passive: true });
    ui.pages.addEventListener("touchmove", (event) => {
        if (!pinch || event.touches.length !== 2)
            return;
        if (event.cancelable)
            event.preventDefault();
        const [a, b] = event.touches;
        if (pinch.spread > 0)
            setZoom(pinch.zoom * spread(event.touches) / pinch.spread,
                    { x: (a.clientX + b.clientX) / 2, y: (a.clientY + b.clientY) / 2 });
    }, { passive: false });
    ui.pages.addEventListener("touchend", (event) => {
        if (event.touches.length < 2)
            pinch = null;
    });
    ui.pages.addEventListener("touchcancel", () => { pinch = null; });
    ui.pages.addEventListener("wheel", (event) => {
        if (!event.ctrlKey)
            return;
        event.preventDefault();
        setZoom(zoom * Math.exp(-event.deltaY / 300), { x: event.clientX, y: event.clientY });
    }, { passive: false });
    ui.zoomIn.addEventListener("click", () => setZoom(zoom * zoomLimits.step));
    ui.zoomOut.addEventListener("click", () => setZoom(zoom / zoomLimits.step));
    ui.zoomFit.addEventListener("click", () => setZoom(1));

    // ---- Wiring --------------------------------------------------------------------------------

    app.views.set("chart", ui.view);
    app.hooks.loaded.push(() => {
        ui.button.hidden = false;
        // A new table: the chart of the last one is gone, in the page and in the worker.
        if (chart) {
            chart = null;
            observer.disconnect();
            ui.pages.replaceChildren();
            app.post({ type: "chart-close" });
        }
    });
    // The chart of the open table is drawn once; the button shows it again (or, while it is
    // still being made, waits for it).
    ui.button.addEventListener("click", () => {
        if (!chart || chart.file !== app.list.file) {
            open(chosen());
        } else if (chart.elements.length > 0) {
            app.showView("chart");
            ui.back.focus();
        }
    });
    for (const control of [ui.paper, ui.layout, ui.group])
        control.addEventListener("change", () => open(chosen()));
    ui.download.addEventListener("click", download);
    ui.print.addEventListener("click", print);
    ui.back.addEventListener("click", leave);
    ui.view.addEventListener("keydown", (event) => {
        if (event.key === "Escape") {
            event.preventDefault();
            leave();
            return;
        }
        // + - 0 zoom, except where they are typed or choose (the selects' own letters).
        const keys = { "+": () => zoom * zoomLimits.step, "=": () => zoom * zoomLimits.step,
                       "-": () => zoom / zoomLimits.step, "0": () => 1 };
        if (!keys[event.key] || event.ctrlKey || event.metaKey || event.altKey ||
            event.target.closest("select, input"))
            return;
        event.preventDefault();
        setZoom(keys[event.key]());
    });
    // The browser's own shortcut for Print, while the chart is shown, prints all of it too.
    document.addEventListener("keydown", (event) => {
        if (ui.view.hidden || !(event.ctrlKey || event.metaKey) || event.altKey ||
            event.key.toLowerCase() !== "p")
            return;
        event.preventDefault();
        print();
    });
})();
