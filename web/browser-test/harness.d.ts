// The harness every browser case is written against (engines.mjs gives it
// for each engine), and what the cases leave on the page's window.

/** An element of the page, as the engine's driver hands it back. */
export interface Element {
    click(): Promise<unknown>;
}

/** A function run in the page, or the text of a script. */
type PageFunction = (...args: any[]) => unknown;

/** The page of a case. What an engine's driver cannot do (engines.mjs, `can`) throws, saying why. */
export interface Page {
    /** The driver's own page or session, for what the harness does not cover. */
    raw: unknown;
    /** Every URL the page asked for, or null where the driver does not say. */
    requests: string[] | null;
    goto(url: string): Promise<void>;
    title(): Promise<string>;
    /** Runs `fn` in the page with `args`, which go there as JSON, and gives what it returned. */
    evaluate(fn: PageFunction, ...args: unknown[]): Promise<any>;
    /** Runs a script's text as the driver runs it, beyond the page's policy. */
    evaluateSource(source: string): Promise<unknown>;
    /** Waits until the selector finds an element (120 s unless said). */
    waitFor(selector: string, timeout?: number): Promise<void>;
    /** Picks the files through the page's own file input. */
    pick(paths: string[]): Promise<void>;
    drop(paths: string[]): Promise<void>;
    /** A key, or a chord such as `Control+c`. */
    press(keys: string): Promise<void>;
    focus(selector: string): Promise<void>;
    select(selector: string, value: string): Promise<unknown>;
    click(selector: string, index?: number): Promise<void>;
    mouse: {
        move(x: number, y: number, steps?: number): Promise<void>;
        wheel(deltaY: number): Promise<void>;
        /** `held` more moves by a pixel about the end, a frame each, before letting go. */
        drag(from: Point, to: Point, steps: number, held?: number): Promise<void>;
        /** `count` clicks in a row at (x, y), with Shift held if `shift`. */
        click(x: number, y: number, options?: { count?: number; shift?: boolean }): Promise<void>;
    };
    setViewport(width: number, height: number): Promise<void>;
    screenshot(path: string): Promise<unknown>;
    /** The page printed on A4, as a PDF. */
    pdf(): Promise<Buffer>;
    setDark(dark: boolean): Promise<void>;
    /** Runs `fn` in each document before the page's own scripts. */
    preload(fn: () => void): Promise<unknown>;
    collectGarbage(): Promise<void>;
    /** The page's errors since it was loaded. */
    errors(): Promise<string[]>;
    /** Clicks a download link as a person does: what the browser saved, under the name it saved it. */
    download(link: Element): Promise<Download>;
    links(): Promise<Element[]>;
    workerCount(): number;
    readClipboard(): Promise<string>;
}

export interface Point {
    x: number;
    y: number;
}

export interface Download {
    name: string;
    bytes: Buffer;
}

/** The page in a bare WebKitGTK view (webkit_view.py): the little a case there needs. */
export type BarePage = Pick<Page, 'evaluate' | 'waitFor' | 'pick' | 'screenshot' | 'errors'> & {
    close(): Promise<void>;
};

/** A browser of its own for one case. */
export interface Browser {
    /** The process under which the engine's processes run. */
    pid: number;
    version: string;
    newPage(options?: { width?: number; height?: number }): Promise<Page>;
    close(): Promise<void>;
    /** The resident memory of the page's process, in MiB. */
    pageMib(): number;
    /** The resident memory of all the browser's processes together, in MiB. */
    allMib(): number;
    /** Watches the page's process until stopped, which gives the most it saw, in MiB. */
    watchMemory(): { stop(): number };
}

declare global {
    interface Window {
        /** What engines.mjs watches on the page. */
        cfgshowTest: {
            errors: string[];
            longTasks: { startTime: number; duration: number }[];
            longTaskSource: string;
            /** When the page took a click on Stop, as a time since the epoch in ms. */
            stopClickedAt?: number;
            /** When the page took a choice of files, as its performance.now(). */
            chosenAt?: number;
        };
        // The page's code, where a case has bundled it into the page (page_code.mjs).
        createListingView: typeof import('../listing_view.js').createListingView;
        indexListing: typeof import('../listing_index.js').indexListing;
        shownText: typeof import('../code_pages.js').shownText;
        // What the view's cases keep on the page.
        view: ReturnType<typeof import('../listing_view.js').createListingView>;
        made: Uint8Array;
        copied: string[];
        copiedText: string | undefined;
        written: Promise<string>[];
        unindexed: Uint8Array;
        unindexedView: ReturnType<typeof import('../listing_view.js').createListingView>;
    }
}
