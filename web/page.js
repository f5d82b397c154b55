// The page: the files chosen or dropped are listed in the order given, each
// with what became of it, its diagnostics, a download of its listing and the
// listing shown in the chosen code page. listBlob comes from list_file.js,
// codePages and shownText from code_pages.js, createListingView from
// listing_view.js.

'use strict';

(() => {
    const filesInput = document.getElementById('files');
    const codePageSelect = document.getElementById('code-page');
    const statusLine = document.getElementById('status');
    const results = document.getElementById('results');

    // The code pages offered, the first chosen.
    for (const { id, label } of codePages) {
        codePageSelect.append(new Option(label, id, id === codePages[0].id, id === codePages[0].id));
    }

    // The listings on the page, and the download links to revoke when they go.
    let shownListings = [];
    let downloads = [];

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
            const diagnostics = element('pre', 'diagnostics', shownText(result.diagnostics, 'utf-8'));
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

            const view = createListingView(result.listing, {
                label: `Listing of ${file.name}`,
                codePage: codePageSelect.value,
            });
            shownListings.push(view);
            section.append(view.element);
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
        for (const view of shownListings) {
            view.destroy();
        }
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
            view.setCodePage(codePageSelect.value);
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
