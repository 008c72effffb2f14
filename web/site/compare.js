// Comparing the open table with a second one. A worker of this view's own loads both and compares
// them with the core's comparison (that of `dovadude-cli diff`), and keeps them: this file asks it
// for the rows in view only. The view opens on the changes grouped, as `diff` writes them, each
// group one row that opens to its styles; "Side by side" shows the two lists row against row.
// A new comparison, or leaving the view, ends the worker and whatever it was doing.
"use strict";

(() => {
    const app = window.dovadude;
    const $ = (id) => document.getElementById(id);
    const ui = {
        button: $("compare"), picker: $("compare-picker"), view: $("compare-view"),
        caption: $("compare-caption"), back: $("compare-back"), summary: $("compare-summary"),
        visibleChoice: $("compare-visible-choice"), visible: $("compare-visible"),
        visibleText: $("compare-visible-text"),
        scroll: $("compare-scroll"), sizer: $("compare-sizer"), groups: $("compare-groups"),
        sideToggle: $("compare-side-toggle"), previous: $("compare-previous"), next: $("compare-next"),
        side: $("compare-side"), sideSizer: $("compare-side-sizer"), sideTable: $("compare-side-table"),
        sideColumns: $("compare-side-columns"), sideTitles: $("compare-side-titles"),
        sideRows: $("compare-side-rows"),
    };
    const arrow = " \u2192 ";
    const narrow = window.matchMedia("(max-width: 600px)");
    let ticket = 0;
    // The comparison on show: { first, second, diff, groupSizes, expanded: Map(entry -> styles),
    // changed: { all, visible } rows of the side-by-side view, current: its row at a change }.
    let shown = null;

    // ---- The view's own worker -----------------------------------------------------------------

    let worker = null;
    let nextId = 1;
    const pending = new Map();

    function stopWorker() {
        if (worker)
            worker.terminate();
        worker = null;
        for (const resolve of pending.values())
            resolve({ cancelled: true });
        pending.clear();
    }

    function ask(request) {
        if (!worker)
            return Promise.resolve({ cancelled: true });
        request.id = nextId++;
        return new Promise((resolve) => {
            pending.set(request.id, resolve);
            worker.postMessage(request);
        });
    }

    function startWorker() {
        stopWorker();
        worker = app.newWorker();
        worker.onmessage = (event) => {
            const resolve = pending.get(event.data.id);
            if (!resolve)
                return;
            pending.delete(event.data.id);
            if (event.data.crashed)
                stopWorker();
            resolve(event.data);
        };
        // A worker that dies outside the core (out of memory for it, say) fails what it was asked.
        worker.onerror = (event) => {
            event.preventDefault();
            const waiting = [...pending.values()];
            pending.clear();
            stopWorker();
            for (const resolve of waiting)
                resolve({ crashed: true });
        };
        return ask({ ...app.initRequest(), warmUp: false });
    }

    // ---- Texts, as dovadude-cli diff writes them -----------------------------------------------

    const count = (n, one, many) => `${n} ${n === 1 ? one : many}`;

    function summaryText(diff) {
        if (diff.same)
            return "The tables are the same.";
        let text = `${count(diff.changed, "style", "styles")} changed, ${diff.added} added, ` +
            `${diff.removed} removed; lineweight table ` +
            `${diff.lineweightTableChanged ? "changed" : "unchanged"}`;
        if (diff.tableSettingsChanged)
            text += "; table settings changed";
        if (diff.kindsDiffer)
            text += "; kinds differ";
        return text;
    }

    // A stored real as the CLI writes it: the shortest text that reads back the same, with ".0"
    // on a whole number.
    function realText(value) {
        if (typeof value !== "number")
            return value;
        if (Object.is(value, -0))
            return "-0.0";
        return Number.isInteger(value) && Math.abs(value) < 1e17 ? `${value}.0` : String(value);
    }

    const quoted = (text) => `"${text}"`;

    // A stored value of a field the list does not show.
    function valueText(kind, value) {
        switch (kind) {
        case "text":
            return quoted(value);
        case "flag":
            return value ? "true" : "false";
        case "real":
            return realText(value);
        case "color": {
            const bits = value >>> 0;
            const rgb = (bits & 0xFFFFFF).toString(16).toUpperCase().padStart(6, "0");
            return `${bits} (#${rgb}, top byte ${bits >>> 24})`;
        }
        default:
            return String(value);
        }
    }

    const unitsName = (units) => units === 1 ? "inches" : "millimetres";

    // The table's own changes; with `visibleOnly`, only what the list shows of them.
    function tableLines(diff, visibleOnly) {
        const lines = [];
        if (diff.kindsDiffer)
            lines.push(`The first table is ${diff.firstKind}, the second ${diff.secondKind}; ` +
                       "styles are paired by name");
        else if (diff.aciTableAvailable && !visibleOnly)
            lines.push(`aci_table_available: ${diff.aciTableAvailable.old}${arrow}` +
                       `${diff.aciTableAvailable.new}`);
        const units = diff.units;
        if (units) {
            const visible = unitsName(units.old) !== unitsName(units.new);
            if (visible || !visibleOnly)
                lines.push(`custom_lineweight_display_units: ${units.old}${arrow}${units.new} ` +
                           (visible ? `(${unitsName(units.old)}${arrow}${unitsName(units.new)})`
                                    : "(not visible in the list)"));
        }
        if (visibleOnly)
            return lines;
        if (diff.description)
            lines.push(`description: ${quoted(diff.description.old)}${arrow}` +
                       `${quoted(diff.description.new)}`);
        if (diff.scaleFactor)
            lines.push(`scale_factor: ${realText(diff.scaleFactor.old)}${arrow}` +
                       `${realText(diff.scaleFactor.new)}`);
        if (diff.applyFactor)
            lines.push(`apply_factor: ${diff.applyFactor.old}${arrow}${diff.applyFactor.new}`);
        return lines;
    }

    function lineweightText(change) {
        const what = change.old === null ? `added ${realText(change.new)}`
            : change.new === null ? `removed ${realText(change.old)}`
            : `${realText(change.old)}${arrow}${realText(change.new)}`;
        return `custom_lineweights, lineweight ${change.lineweight}: ${what}`;
    }

    const styleLabel = (style) =>
        `Style ${quoted(style.name)}${style.color !== undefined ? ` (color ${style.color})` : ""}`;

    function groupText(group) {
        const mark = group.shown ? "" : group.partly ? " (not all in the list)" : " (not in the list)";
        const values = group.shown && group.kind !== "text"
            ? `${group.old}${arrow}${group.new}`
            : group.shown ? `${quoted(group.old)}${arrow}${quoted(group.new)}`
            : `${valueText(group.kind, group.old)}${arrow}${valueText(group.kind, group.new)}`;
        if (group.count === 1)
            return `${styleLabel(group.style)}: ${group.field}: ${values}${mark}`;
        return `${group.field}: ${values} in ${group.count} styles${mark}`;
    }

    // ---- The grouped summary: its entries ------------------------------------------------------

    // The entries of the summary, in order: the table's own changes, the custom lineweights, the
    // added and the removed styles, the groups, and what the visible-only switch leaves out.
    // Entries that hold more than one style open to them.
    function entries() {
        const { diff, groupSizes } = shown;
        const visibleOnly = ui.visible.checked;
        if (visibleOnly && !diff.shownChanges && !diff.same)
            return { table: [], lineweights: 0, added: 0, removed: 0, groups: 0, trailer: [
                "No difference that the list shows; " +
                `${count(diff.hiddenChanges, "change", "changes")} not visible in the list`] };
        return {
            table: tableLines(diff, visibleOnly),
            lineweights: visibleOnly ? 0 : diff.lineweights,
            added: diff.added > 0 ? 1 : 0,
            removed: diff.removed > 0 ? 1 : 0,
            groups: visibleOnly ? diff.shownGroups : groupSizes.length,
            trailer: visibleOnly && diff.hiddenChanges > 0
                ? [`and ${count(diff.hiddenChanges, "change", "changes")} not visible in the list`]
                : [],
        };
    }

    // What entry `index` is: its kind and, for the styles it opens to, its styles' number.
    function entryAt(parts, index) {
        let at = index;
        if (at < parts.table.length)
            return { kind: "table", text: parts.table[at] };
        at -= parts.table.length;
        if (at < parts.lineweights)
            return { kind: "lineweight", at };
        at -= parts.lineweights;
        if (at < parts.added)
            return { kind: "styles", which: -1, styles: shown.diff.added, change: "added" };
        at -= parts.added;
        if (at < parts.removed)
            return { kind: "styles", which: -2, styles: shown.diff.removed, change: "removed" };
        at -= parts.removed;
        if (at < parts.groups)
            return { kind: "group", which: at, styles: shown.groupSizes[at] };
        at -= parts.groups;
        return { kind: "left-out", text: parts.trailer[at] };
    }

    const entryCount = (parts) => parts.table.length + parts.lineweights + parts.added +
        parts.removed + parts.groups + parts.trailer.length;

    // The opened entries in order, each with its number of styles.
    const openedEntries = () => [...shown.expanded.entries()].sort((a, b) => a[0] - b[0]);

    function summaryRowCount(parts) {
        let rows = entryCount(parts);
        for (const [entry, styles] of openedEntries())
            if (entry < entryCount(parts))
                rows += styles;
        return rows;
    }

    // Row `row` of the summary: an entry (style -1), or the style-th style of an opened one.
    function locate(opened, row) {
        let before = 0; // the styles' rows above
        for (const [entry, styles] of opened) {
            if (row <= entry + before)
                return { entry: row - before, style: -1 };
            if (row <= entry + before + styles)
                return { entry, style: row - before - entry - 1 };
            before += styles;
        }
        return { entry: row - before, style: -1 };
    }

    // ---- Drawing only what is in view ----------------------------------------------------------

    // The tallest sizer the browser lays out reliably; longer views map their scroll position
    // onto the rows in proportion.
    const tallest = 8000000;

    // Rows of one height in a scrolled view whose drawn rows stay at its top (position: sticky):
    // the sizer is as tall as all rows would be, and the rows drawn follow the scroll position.
    function virtualView(scroller, sizer, rowHeight, headerHeight, draw) {
        const view = { count: 0, first: -1, drawing: 0 };
        view.inView = () =>
            Math.max(1, Math.floor((scroller.clientHeight - headerHeight()) / rowHeight()));
        view.lastFirst = () => Math.max(0, view.count - view.inView());
        view.firstAt = () => {
            const room = sizer.offsetHeight - scroller.clientHeight;
            return room <= 0 ? 0
                : Math.min(view.lastFirst(), Math.round(scroller.scrollTop / room * view.lastFirst()));
        };
        view.resize = (count) => {
            view.count = count;
            sizer.style.height = `${headerHeight() + Math.min(tallest, count * rowHeight())}px`;
        };
        view.scrollTo = (first) => {
            const room = sizer.offsetHeight - scroller.clientHeight;
            const last = view.lastFirst();
            scroller.scrollTop = last === 0 ? 0 : Math.ceil(first / last * room);
        };
        view.redraw = async (force) => {
            if (!shown || scroller.hidden || scroller.clientHeight === 0)
                return;
            const first = view.firstAt();
            if (!force && first === view.first)
                return;
            view.first = first;
            const mine = ++view.drawing;
            const count = Math.min(view.inView(), view.count - first);
            await draw(first, count, () => mine === view.drawing);
        };
        scroller.addEventListener("scroll", () => view.redraw(false));
        new ResizeObserver(() => view.redraw(true)).observe(scroller);
        return view;
    }

    const groupRowHeight = () => 24;
    const summaryView = virtualView(ui.scroll, ui.sizer, groupRowHeight, () => 0, drawSummary);

    // The rows `first` to `first + count - 1` of the summary, asked of the worker in one request.
    async function drawSummary(first, rowCount, current) {
        const parts = entries();
        const opened = openedEntries().filter(([entry]) => entry < entryCount(parts));
        const rows = [];
        const asked = [];
        // Consecutive rows of one kind are asked for together.
        const want = (kind, extra, at) => {
            const last = asked.at(-1);
            if (last && last.kind === kind && last.which === extra &&
                last.start + last.count === at) {
                last.count++;
            } else {
                asked.push({ kind, which: extra, start: at, count: 1 });
            }
            return [asked.length - 1, asked.at(-1).count - 1];
        };
        for (let row = first; row < first + rowCount; ++row) {
            const { entry, style } = locate(opened, row);
            const what = entryAt(parts, entry);
            const item = { entry, style, what };
            if (style >= 0)
                item.from = want("styles", what.which, style);
            else if (what.kind === "lineweight")
                item.from = want("lineweights", undefined, what.at);
            else if (what.kind === "group")
                item.from = want("groups", undefined, what.which);
            else if (what.kind === "styles" && what.styles === 1)
                item.from = want("styles", what.which, 0);
            rows.push(item);
        }
        const reply = asked.length > 0 ? await ask({ type: "compared", parts: asked })
                                       : { parts: [] };
        if (!current() || !reply.parts)
            return;
        const items = rows.map((item, index) => {
            const li = document.createElement("li");
            li.setAttribute("aria-setsize", String(summaryView.count));
            li.setAttribute("aria-posinset", String(first + index + 1));
            const data = item.from ? reply.parts[item.from[0]][item.from[1]] : null;
            const { what } = item;
            let text = "", styles = 0;
            if (item.style >= 0) {
                li.className = "style";
                text = styleLabel(data);
            } else if (what.kind === "table" || what.kind === "left-out") {
                li.className = what.kind;
                text = what.text;
            } else if (what.kind === "lineweight") {
                text = lineweightText(data);
            } else if (what.kind === "styles") {
                styles = what.styles;
                text = styles === 1 ? `${styleLabel(data)} ${what.change}`
                                    : `${count(styles, "style", "styles")} ${what.change}`;
            } else if (what.kind === "group") {
                styles = data.count;
                text = groupText(data);
            }
            if (styles > 1) {
                const button = document.createElement("button");
                button.type = "button";
                button.textContent = text;
                button.dataset.entry = String(item.entry);
                button.dataset.styles = String(styles);
                button.setAttribute("aria-expanded", String(shown.expanded.has(item.entry)));
                li.append(button);
            } else {
                li.textContent = text;
            }
            return li;
        });
        // The focus stays on the entry it was on, where that is still drawn.
        const focused = document.activeElement && ui.groups.contains(document.activeElement)
            ? document.activeElement.dataset.entry : undefined;
        ui.groups.replaceChildren(...items);
        ui.view.dataset.drawn = "true";
        if (focused !== undefined) {
            const again = ui.groups.querySelector(`button[data-entry="${focused}"]`);
            (again || ui.scroll).focus({ preventScroll: true });
        }
    }

    function refreshSummary() {
        summaryView.resize(summaryRowCount(entries()));
        summaryView.redraw(true);
    }

    ui.groups.addEventListener("click", (event) => {
        const button = event.target.closest("button[data-entry]");
        if (!button || !shown)
            return;
        const entry = Number(button.dataset.entry);
        if (shown.expanded.has(entry))
            shown.expanded.delete(entry);
        else
            shown.expanded.set(entry, Number(button.dataset.styles));
        refreshSummary();
    });

    // ---- Side by side --------------------------------------------------------------------------

    const sideRowHeight = () => 22;
    const sideView = virtualView(ui.side, ui.sideSizer, sideRowHeight,
                                 () => ui.sideTitles.offsetHeight || 22, drawSide);
    const rowKinds = ["", "changed", "changed (not in the list)", "removed", "added"];
    const rowClasses = ["same", "changed", "hidden-change", "removed", "added"];
    const utf16 = new TextDecoder("utf-16le");

    function buildSideTitles() {
        const columns = app.core().columns;
        const cols = [document.createElement("col")];
        cols[0].style.width = "170px";
        const titles = [document.createElement("th")];
        titles[0].scope = "col";
        titles[0].textContent = "Change";
        for (const [side, name] of [["first", shown.first], ["second", shown.second]]) {
            columns.forEach((column, index) => {
                const col = document.createElement("col");
                col.style.width = `${Math.max(60, Math.round(column.width * 1.3))}px`;
                cols.push(col);
                const th = document.createElement("th");
                th.scope = "col";
                th.className = side === "second" && index === 0 ? "second second-start" : side;
                th.textContent = column.title;
                th.setAttribute("aria-label", `${column.title}, ${name}`);
                th.title = name;
                titles.push(th);
            });
        }
        ui.sideColumns.replaceChildren(...cols);
        ui.sideTitles.replaceChildren(...titles);
        ui.sideTable.setAttribute("aria-rowcount", String(shown.diff.rows + 1));
    }

    async function drawSide(first, count, current) {
        const reply = await ask({ type: "compared", parts: [{ kind: "rows", start: first, count }] });
        if (!current() || !reply.parts)
            return;
        const rows = reply.parts[0];
        const columns = app.core().columns.length;
        const trs = [];
        for (let row = 0; row < rows.kinds.length; ++row) {
            const position = first + row;
            const tr = document.createElement("tr");
            tr.className = rowClasses[rows.kinds[row]];
            tr.setAttribute("aria-rowindex", String(position + 2));
            if (shown.current === position)
                tr.classList.add("current");
            const mark = document.createElement("td");
            mark.className = "mark";
            // Rows of colour-dependent tables pair by colour number.
            mark.textContent = [shown.diff.byPosition ? `color ${position + 1}` : "",
                                rowKinds[rows.kinds[row]]].filter(Boolean).join(", ");
            tr.append(mark);
            for (let cell = 0; cell < 2 * columns; ++cell) {
                const at = row * 2 * columns + cell;
                const begin = at === 0 ? 0 : rows.cellEnds[at - 1];
                const td = document.createElement("td");
                const column = cell % columns;
                td.className = cell < columns ? "first" : "second";
                if (cell === columns)
                    td.classList.add("second-start");
                if (rows.changed[row] & (1 << column))
                    td.classList.add("changed");
                td.textContent = utf16.decode(rows.cells.subarray(begin, rows.cellEnds[at]));
                tr.append(td);
            }
            trs.push(tr);
        }
        ui.sideRows.replaceChildren(...trs);
        ui.view.dataset.drawn = "true";
    }

    const sideShown = () => shown !== null && shown.side && !narrow.matches;

    // Shows the summary or the two lists, as chosen and as the screen allows.
    function showChosenView() {
        const side = sideShown();
        ui.view.classList.toggle("side", side);
        ui.sideToggle.setAttribute("aria-pressed", String(shown !== null && shown.side));
        ui.scroll.hidden = side;
        ui.side.hidden = !side;
        if (side) {
            sideView.resize(shown.diff.rows);
            sideView.redraw(true);
        } else {
            refreshSummary();
        }
    }

    // The rows that differ, as the switch chooses them; asked of the worker once each.
    async function changedRows() {
        const key = ui.visible.checked ? "visible" : "all";
        if (!shown.changed[key]) {
            const reply = await ask({ type: "compared",
                                      parts: [{ kind: "changed-rows", visibleOnly: key === "visible" }] });
            if (!reply.parts)
                return null;
            shown.changed[key] = reply.parts[0];
        }
        return shown.changed[key];
    }

    // Moves to the next (`step` 1) or the previous (-1) change after the current one.
    async function moveToChange(step) {
        if (!sideShown())
            return;
        const rows = await changedRows();
        if (!rows || !sideShown())
            return;
        if (rows.length === 0) {
            app.announce("No changes");
            return;
        }
        const from = shown.current ?? (step > 0 ? -1 : shown.diff.rows);
        // The first changed row past `from`, by halving.
        let low = 0, high = rows.length;
        while (low < high) {
            const middle = (low + high) >> 1;
            if (step > 0 ? rows[middle] <= from : rows[middle] < from)
                low = middle + 1;
            else
                high = middle;
        }
        const index = step > 0 ? low : low - 1;
        if (index < 0 || index >= rows.length) {
            app.announce(step > 0 ? "No further change" : "No earlier change");
            return;
        }
        shown.current = rows[index];
        const inView = shown.current >= sideView.first &&
            shown.current < sideView.first + sideView.inView();
        if (!inView)
            sideView.scrollTo(Math.max(0, shown.current - 2));
        await sideView.redraw(true);
        app.announce(`Change ${index + 1} of ${rows.length}`);
    }

    // ---- Showing and leaving -------------------------------------------------------------------

    function show(firstName, secondName, diff, groupSizes) {
        shown = { first: firstName, second: secondName, diff, groupSizes, expanded: new Map(),
                  changed: {}, current: null, side: false };
        ui.summary.textContent = summaryText(diff);
        ui.visible.checked = false;
        ui.visibleText.textContent = "Only what the list shows " +
            `(leaves out ${count(diff.hiddenChanges, "change", "changes")})`;
        ui.visibleChoice.hidden = diff.same;
        ui.sideToggle.hidden = false;
        buildSideTitles();
        ui.scroll.scrollTop = 0;
        ui.side.scrollTop = 0;
        showChosenView();
        app.announce(summaryText(diff));
    }

    // The view while the worker compares: its caption and what it is doing, ready to be left.
    function showComparing(firstName, secondName) {
        shown = null;
        delete ui.view.dataset.drawn;
        ui.caption.textContent = `${firstName}${arrow}${secondName}`;
        ui.summary.textContent = `Comparing ${firstName} with ${secondName}\u2026`;
        ui.visibleChoice.hidden = true;
        ui.sideToggle.hidden = true;
        ui.view.classList.remove("side");
        ui.groups.replaceChildren();
        ui.sizer.style.height = "0";
        ui.scroll.hidden = false;
        ui.side.hidden = true;
        app.showView("compare");
        ui.back.focus();
    }

    // The comparison, finished or not, and its worker let go.
    function letGo() {
        ++ticket;
        stopWorker();
        shown = null;
        ui.groups.replaceChildren();
        ui.sideRows.replaceChildren();
    }

    function leave() {
        if (ui.view.hidden)
            return;
        letGo();
        app.showView("list");
        app.ui.table.focus();
    }

    // Whatever view takes this one's place (a table loaded, the chart) ends the comparison too.
    new MutationObserver(() => {
        if (ui.view.hidden && (worker || shown))
            letGo();
    }).observe(ui.view, { attributes: true, attributeFilter: ["hidden"] });

    // ---- Comparing -----------------------------------------------------------------------------

    // From the second file chosen to the comparison drawn, for the tests and for measuring.
    window.dovadudeComparisons = [];

    async function compareWith(file) {
        const first = app.list.file;
        if (!first)
            return;
        const mine = ++ticket;
        const chosenAt = performance.now();
        const record = (outcome) => requestAnimationFrame(() => {
            window.dovadudeComparisons.push({ first: first.name, second: file.name, outcome,
                                              ms: performance.now() - chosenAt });
        });
        app.announce(`Comparing ${first.name} with ${file.name}`);
        showComparing(first.name, file.name);
        ui.button.setAttribute("aria-busy", "true");
        const started = await startWorker();
        const reply = started.crashed || started.cancelled ? started
            : await ask({ type: "compare", first, second: file });
        if (mine !== ticket) {
            if (!worker)
                ui.button.removeAttribute("aria-busy");
            return record("cancelled");
        }
        ui.button.removeAttribute("aria-busy");
        const core = app.core();
        let outcome = "compared";
        if (reply.cancelled) {
            outcome = "cancelled";
        } else if (reply.crashed) {
            outcome = "failed";
            app.showMessage(core.messages[core.crashOutcome]);
        } else if (reply.first !== core.loadedOutcome || reply.second !== core.loadedOutcome) {
            // The message of the file that failed, the second's when the first loaded.
            outcome = "failed";
            app.showMessage(core.messages[reply.first !== core.loadedOutcome ? reply.first
                                                                             : reply.second]);
        } else if (reply.outOfMemory || !reply.diff) {
            outcome = "failed";
            app.showMessage("There is not enough memory to compare the two tables.");
        } else {
            show(first.name, file.name, reply.diff, reply.groupSizes);
        }
        if (outcome !== "compared")
            leave();
        record(outcome);
    }

    app.views.set("compare", ui.view);
    app.hooks.compare = compareWith;
    app.hooks.loaded.push(() => { ui.button.hidden = false; });
    ui.button.addEventListener("click", () => {
        ui.picker.value = "";
        ui.picker.click();
    });
    ui.picker.addEventListener("change", () => {
        if (ui.picker.files.length > 0)
            compareWith(ui.picker.files[0]);
    });
    ui.back.addEventListener("click", leave);
    ui.visible.addEventListener("change", () => {
        if (!shown)
            return;
        shown.expanded.clear();
        shown.current = null;
        ui.scroll.scrollTop = 0;
        showChosenView();
    });
    ui.sideToggle.addEventListener("click", () => {
        if (!shown)
            return;
        shown.side = !shown.side;
        showChosenView();
        (shown.side ? ui.side : ui.scroll).focus();
    });
    narrow.addEventListener("change", () => {
        if (shown && !ui.view.hidden)
            showChosenView();
    });
    ui.next.addEventListener("click", () => moveToChange(1));
    ui.previous.addEventListener("click", () => moveToChange(-1));
    ui.view.addEventListener("keydown", (event) => {
        if (event.key === "Escape") {
            event.preventDefault();
            leave();
            return;
        }
        if (event.ctrlKey || event.metaKey || event.altKey || event.target.tagName === "INPUT")
            return;
        if ((event.key === "n" || event.key === "p") && sideShown()) {
            event.preventDefault();
            moveToChange(event.key === "n" ? 1 : -1);
        }
    });
})();
