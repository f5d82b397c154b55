// The system's chromium for the browser tests, headless, with a profile of
// its own that goes when it ends, and the resident memory of its processes.

import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import puppeteer from 'puppeteer-core';

// Runs `test` with a browser and closes it; a test that throws is reported
// and sets the process's exit status to 1. `showScrollbars` keeps the
// scroll bars that headless chromium otherwise hides, for a test that drags
// one.
export async function inChromium(test, { showScrollbars = false } = {}) {
    const userDataDir = mkdtempSync(join(tmpdir(), 'cfgshow-chromium-'));
    const browser = await puppeteer.launch({
        executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
        headless: true,
        userDataDir,
        ignoreDefaultArgs: showScrollbars ? ['--hide-scrollbars'] : [],
        // Without these chromium reaches out to hosts of its own, which a
        // closed network refuses.
        args: [
            '--disable-gpu',
            '--disable-quic',
            '--no-first-run',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
            // Chromium's sandbox refuses to run as root.
            ...(process.getuid() === 0 ? ['--no-sandbox'] : []),
        ],
    });
    try {
        await test(browser);
        process.exitCode ??= 0;
    } catch (error) {
        process.exitCode = 1;
        console.error(error);
    } finally {
        await browser.close();
        rmSync(userDataDir, { recursive: true, force: true });
    }
}

// The browser's process and every process under it, each as { pid, kib },
// its resident memory in KiB, and `command`, its command line.
export function chromiumProcesses(browser) {
    const processes = spawnSync('ps', ['-e', '-o', 'pid=,ppid=,rss=']).stdout.toString().trim().split('\n')
        .map((line) => line.trim().split(/\s+/).map(Number));
    const tree = new Set([browser.process().pid]);
    for (let grown = true; grown;) {
        grown = false;
        for (const [pid, ppid] of processes) {
            if (tree.has(ppid) && !tree.has(pid)) {
                tree.add(pid);
                grown = true;
            }
        }
    }
    return processes.filter(([pid]) => tree.has(pid)).map(([pid, , kib]) => {
        let command = '';
        try {
            command = readFileSync(`/proc/${pid}/cmdline`, 'latin1');
        } catch {
            // The process has ended.
        }
        return { pid, kib, command };
    });
}

// The resident memory of the page's renderer, in MiB: the largest of
// chromium's renderers but that of its own user interface.
export function rendererMib(browser) {
    const renderers = chromiumProcesses(browser)
        .filter(({ command }) => command.includes('--type=renderer') && !command.includes('--top-chrome-webui'));
    return Math.max(0, ...renderers.map(({ kib }) => kib)) / 1024;
}

// Watches the resident memory of the page's renderer until stopped, which
// gives the most it saw, in MiB. The watch keeps no test from ending, also
// one that fails before it stops it.
export function watchRenderer(browser) {
    let peak = 0;
    const look = () => {
        peak = Math.max(peak, rendererMib(browser));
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
