// The package in a real browser: headless Chromium loads a page from this
// test's own server on the loopback address, the page imports the package
// as it is published, converts a text and posts the results back.
import assert from 'node:assert/strict';
import {spawn, spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';

import {frombase64} from '../dist/core.mjs';
import {scalar, simd128} from '../dist/modules.mjs';
import {hex, here, jsdir, nobinary, oracle, top} from './helpers.mjs';

const chromium = ['chromium', 'chromium-browser', 'google-chrome'].find(
    (name) => spawnSync(name, ['--version'], {stdio: 'ignore'}).status === 0,
);
const skip = nobinary || (!chromium && 'Chromium is missing: install Debian\'s chromium package');

const types = {'.mjs': 'text/javascript', '.html': 'text/html', '.js': 'text/javascript'};

function serve(text, report) {
    return createServer((req, res) => {
        if (req.method === 'POST' && req.url === '/result') {
            let body = '';
            req.on('data', (piece) => (body += piece));
            req.on('end', () => {
                res.end('thanks');
                report(JSON.parse(body));
            });
            return;
        }
        if (req.url === '/input') return res.end(text);
        const file = req.url === '/' ? join(here, 'browser', 'page.html') : null;
        const url = req.url.replace(/\?.*/, '');
        const packaged = /^\/dist\/[a-z0-9]+\.mjs$/.test(url) ? join(jsdir, url) : null;
        const path = file ?? packaged;
        if (!path) {
            res.statusCode = 404;
            return res.end();
        }
        res.setHeader('Content-Type', types[path.slice(path.lastIndexOf('.'))]);
        res.end(readFileSync(path));
    });
}

test('headless Chromium converts on a page', {skip, timeout: 120000}, async () => {
    const text = readFileSync(join(top, 'bench', 'samples', 'prose.euc.txt'));
    let report;
    const result = new Promise((resolve) => (report = resolve));
    const server = serve(text, report);
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const profile = mkdtempSync(join(tmpdir(), 'kshift-chromium-'));
    const flags = [
        '--headless',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        `--user-data-dir=${profile}`,
    ];
    // Chromium's sandbox refuses to start as root.
    if (process.getuid?.() === 0) flags.push('--no-sandbox');
    // In a process group of its own, so that it ends with its helpers.
    const browser = spawn(chromium, [...flags, `http://127.0.0.1:${server.address().port}/`], {
        stdio: ['ignore', 'ignore', 'pipe'],
        detached: true,
    });
    let log = '';
    browser.stderr.on('data', (piece) => (log += piece));
    const exited = new Promise((resolve) => browser.on('exit', (code) => resolve({code})));
    try {
        const got = await Promise.race([result, exited]);
        assert.ok(!('code' in got), `Chromium ended (${got.code}) before the page reported:\n${log}`);
        assert.equal(got.error, undefined);
        const encoded = hex(oracle(false, text)).replaceAll(' ', '').toLowerCase();
        const plain = text.toString('hex');
        const version = JSON.parse(readFileSync(join(jsdir, 'package.json'))).version;
        for (const flavour of ['simd128', 'scalar']) {
            const page = got[flavour];
            assert.equal(page.version, version, flavour);
            assert.equal(page.encoded, encoded, `${flavour}: encode()`);
            assert.equal(page.decoded, plain, `${flavour}: decode()`);
            assert.equal(page.pushed, encoded, `${flavour}: Encoder`);
            assert.equal(page.pushedback, plain, `${flavour}: Decoder`);
            assert.equal(page.streamed, plain, `${flavour}: EncoderStream and DecoderStream`);
            assert.equal(page.rejected, 'TypeError', flavour);
        }
        const sizes = [simd128, scalar].map((m) => frombase64(m).length);
        assert.deepEqual(got.compiled, sizes, 'the modules compiled on the page');
    } finally {
        try {
            process.kill(-browser.pid, 'SIGTERM');
        } catch {
            // It has ended already.
        }
        await exited;
        server.close();
        // Chromium's helpers may write to the profile a moment longer.
        rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
    }
});
