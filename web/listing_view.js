// The view of one listing on the page.
//
//   createListingView(bytes, { label, codePage })
//       -> { element, setCodePage(codePage), destroy() }
//
// `bytes` is the listing (a Uint8Array), kept as it is; `label` names the
// view for screen readers; `codePage` is an id of codePages (code_pages.js),
// whose shownText decodes what is shown. `element` is put on the page by the
// caller; destroy() lets go of everything the view holds.

'use strict';

const createListingView = (() => {
    // A long listing is shown in blocks of lines, so that the browser lays
    // out only the blocks in view.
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

    return (bytes, { label, codePage }) => {
        const element = document.createElement('div');
        element.className = 'listing';
        element.tabIndex = 0;
        element.setAttribute('role', 'region');
        element.setAttribute('aria-label', label);
        const blocks = blocksOf(bytes);

        function setCodePage(newCodePage) {
            const fragment = document.createDocumentFragment();
            for (const { start, end, lines } of blocks) {
                const block = document.createElement('div');
                block.className = 'block';
                block.style.containIntrinsicSize = `auto ${lines * 1.25}em`;
                block.textContent = shownText(bytes.subarray(start, end), newCodePage);
                fragment.append(block);
            }
            element.replaceChildren(fragment);
        }

        setCodePage(codePage);
        return { element, setCodePage, destroy: () => element.replaceChildren() };
    };
})();
