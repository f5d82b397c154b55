// Counts as the page states them: digits grouped by threes with commas
// ("1,204"), whatever the reader's locale, so that a count reads the same in
// every sentence of the page and its tests can state it.

const grouped = new Intl.NumberFormat('en');

/** @param {number} count */
export const groupedNumber = (count) => grouped.format(count);
