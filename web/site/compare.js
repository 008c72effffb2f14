// Comparing the open table with a second one: the worker loads both and compares them with the
// core's comparison (that of `dovadude-cli diff`); this file shows what it found in place of the
// list, changed values side by side, until the user goes back to the list.
"use strict";

(() => {
    const app = window.dovadude;
    const $ = (id) => document.getElementById(id);
    const ui = {
        button: $("compare"), picker: $("compare-picker"), view: $("compare-view"),
        caption: $("compare-caption"), back: $("compare-back"), summary: $("compare-summary"),
        tables: $("compare-tables"), styles: $("compare-styles"), scroll: $("compare-scroll"),
        more: $("compare-more"), oldTitle: $("compare-old"), newTitle: $("compare-new"),
    };
    const arrow = " \u2192 ";
    // Styles drawn at a time; "Show more" draws the next ones.
    const stylesAtOnce = 500;
    let ticket = 0;
    let shown = null; // { diff, drawn }

    // ---- Texts, as dovadude-cli diff writes them -----------------------------------------------

    const count = (n, one, many) => `${n} ${n === 1 ? one : many}`;

    function summaryText(diff) {
        if (diff.same)
            return "The tables are the same.";
        const s = diff.summary;
        let text = `${count(s.changed, "style", "styles")} changed, ${s.added} added, ` +
            `${s.removed} removed; lineweight table ${s.lineweight_table_changed ? "changed"
                                                                                : "unchanged"}`;
        if (s.kinds_differ)
            text += "; kinds differ";
        return text;
    }

    const realText = (value) => typeof value === "number" ? String(value) : value;

    // A stored value: texts quoted, colours as 0xAARRGGBB.
    function valueText(field, value) {
        switch (field.kind) {
        case "text":
            return `"${value}"`;
        case "flag":
            return value ? "true" : "false";
        case "color":
            return `0x${(value >>> 0).toString(16).toUpperCase().padStart(8, "0")}`;
        default:
            return realText(value);
        }
    }

    const unitsName = (units) => units === 1 ? "inches" : "millimetres";

    function tableLines(diff) {
        const lines = [];
        if (diff.summary.kinds_differ)
            lines.push(`The first table is ${diff.first_kind}, the second ${diff.second_kind}; ` +
                       "styles are paired by name");
        else if (diff.aci_table_available)
            lines.push(`aci_table_available: ${diff.aci_table_available.old}${arrow}` +
                       `${diff.aci_table_available.new}`);
        const units = diff.custom_lineweight_display_units;
        if (units) {
            const names = unitsName(units.old) !== unitsName(units.new)
                ? `(${unitsName(units.old)}${arrow}${unitsName(units.new)})`
                : "(not visible in the list)";
            lines.push(`custom_lineweight_display_units: ${units.old}${arrow}${units.new} ${names}`);
        }
        for (const change of diff.custom_lineweights) {
            const what = change.old === null ? `added ${realText(change.new)}`
                : change.new === null ? `removed ${realText(change.old)}`
                : `${realText(change.old)}${arrow}${realText(change.new)}`;
            lines.push(`custom_lineweights, lineweight ${change.lineweight}: ${what}`);
        }
        return lines;
    }

    function styleHeading(style) {
        const color = style.color_number !== undefined ? ` (color ${style.color_number})` : "";
        return `Style "${style.name}"${color} ${style.change}`;
    }

    // One row per changed cell of the list, then one for the stored value where the list does
    // not show all of the change.
    function fieldRows(field) {
        const rows = field.columns.map((column) => ({
            name: column.title, mark: "", old: column.old, new: column.new,
        }));
        if (field.visible !== "yes")
            rows.push({
                name: field.key,
                mark: field.visible === "no" ? "(not visible in the list)"
                                             : "(not all visible in the list)",
                old: valueText(field, field.old), new: valueText(field, field.new),
            });
        return rows;
    }

    // ---- Drawing -------------------------------------------------------------------------------

    function cell(tag, className, text) {
        const element = document.createElement(tag);
        if (className)
            element.className = className;
        element.textContent = text;
        return element;
    }

    function drawStyles() {
        const { diff } = shown;
        const end = Math.min(diff.plot_styles.length, shown.drawn + stylesAtOnce);
        const fragment = document.createDocumentFragment();
        for (let i = shown.drawn; i < end; ++i) {
            const style = diff.plot_styles[i];
            const body = document.createElement("tbody");
            body.className = `style ${style.change}`;
            const head = document.createElement("tr");
            const th = cell("th", "heading", styleHeading(style));
            th.colSpan = 3;
            th.scope = "rowgroup";
            head.append(th);
            body.append(head);
            for (const field of style.fields || []) {
                for (const row of fieldRows(field)) {
                    const tr = document.createElement("tr");
                    tr.dataset.key = field.key;
                    const name = cell("th", "field", "");
                    name.scope = "row";
                    name.append(cell("span", "name", row.name));
                    if (row.mark)
                        name.append(" ", cell("span", "mark", row.mark));
                    tr.append(name, cell("td", "old", row.old), cell("td", "new", row.new));
                    body.append(tr);
                }
            }
            fragment.append(body);
        }
        ui.styles.append(fragment);
        shown.drawn = end;
        ui.more.hidden = end >= diff.plot_styles.length;
        ui.more.textContent =
            `Show more (${(diff.plot_styles.length - end).toLocaleString("en-US")} styles left)`;
    }

    function show(firstName, secondName, diff) {
        ui.caption.textContent = `${firstName}${arrow}${secondName}`;
        ui.oldTitle.textContent = firstName;
        ui.newTitle.textContent = secondName;
        ui.summary.textContent = summaryText(diff);
        ui.tables.replaceChildren(...tableLines(diff).map((line) => cell("li", "", line)));
        ui.tables.hidden = ui.tables.children.length === 0;
        for (const body of ui.styles.querySelectorAll("tbody"))
            body.remove();
        ui.styles.hidden = diff.plot_styles.length === 0;
        shown = { diff, drawn: 0 };
        drawStyles();
        app.showView("compare");
        ui.scroll.scrollTop = 0;
        ui.back.focus();
        app.announce(summaryText(diff));
    }

    function leave() {
        if (ui.view.hidden)
            return;
        app.showView("list");
        app.ui.table.focus();
    }

    // ---- Comparing -----------------------------------------------------------------------------

    // From the second file chosen to the comparison drawn, for the tests and for measuring.
    window.dovadudeComparisons = [];

    async function compareWith(file) {
        const first = app.list.file;
        if (!first)
            return;
        const mine = ++ticket;
        const chosenAt = performance.now();
        app.announce(`Comparing ${first.name} with ${file.name}`);
        ui.button.setAttribute("aria-busy", "true");
        const reply = await app.post({ type: "compare", first, second: file });
        if (mine !== ticket)
            return;
        ui.button.removeAttribute("aria-busy");
        const core = app.core();
        let outcome = "compared";
        if (reply.crashed) {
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
            show(first.name, file.name, reply.diff);
        }
        requestAnimationFrame(() => {
            window.dovadudeComparisons.push({ first: first.name, second: file.name, outcome,
                                              ms: performance.now() - chosenAt });
        });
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
    ui.more.addEventListener("click", drawStyles);
    ui.view.addEventListener("keydown", (event) => {
        if (event.key === "Escape") {
            event.preventDefault();
            leave();
        }
    });
})();
