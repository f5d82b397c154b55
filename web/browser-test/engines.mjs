// The browser engines the page is tested in, each driven headless with a
// profile of its own that goes when it ends, behind one small interface so
// that every case is written once:
//
//   chromium   Debian's chromium, by puppeteer-core over CDP
//   firefox    Debian's firefox-esr, by puppeteer-core over WebDriver BiDi
//   webkit     Debian's WebKitGTK (its MiniBrowser), by selenium-webdriver
//              through WebKitWebDriver, on the X server that xvfb-run gives
//
// The engine is named by CFGSHOW_ENGINE (chromium when unset), one of
// engines.json, from which CMake registers the cases. What an
// engine cannot do for a test is in `can`, which the cases consult to skip a
// step with the reason, never silently.

import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

import puppeteer from 'puppeteer-core';
import { Builder, By, Key } from 'selenium-webdriver';

/** @type {{ engine: string, name: string }[]} */
const engines = JSON.parse(readFileSync(new URL('engines.json', import.meta.url), 'utf8'));
export const engine = process.env.CFGSHOW_ENGINE ?? 'chromium';
if (!engines.some((known) => known.engine === engine)) {
    throw new Error(`CFGSHOW_ENGINE: no engine ${engine}`);
}

// What each engine's driver cannot do here, and why: a case that needs one
// of these skips that step and says so.
const cannot = {
    chromium: {},
    firefox: {
        drop: 'WebDriver BiDi has no way to drop files on a page',
        downloadEvents: "WebDriver BiDi does not report a download's completion: the file is awaited in the folder",
        collectGarbage: 'WebDriver BiDi cannot start a garbage collection',
        mediaEmulation: 'the dark scheme is a preference given at launch, without CDP',
    },
    webkit: {
        drop: 'WebDriver has no way to drop files on a page',
        downloadEvents: "WebDriver does not report a download's completion: the file is awaited in the folder",
        collectGarbage: 'WebDriver cannot start a garbage collection',
        mediaEmulation: 'the dark scheme is the GTK theme, given at launch',
        preload: "WebDriver cannot run a script before the page's own",
        requests: 'WebDriver does not report the requests a page makes',
        narrow: "MiniBrowser's window does not go narrower than about 447 px of page: the bare view stands in",
        consoleErrors: "WebDriver does not report the console's errors: only the window's error events are watched",
        readClipboard: "WebKitGTK does not let a page's script read the clipboard, not even under WebDriver",
        print: 'WebKitWebDriver has no Print Page command: the print form and the print rules are checked, not a PDF',
    },
};
export const can = (what) => cannot[engine][what] === undefined;
export const why = (what) => `${engine}: ${cannot[engine][what]}`;

// Every process, as [pid, ppid, kib of resident memory].
function processTable() {
    return spawnSync('ps', ['-e', '-o', 'pid=,ppid=,rss='])
        .stdout.toString()
        .trim()
        .split('\n')
        .map((line) => line.trim().split(/\s+/).map(Number));
}

// The process `root` and every process under it, each as { pid, kib,
// command }.
function processTree(root) {
    const processes = processTable();
    const tree = new Set([root]);
    for (let grown = true; grown;) {
        grown = false;
        for (const [pid, ppid] of processes) {
            if (tree.has(ppid) && !tree.has(pid)) {
                tree.add(pid);
                grown = true;
            }
        }
    }
    return processes
        .filter(([pid]) => tree.has(pid))
        .map(([pid, , kib]) => {
            let command = '';
            try {
                command = readFileSync(`/proc/${pid}/cmdline`, 'latin1');
            } catch {
                // The process has ended.
            }
            return { pid, kib, command };
        });
}

// Which of an engine's processes holds the page: the renderer, the content
// process or the web process.
const isPageProcess = {
    chromium: (command) => command.includes('--type=renderer') && !command.includes('--top-chrome-webui'),
    firefox: (command) => command.includes('-contentproc') && /\btab\b/.test(command),
    webkit: (command) => command.includes('WebKitWebProcess'),
};

const chromiumArgs = [
    '--disable-gpu',
    // Without these chromium reaches out to hosts of its own, which a closed
    // network refuses.
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    // Chromium's sandbox refuses to run as root.
    ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
];

const firefoxPrefs = (dark) => ({
    // Scroll bars that stay, for a case that drags one.
    'widget.gtk.overlay-scrollbars.enabled': false,
    'layout.css.prefers-color-scheme.content-override': dark ? 0 : 1,
    'browser.download.start_downloads_in_tmp_dir': false,
});

// A port nobody listens on now.
function freePort() {
    return new Promise((resolve, reject) => {
        const server = createServer();
        server.once('error', reject);
        server.listen(0, '127.0.0.1', () => {
            const { port } = /** @type {import('node:net').AddressInfo} */ (server.address());
            server.close(() => resolve(port));
        });
    });
}

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// What the case is waiting for now, each with when it began: a case that
// runs out of time names them (common.mjs).
const awaiting = new Map();
export const waitedFor = () =>
    [...awaiting.values()].map(({ what, since }) => `${what} (for ${((Date.now() - since) / 1000).toFixed(0)} s)`);

// `promise`, noted as what the case waits for until it settles.
/**
 * @template T
 * @param {string} what
 * @param {PromiseLike<T>} promise
 * @returns {Promise<T>}
 */
async function noting(what, promise) {
    const key = Symbol(what);
    awaiting.set(key, { what, since: Date.now() });
    try {
        return await promise;
    } finally {
        awaiting.delete(key);
    }
}

// `promise`, or a failure saying what did not come after `ms`: no wait of
// the harness is left without an end, so that a browser that stops
// answering fails its case with the step it stopped at.
/**
 * @template T
 * @param {PromiseLike<T>} promise
 * @param {number} ms
 * @param {string} what
 * @returns {Promise<T>}
 */
async function bounded(promise, ms, what) {
    let timer;
    const late = new Promise((_, fail) => {
        timer = setTimeout(() => fail(new Error(`${what}: no answer in ${ms / 1000} s`)), ms);
    });
    try {
        return await noting(what, Promise.race([promise, late]));
    } finally {
        clearTimeout(timer);
    }
}

// Ends the processes (of processTree) that are still there, at once.
function killAll(processes) {
    for (const { pid } of processes) {
        try {
            process.kill(pid, 'SIGKILL');
        } catch {
            // It has ended meanwhile.
        }
    }
}

// The wait of an engine whose driver has no wait of its own for an element:
// asks the page through `evaluate` every 50 ms until the selector finds one,
// and says what the page's status line said if it never does.
const waiterFor =
    (evaluate) =>
    (selector, timeout = 120000) =>
        noting(
            `the page's ${selector}`,
            (async () => {
                const started = Date.now();
                while (!(await evaluate((s) => document.querySelector(s) !== null, selector))) {
                    if (Date.now() - started > timeout) {
                        const status = await evaluate(() => document.getElementById('status')?.textContent);
                        throw new Error(
                            `waited ${timeout} ms for ${selector}; the status said ${JSON.stringify(status)}`,
                        );
                    }
                    await pause(50);
                }
            })(),
        );

// Launches the engine. `downloads` is the folder that downloads go to;
// `dark` asks for the dark scheme from the start, where it cannot be
// switched later; `showScrollbars` keeps the scroll bars that headless
// chromium hides. The browser gives pages (`newPage`), the resident memory
// of the page's process (`pageMib`), its version, and `close`.
/**
 * @param {{ downloads?: string, dark?: boolean, showScrollbars?: boolean }} [options]
 * @returns {Promise<import('./harness').Browser>}
 */
export async function launch({ downloads, dark = false, showScrollbars = false } = {}) {
    const profile = mkdtempSync(join(tmpdir(), `cfgshow-${engine}-`));
    const driven =
        engine === 'webkit'
            ? await launchWebKit(profile, downloads, dark)
            : await launchPuppeteer(profile, downloads, dark, showScrollbars);
    const pageMib = () =>
        Math.max(
            0,
            ...processTree(driven.pid)
                .filter(({ command }) => isPageProcess[engine](command))
                .map(({ kib }) => kib),
        ) / 1024;
    return {
        ...driven,
        // A browser that does not close in time is ended, and the case
        // fails saying so.
        async close() {
            const processes = processTree(driven.pid);
            try {
                await bounded(driven.close(), 30000, `${engine}: closing the browser`);
            } catch (error) {
                killAll(processes);
                throw error;
            } finally {
                rmSync(profile, { recursive: true, force: true });
            }
        },
        pageMib,
        // All the browser's processes together: chromium keeps a Blob's bytes
        // in a process of its own, not the page's.
        allMib: () => processTree(driven.pid).reduce((sum, { kib }) => sum + kib, 0) / 1024,
        watchMemory: () => watchMemory(pageMib),
    };
}

// Watches the page's process until stopped, which gives the most it saw, in
// MiB. The watch keeps no test from ending.
function watchMemory(pageMib) {
    let peak = 0;
    const look = () => {
        peak = Math.max(peak, pageMib());
    };
    look();
    const timer = setInterval(look, 100).unref();
    return {
        stop() {
            clearInterval(timer);
            look();
            return peak;
        },
    };
}

async function launchPuppeteer(profile, downloads, dark, showScrollbars) {
    const browser =
        engine === 'chromium'
            ? await puppeteer.launch({
                  executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
                  headless: true,
                  userDataDir: profile,
                  ignoreDefaultArgs: showScrollbars ? ['--hide-scrollbars'] : [],
                  args: chromiumArgs,
              })
            : await puppeteer.launch({
                  browser: 'firefox',
                  executablePath: process.env.FIREFOX ?? '/usr/bin/firefox-esr',
                  headless: true,
                  userDataDir: profile,
                  extraPrefsFirefox: firefoxPrefs(dark),
              });
    // Chromium tells of each download's end over CDP; Firefox is given the
    // folder for its context.
    let context = browser.defaultBrowserContext();
    const finished = new Map();
    if (downloads !== undefined && engine === 'chromium') {
        const cdp = await browser.target().createCDPSession();
        await cdp.send('Browser.setDownloadBehavior', {
            behavior: 'allow',
            downloadPath: downloads,
            eventsEnabled: true,
        });
        cdp.on('Browser.downloadWillBegin', ({ guid, suggestedFilename }) =>
            finished.set(guid, { name: suggestedFilename }),
        );
        cdp.on('Browser.downloadProgress', ({ guid, state }) => {
            const download = finished.get(guid);
            if (download && state !== 'inProgress') {
                download.state = state;
            }
        });
    } else if (downloads !== undefined) {
        context = await browser.createBrowserContext({
            downloadBehavior: { policy: 'allow', downloadPath: downloads },
        });
    }
    return {
        pid: /** @type {number} */ (browser.process()?.pid),
        version: await browser.version(),
        close: () => browser.close(),
        async newPage({ width = 1100, height = 1000 } = {}) {
            const page = await context.newPage();
            await page.setViewport({ width, height });
            return puppeteerPage(page, downloads, finished);
        },
    };
}

// WebKitGTK paints through Skia on GL, which is Mesa's software rasterizer
// here; its GPU painting threads crash in it now and then (a segfault in
// swrast_dri.so, the page lost mid-case). Skia's own CPU painting draws the
// same pages without GL.
const webKitPainting = { WEBKIT_SKIA_ENABLE_CPU_RENDERING: '1' };

async function launchWebKit(profile, downloads, dark) {
    // MiniBrowser saves downloads into its home, and keeps its settings
    // there; the GTK theme gives the page its colour scheme.
    const home = downloads ?? join(profile, 'home');
    mkdirSync(home, { recursive: true });
    let driver;
    let port;
    for (let attempt = 0; driver === undefined; attempt += 1) {
        port = await freePort();
        const started = spawn(process.env.WEBKIT_WEBDRIVER ?? 'WebKitWebDriver', [`--port=${port}`], {
            stdio: 'ignore',
            env: {
                ...process.env,
                ...webKitPainting,
                HOME: home,
                GTK_THEME: dark ? 'Adwaita:dark' : 'Adwaita',
                GTK_OVERLAY_SCROLLING: '0',
            },
        });
        let exited = false;
        started.once('exit', () => {
            exited = true;
        });
        // The driver answers once it listens, or ends when the port was taken
        // meanwhile.
        for (let waited = 0; !exited && waited < 10000; waited += 50) {
            try {
                const status = await fetch(`http://127.0.0.1:${port}/status`, { signal: AbortSignal.timeout(2000) });
                if (status.ok) {
                    driver = started;
                    break;
                }
            } catch {
                await pause(50);
            }
        }
        if (driver === undefined) {
            started.kill();
            if (attempt === 3) {
                throw new Error('WebKitWebDriver did not start');
            }
        }
    }
    const miniBrowser = process.env.MINIBROWSER ?? '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
    let session;
    try {
        session = await bounded(
            new Builder()
                .usingServer(`http://127.0.0.1:${port}`)
                .withCapabilities({
                    'browserName': 'MiniBrowser',
                    'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] },
                })
                .build(),
            60000,
            'WebKitWebDriver: a session with MiniBrowser',
        );
    } catch (error) {
        killAll(processTree(/** @type {number} */ (driver.pid)));
        throw error;
    }
    // Each command has a bound far beyond what any takes when it works: one
    // that gets no answer fails its case, naming the command.
    const executor = session.getExecutor();
    const execute = executor.execute.bind(executor);
    executor.execute = (command) => bounded(execute(command), 120000, `WebKitWebDriver: ${command.getName()}`);
    const version = spawnSync('dpkg-query', ['-W', '-f=${Version}', 'libwebkit2gtk-4.1-0']).stdout.toString();
    let opened = false;
    return {
        pid: /** @type {number} */ (driver.pid),
        version: `WebKitGTK ${version}`,
        async close() {
            try {
                await session.quit();
            } finally {
                driver.kill();
            }
        },
        // WebDriver drives one window: the page is that window's.
        async newPage({ width = 1100, height = 1000 } = {}) {
            if (opened) {
                throw new Error('webkit: one page a browser');
            }
            opened = true;
            return webDriverPage(session, home, { width, height }, webKitWorkers(/** @type {number} */ (driver.pid)));
        },
    };
}

// WebKitGTK runs each worker of a page as a thread of the page's web
// process, named so: the count of those threads under `root` is the count of
// the page's workers. The web processes are found once, and again only when
// one has gone.
function webKitWorkers(root) {
    /** @type {number[]} */
    let webProcesses = [];
    const threadNames = (pid) =>
        readdirSync(`/proc/${pid}/task`).map((thread) => {
            try {
                return readFileSync(`/proc/${pid}/task/${thread}/comm`, 'latin1').trim();
            } catch {
                return '';
            }
        });
    const find = () => {
        webProcesses = processTree(root)
            .filter(({ command }) => isPageProcess.webkit(command))
            .map(({ pid }) => pid);
    };
    const count = () => webProcesses.flatMap(threadNames).filter((name) => name === 'WebCore: Worker').length;
    return () => {
        if (webProcesses.length === 0) {
            find();
        }
        try {
            return count();
        } catch {
            find();
            return count();
        }
    };
}

// In the page, after each load: the window's error events (where a
// ResizeObserver loop is reported, not on the console) and rejections that
// nobody handled, and the tasks that held the page up. An engine that does
// not report long tasks has them measured as the longest gap between the
// ticks of a 10 ms timer, less the 10 ms.
function watchPage() {
    window.cfgshowTest = { errors: [], longTasks: [], longTaskSource: '' };
    const watched = window.cfgshowTest;
    addEventListener('error', (event) => watched.errors.push(`error event: ${event.message}`));
    addEventListener('unhandledrejection', (event) => watched.errors.push(`unhandled rejection: ${event.reason}`));
    if (PerformanceObserver.supportedEntryTypes.includes('longtask')) {
        watched.longTaskSource = 'longtask';
        new PerformanceObserver((list) =>
            watched.longTasks.push(
                ...list.getEntries().map((entry) => ({ startTime: entry.startTime, duration: entry.duration })),
            ),
        ).observe({ type: 'longtask' });
    } else {
        watched.longTaskSource = 'timer';
        let last = performance.now();
        setInterval(() => {
            const now = performance.now();
            if (now - last - 10 > 50) {
                watched.longTasks.push({ startTime: last, duration: now - last - 10 });
            }
            last = now;
        }, 10);
    }
}

/**
 * @param {import('puppeteer-core').Page} page
 * @param {string | undefined} downloads
 * @param {Map<string, { name: string, state?: string }>} finished
 * @returns {import('./harness').Page}
 */
function puppeteerPage(page, downloads, finished) {
    const requests = [];
    const errors = [];
    page.on('request', (request) => requests.push(request.url()));
    page.on('console', (message) => {
        if (message.type() === 'error') {
            errors.push(`console: ${message.text()}`);
        }
    });
    page.on('pageerror', (error) => errors.push(`page error: ${error}`));
    let cdp;
    const cdpSession = async () => {
        cdp ??= await page.createCDPSession();
        return cdp;
    };
    let lastClick = 0;
    return {
        raw: page,
        requests,
        async goto(url) {
            await page.goto(url, { waitUntil: 'load' });
            await page.evaluate(watchPage);
        },
        title: () => page.title(),
        evaluate: (fn, ...args) => page.evaluate(fn, ...args),
        // A script's text, run as the engine's driver runs it, beyond the
        // page's CSP.
        evaluateSource: (source) => page.evaluate(source),
        async waitFor(selector, timeout = 120000) {
            await page.waitForSelector(selector, { timeout });
        },
        async pick(paths) {
            const input = /** @type {import('puppeteer-core').ElementHandle<HTMLInputElement>} */ (
                await page.$('#files')
            );
            await input.uploadFile(...paths);
        },
        async drop(paths) {
            const data = { items: [], files: paths, dragOperationsMask: 1 };
            const session = await cdpSession();
            for (const type of ['dragEnter', 'dragOver', 'drop']) {
                await session.send('Input.dispatchDragEvent', { type, x: 500, y: 600, data });
            }
        },
        // A key, or a chord such as `Control+c`: the modifiers held while the
        // last key is pressed.
        async press(keys) {
            const [key, ...held] = /** @type {import('puppeteer-core').KeyInput[]} */ (keys.split('+').reverse());
            for (const modifier of held) {
                await page.keyboard.down(modifier);
            }
            await page.keyboard.press(key);
            for (const modifier of held) {
                await page.keyboard.up(modifier);
            }
        },
        focus: (selector) => page.focus(selector),
        select: (selector, value) => page.select(selector, value),
        async click(selector, index = 0) {
            await (await page.$$(selector))[index].click();
        },
        mouse: {
            move: (x, y, steps = 1) => page.mouse.move(x, y, { steps }),
            wheel: (deltaY) => page.mouse.wheel({ deltaY }),
            // Presses the button at one point, moves to the other in `steps`
            // and lets go.
            // `held` more moves by a pixel about the end, a frame each,
            // before letting go: the view scrolls meanwhile, if the end is
            // past its edge.
            async drag(from, to, steps, held = 0) {
                await page.mouse.move(from.x, from.y);
                await page.mouse.down();
                await page.mouse.move(to.x, to.y, { steps });
                for (let move = 0; move < held; move += 1) {
                    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done(undefined))));
                    await page.mouse.move(to.x + (move % 2), to.y);
                }
                await page.mouse.up();
            },
            // `count` clicks in a row at (x, y), with Shift held if `shift`.
            async click(x, y, { count = 1, shift = false } = {}) {
                if (shift) {
                    await page.keyboard.down('Shift');
                }
                await page.mouse.click(x, y, { count });
                if (shift) {
                    await page.keyboard.up('Shift');
                }
            },
        },
        setViewport: (width, height) => page.setViewport({ width, height }),
        screenshot: (path) => page.screenshot({ path }),
        // Over BiDi puppeteer prints through browsingContext.print.
        pdf: async () => Buffer.from(await page.pdf({ format: 'A4' })),
        async setDark(dark) {
            await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: dark ? 'dark' : 'light' }]);
        },
        preload: (fn) => page.evaluateOnNewDocument(fn),
        async collectGarbage() {
            await (await cdpSession()).send('HeapProfiler.collectGarbage');
            for (const worker of page.workers()) {
                await worker.client.send('HeapProfiler.collectGarbage');
            }
        },
        async errors() {
            return [...errors, ...(await page.evaluate(() => window.cfgshowTest?.errors ?? []))];
        },
        // Clicks the link, as a person does, and gives the bytes the browser
        // saved and the name it saved them under. Chromium takes no more
        // than ten downloads a second from a page, so the clicks come no
        // faster.
        async download(link) {
            await pause(Math.max(0, lastClick + 110 - Date.now()));
            lastClick = Date.now();
            const before = finished.size;
            await link.click();
            if (engine === 'chromium') {
                const started = Date.now();
                let done;
                while ((done = [...finished.values()].slice(before).find((d) => d.state !== undefined)) === undefined) {
                    if (Date.now() - started > 30000) {
                        throw new Error('the download did not finish');
                    }
                    await pause(20);
                }
                if (done.state !== 'completed') {
                    throw new Error(`the download ended ${done.state}`);
                }
                return takeDownload(downloads, done.name);
            }
            return awaitDownload(downloads);
        },
        links: () => page.$$('a[download]'),
        // The page's workers that are still there.
        workerCount: () => page.workers().length,
        // The text on the clipboard, read by the page, which chromium lets
        // do once granted.
        async readClipboard() {
            if (engine === 'chromium') {
                const browserCdp = await page.browser().target().createCDPSession();
                await browserCdp.send('Browser.grantPermissions', { permissions: ['clipboardReadWrite'] });
            }
            return page.evaluate(() => navigator.clipboard.readText());
        },
    };
}

// The one new file in `folder` once it is whole (no partial file beside it,
// and its size still for 200 ms), taken out of the folder: { name, bytes }.
// Hidden files, and those named in `before`, do not count.
async function awaitDownload(folder, before = new Set()) {
    const started = Date.now();
    // The file and size last seen, and since when.
    let seen = '';
    let seenSince = 0;
    for (;;) {
        const names = readdirSync(folder).filter((name) => !name.startsWith('.') && !before.has(name));
        const partial = names.some((name) => name.endsWith('.part') || name.endsWith('.download'));
        let now = '';
        if (names.length === 1 && !partial && statSync(join(folder, names[0])).isFile()) {
            now = `${names[0]} ${statSync(join(folder, names[0])).size}`;
            if (now === seen && Date.now() - seenSince >= 200) {
                return takeDownload(folder, names[0]);
            }
        }
        if (now !== seen) {
            [seen, seenSince] = [now, Date.now()];
        }
        if (Date.now() - started > 30000) {
            throw new Error(`no download came whole: ${JSON.stringify(names)}`);
        }
        await pause(25);
    }
}

function takeDownload(folder, name) {
    const bytes = readFileSync(join(folder, name));
    rmSync(join(folder, name));
    return { name, bytes };
}

// What a page cannot do in this engine: it says why.
const unable = (what) => async () => {
    throw new Error(why(what));
};

// The keys the cases press, as WebDriver names them.
const webDriverKeys = {
    End: Key.END,
    Home: Key.HOME,
    PageDown: Key.PAGE_DOWN,
    PageUp: Key.PAGE_UP,
    ArrowDown: Key.ARROW_DOWN,
    ArrowUp: Key.ARROW_UP,
    ArrowLeft: Key.ARROW_LEFT,
    ArrowRight: Key.ARROW_RIGHT,
    Tab: Key.TAB,
    Enter: Key.ENTER,
    Escape: Key.ESCAPE,
    Backspace: Key.BACK_SPACE,
    Control: Key.CONTROL,
    Shift: Key.SHIFT,
};
const webDriverKey = (key) => webDriverKeys[key] ?? key;

// The page of a WebDriver session. MiniBrowser's home holds its own files
// beside the downloads, which are told apart by being new.
/** @returns {Promise<import('./harness').Page>} */
async function webDriverPage(session, home, { width, height }, workerCount) {
    // The window's size that gives the page the viewport asked for.
    async function setViewport(innerWidth, innerHeight) {
        await session.manage().window().setRect({ width: innerWidth, height: innerHeight });
        const [gotWidth, gotHeight] = await session.executeScript('return [innerWidth, innerHeight]');
        await session
            .manage()
            .window()
            .setRect({
                width: innerWidth + (innerWidth - gotWidth),
                height: innerHeight + (innerHeight - gotHeight),
            });
    }
    await setViewport(width, height);
    const evaluate = (fn, ...args) => session.executeScript(`return (${fn}).apply(null, arguments);`, ...args);
    const mouseAt = { x: 0, y: 0 };
    const present = new Set(readdirSync(home));
    const actions = () => session.actions({ async: true });
    // A press at `from`, `steps` moves to `to`, `held` small moves there,
    // and the release.
    const dragChain = (from, to, steps, held) => {
        let chain = actions()
            .move({ x: Math.round(from.x), y: Math.round(from.y) })
            .press();
        for (let step = 1; step <= steps; step += 1) {
            chain = chain.move({
                x: Math.round(from.x + ((to.x - from.x) * step) / steps),
                y: Math.round(from.y + ((to.y - from.y) * step) / steps),
                duration: 10,
            });
        }
        for (let move = 0; move < held; move += 1) {
            chain = chain.move({ x: Math.round(to.x) + (move % 2), y: Math.round(to.y), duration: 20 });
        }
        return chain.release();
    };
    return {
        raw: session,
        requests: null,
        async goto(url) {
            await session.get(url);
            await evaluate(watchPage);
        },
        title: () => session.getTitle(),
        evaluate,
        evaluateSource: (source) => session.executeScript(source),
        waitFor: waiterFor(evaluate),
        async pick(paths) {
            await session.findElement(By.css('#files')).sendKeys(paths.join('\n'));
        },
        async press(keys) {
            const [key, ...held] = keys.split('+').reverse().map(webDriverKey);
            let chain = actions();
            for (const modifier of held) {
                chain = chain.keyDown(modifier);
            }
            chain = chain.keyDown(key).keyUp(key);
            for (const modifier of held) {
                chain = chain.keyUp(modifier);
            }
            await chain.perform();
        },
        focus: (selector) => evaluate((s) => document.querySelector(s).focus(), selector),
        async select(selector, value) {
            await session.findElement(By.css(`${selector} option[value="${value}"]`)).click();
        },
        async click(selector, index = 0) {
            await (await session.findElements(By.css(selector)))[index].click();
        },
        mouse: {
            async move(x, y, steps = 1) {
                const from = { ...mouseAt };
                for (let step = 1; step <= steps; step += 1) {
                    await actions()
                        .move({
                            x: Math.round(from.x + ((x - from.x) * step) / steps),
                            y: Math.round(from.y + ((y - from.y) * step) / steps),
                        })
                        .perform();
                }
                Object.assign(mouseAt, { x, y });
            },
            wheel: (deltaY) => actions().scroll(Math.round(mouseAt.x), Math.round(mouseAt.y), 0, deltaY).perform(),
            // In one chain of actions: WebKitWebDriver lets go of a button
            // between chains. On a loaded machine WebKitWebDriver now and
            // then fails a long chain with a bare WebDriverError, no message
            // given; the chain, from its press, is performed once more.
            async drag(from, to, steps, held = 0) {
                try {
                    await dragChain(from, to, steps, held).perform();
                } catch (error) {
                    if (!(error instanceof Error && error.name === 'WebDriverError' && error.message === '')) {
                        throw error;
                    }
                    await dragChain(from, to, steps, held).perform();
                }
                Object.assign(mouseAt, to);
            },
            // Shift is held in a chain of its own: WebKitWebDriver gives the
            // mouse's events no modifier of keys pressed in the same chain.
            async click(x, y, { count = 1, shift = false } = {}) {
                if (shift) {
                    await actions().keyDown(Key.SHIFT).perform();
                }
                let chain = actions().move({ x: Math.round(x), y: Math.round(y) });
                for (let click = 0; click < count; click += 1) {
                    chain = chain.press().release();
                }
                await chain.perform();
                if (shift) {
                    await actions().keyUp(Key.SHIFT).perform();
                }
                Object.assign(mouseAt, { x, y });
            },
        },
        setViewport,
        // Below the viewport WebKitWebDriver's element shots come out black:
        // the viewport is taken.
        async screenshot(path) {
            writeFileSync(path, Buffer.from(await session.takeScreenshot(), 'base64'));
        },
        async errors() {
            return evaluate(() => window.cfgshowTest?.errors ?? []);
        },
        async download(link) {
            await link.click();
            // The download is the one file that was not there before.
            return awaitDownload(home, present);
        },
        links: () => session.findElements(By.css('a[download]')),
        drop: unable('drop'),
        pdf: unable('print'),
        setDark: unable('mediaEmulation'),
        preload: unable('preload'),
        collectGarbage: unable('collectGarbage'),
        workerCount,
        readClipboard: unable('readClipboard'),
    };
}

// The page in a bare WebKitGTK view (webkit_view.py, under Debian's own
// python3, which has the GTK bindings), for what WebDriver cannot do in
// WebKit: a window 320 px wide, and files picked through the chooser that a
// click on the page's input opens. It gives the page's methods that such a
// case uses: goto (only once), evaluate, waitFor, pick, screenshot, errors
// and close.
/** @returns {Promise<import('./harness').BarePage>} */
export async function bareWebKitView(url, { width, height }) {
    const script = join(dirname(fileURLToPath(import.meta.url)), 'webkit_view.py');
    const home = mkdtempSync(join(tmpdir(), 'cfgshow-webkit-view-'));
    const view = spawn('/usr/bin/python3', [script, url, String(width), String(height)], {
        stdio: ['pipe', 'pipe', 'inherit'],
        env: { ...process.env, ...webKitPainting, HOME: home, GTK_THEME: 'Adwaita' },
    });
    const answers = [];
    const waiting = [];
    createInterface({ input: view.stdout }).on('line', (line) => {
        const message = JSON.parse(line);
        if (waiting.length > 0) {
            waiting.shift()(message);
        } else {
            answers.push(message);
        }
    });
    // A view that ends owes every answer it has not given.
    let ended;
    view.once('exit', (code, signal) => {
        ended = { error: `ended (${signal ?? code})` };
        waiting.splice(0).forEach((resolve) => resolve(ended));
    });
    const next = () =>
        new Promise((resolve) => {
            if (answers.length > 0) {
                resolve(answers.shift());
            } else if (ended !== undefined) {
                resolve(ended);
            } else {
                waiting.push(resolve);
            }
        });
    // Each answer is awaited for a bounded time; a view that gives none is
    // ended, so that no answer of it comes late for the next request.
    const answerOf = async (what) => {
        const message = await bounded(next(), 60000, `webkit view: ${what}`).catch((error) => {
            view.kill('SIGKILL');
            throw error;
        });
        if (message.error !== undefined) {
            throw new Error(`webkit view: ${what}: ${message.error}`);
        }
        return message.value;
    };
    const ask = (request, what) => {
        view.stdin.write(`${JSON.stringify(request)}\n`);
        return answerOf(what);
    };
    const evaluate = (fn, ...args) =>
        ask(
            { script: `(${fn}).apply(null, ${JSON.stringify(args)})` },
            `the script ${String(fn).replace(/\s+/g, ' ').slice(0, 60)}`,
        );
    await answerOf('loading the page');
    await evaluate(watchPage);
    return {
        evaluate,
        waitFor: waiterFor(evaluate),
        // A click on the input opens the page's chooser, which the view
        // answers with the files.
        async pick(paths) {
            const box = await evaluate(() => {
                const input = /** @type {HTMLElement} */ (document.getElementById('files'));
                input.scrollIntoView({ block: 'nearest' });
                return input.getBoundingClientRect().toJSON();
            });
            await ask(
                { pick: { files: paths, at: [box.left + 10, box.top + box.height / 2] } },
                `the chooser of ${paths.length} files`,
            );
        },
        screenshot: (path) => ask({ snapshot: path }, `a snapshot to ${path}`),
        errors: () => evaluate(() => window.cfgshowTest?.errors ?? []),
        async close() {
            if (ended === undefined) {
                view.stdin.end();
                await new Promise((done) => {
                    view.once('exit', done);
                    setTimeout(() => view.kill(), 5000).unref();
                });
            }
            rmSync(home, { recursive: true, force: true });
        },
    };
}

export { pause };
