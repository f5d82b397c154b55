// The page: the files chosen or dropped are listed in the order given, each
// with what became of it, its diagnostics, a download of its listing and the
// listing shown in the chosen code page. listBlob comes from list_file.js.

'use strict';

(() => {
    const filesInput = document.getElementById('files');
    const codePageSelect = document.getElementById('code-page');
    const statusLine = document.getElementById('status');
    const results = document.getElementById('results');

    // The upper half of CP437, the DOS code page of the gateway's systems,
    // which browsers do not know; its 0x7F is a house.
    const cp437Upper =
        'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
        '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

    // A control byte other than tab and newline is shown as its Unicode
    // control picture (a carriage return as U+240D), DEL as U+2421: raw, they
    // would not show at all.
    const picture = (c) => String.fromCharCode(c === 0x7f ? 0x2421 : 0x2400 + c);
    const controls = /[\0-\x08\x0b-\x1f\x7f]/g;
    const byteValues = new TextDecoder('utf-16le');
    const decoders = { 'windows-1252': new TextDecoder('windows-1252'), 'utf-8': new TextDecoder('utf-8') };

    function cp437Char(text) {
        const c = text.charCodeAt(0);
        if (c >= 0x80) {
            return cp437Upper[c - 0x80];
        }
        return c === 0x7f ? '⌂' : picture(c);
    }

    // The text to show for bytes of a listing, decoded in `codePage`.
    function shown(bytes, codePage) {
        if (codePage === 'cp437') {
            // Each byte widened to a UTF-16 unit is the character of its own
            // value, which the table then maps.
            return byteValues.decode(new Uint16Array(bytes)).replace(/[\0-\x08\x0b-\x1f\x7f-\xff]/g, cp437Char);
        }
        return decoders[codePage].decode(bytes).replace(controls, (text) => picture(text.charCodeAt(0)));
    }

    // A long listing is shown in blocks of lines, so that the browser lays out
    // only the blocks in view.
    const linesPerBlock = 250;

    function blocksOf(bytes) {
        const blocks = [];
        let start = 0;
        while (start < bytes.length) {
            let end = start;
            let lines = 0;
            while (lines < linesPerBlock && end < bytes.length) {
                const newline = bytes.indexOf(10, end);
                end = newline < 0 ? bytes.length : newline + 1;
                lines += 1;
            }
            blocks.push({ start, end, lines });
            start = end;
        }
        return blocks;
    }

    // The listings on the page, and the download links to revoke when they go.
    let shownListings = [];
    let downloads = [];

    function showListing({ element, bytes, blocks }) {
        const codePage = codePageSelect.value;
        const fragment = document.createDocumentFragment();
        for (const { start, end, lines } of blocks) {
            const block = document.createElement('div');
            block.className = 'block';
            block.style.containIntrinsicSize = `auto ${lines * 1.25}em`;
            block.textContent = shown(bytes.subarray(start, end), codePage);
            fragment.append(block);
        }
        element.replaceChildren(fragment);
    }

    const number = new Intl.NumberFormat('en');
    const bytesText = (count) => `${number.format(count)} ${count === 1 ? 'byte' : 'bytes'}`;

    function element(tag, className, text) {
        const made = document.createElement(tag);
        if (className) {
            made.className = className;
        }
        if (text !== undefined) {
            made.textContent = text;
        }
        return made;
    }

    function outcomeText({ listing, status }) {
        if (status === 0) {
            return 'Listed whole.';
        }
        return listing.length > 0 ? `Not listed whole (exit status ${status}).` : `Not listed (exit status ${status}).`;
    }

    function fileSection(file, index, result) {
        const section = element('section', 'file');
        const heading = element('h2', '', file.name);
        heading.id = `file-${index}`;
        section.setAttribute('aria-labelledby', heading.id);
        section.append(heading);

        if (result.error) {
            section.append(element('p', 'outcome failed', `Could not be listed in this page: ${result.error}`));
            return section;
        }
        const outcome = element('p', `outcome${result.status === 0 ? '' : ' failed'}`, outcomeText(result));
        const listingSize = result.listing.length > 0 ? `; the listing has ${bytesText(result.listing.length)}` : '';
        outcome.append(` The file has ${bytesText(file.size)}${listingSize}.`);
        section.append(outcome);
        if (result.diagnostics.length > 0) {
            const diagnostics = element('pre', 'diagnostics', shown(result.diagnostics, 'utf-8'));
            diagnostics.setAttribute('aria-label', `Diagnostics for ${file.name}`);
            section.append(diagnostics);
        }
        if (result.listing.length > 0) {
            const url = URL.createObjectURL(new Blob([result.listing], { type: 'application/octet-stream' }));
            downloads.push(url);
            const link = element('a', 'download', `Download ${file.name}.lst`);
            link.href = url;
            link.download = `${file.name}.lst`;
            const line = element('p');
            line.append(link);
            section.append(line);

            const listing = element('div', 'listing');
            listing.tabIndex = 0;
            listing.setAttribute('role', 'region');
            listing.setAttribute('aria-label', `Listing of ${file.name}`);
            section.append(listing);
            const view = { element: listing, bytes: result.listing, blocks: blocksOf(result.listing) };
            shownListings.push(view);
            showListing(view);
        }
        return section;
    }

    // Each new choice of files replaces the listings before it; a choice made
    // while files are still being listed stops that run.
    let run = 0;

    async function listAll(files) {
        run += 1;
        const thisRun = run;
        for (const url of downloads) {
            URL.revokeObjectURL(url);
        }
        downloads = [];
        shownListings = [];
        results.replaceChildren();
        document.body.dataset.state = 'listing';
        const started = performance.now();
        let whole = 0;
        for (const [index, file] of files.entries()) {
            statusLine.textContent = `Listing ${file.name} (${index + 1} of ${files.length})…`;
            let result;
            try {
                result = await listBlob(file, file.name);
            } catch (error) {
                result = { error: error instanceof Error ? error.message : String(error) };
            }
            if (thisRun !== run) {
                return;
            }
            if (result.status === 0) {
                whole += 1;
            }
            results.append(fileSection(file, index, result));
        }
        const count = files.length === 1 ? '1 file' : `${files.length} files`;
        statusLine.textContent = `Listed ${count}: ${whole} listed whole, ${files.length - whole} not.`;
        document.body.dataset.seconds = ((performance.now() - started) / 1000).toFixed(2);
        document.body.dataset.state = 'done';
    }

    filesInput.addEventListener('change', () => {
        if (filesInput.files.length > 0) {
            listAll(Array.from(filesInput.files));
        }
    });

    codePageSelect.addEventListener('change', () => {
        for (const view of shownListings) {
            showListing(view);
        }
    });

    // Files may be dropped anywhere on the page.
    const carriesFiles = (event) => event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files');
    document.addEventListener('dragover', (event) => {
        if (carriesFiles(event)) {
            event.preventDefault();
            event.dataTransfer.dropEffect = 'copy';
            document.body.classList.add('dragging');
        }
    });
    document.addEventListener('dragleave', (event) => {
        if (event.relatedTarget === null) {
            document.body.classList.remove('dragging');
        }
    });
    document.addEventListener('drop', (event) => {
        document.body.classList.remove('dragging');
        if (carriesFiles(event)) {
            event.preventDefault();
            listAll(Array.from(event.dataTransfer.files));
        }
    });
})();
